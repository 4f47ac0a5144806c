#include "ui/grid_model.h"

#include <QApplication>
#include <QPalette>
#include <utility>

#include "platform/code_page.h"

namespace quorvane {

namespace {

int DataRowsOf(const Table& table) { return std::max(table.RowCount() - 1, 0); }

}  // namespace

GridModel::GridModel(Table& table, const CodePage& codePage, QObject* parent)
    : QAbstractTableModel(parent), table_(table), codePage_(codePage), shownRows_(DataRowsOf(table)) {}

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownRows_; }

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_.ColCount(); }

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return codePage_.Decode(table_.Cell(index.column(), index.row() + 1));
    case Qt::BackgroundRole:
      // Column 0 holds the row numbers: shown like a fixed header column.
      if (index.column() == 0) return QApplication::palette().button();
      return {};
    default: return {};
  }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return codePage_.Decode(table_.Cell(section, 0));
  return section + 1;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (editable_ && index.column() > 0) f |= Qt::ItemIsEditable;
  return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
  const QString text = value.toString();
  auto bytes = codePage_.Encode(text);
  if (!bytes) {
    emit EncodeRefused(text);
    return false;
  }
  table_.SetCell(index.column(), index.row() + 1, std::move(*bytes));
  emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
  return true;
}

void GridModel::SetCellBytes(int col, int row, std::string bytes) {
  table_.SetCell(col, row, std::move(bytes));
  const QModelIndex cell = index(row - 1, col);
  if (cell.isValid()) emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole});
}

void GridModel::Rebuild(const std::function<void(Table&)>& change) {
  beginResetModel();
  change(table_);
  shownRows_ = DataRowsOf(table_);
  endResetModel();
}

void GridModel::Replace(Table&& table) {
  beginResetModel();
  table_ = std::move(table);
  shownRows_ = DataRowsOf(table_);
  endResetModel();
}

void GridModel::ShowRows(int firstRow, int lastRow) {
  const int rows = DataRowsOf(table_);
  if (rows > shownRows_) {
    beginInsertRows({}, shownRows_, rows - 1);
    shownRows_ = rows;
    endInsertRows();
  } else if (rows < shownRows_) {
    beginRemoveRows({}, rows, shownRows_ - 1);
    shownRows_ = rows;
    endRemoveRows();
  }
  const int first = std::max(firstRow, 1) - 1;
  const int last = std::min(lastRow, rows) - 1;
  if (first <= last) emit dataChanged(index(first, 0), index(last, columnCount() - 1), {Qt::DisplayRole, Qt::EditRole});
}

}  // namespace quorvane
