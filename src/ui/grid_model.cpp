#include "ui/grid_model.h"

#include <QApplication>
#include <QPalette>

#include "platform/code_page.h"

namespace quorvane {

GridModel::GridModel(Table& table, const CodePage& codePage, QObject* parent)
    : QAbstractTableModel(parent), table_(table), codePage_(codePage) {}

int GridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(table_.RowCount() - 1, 0);
}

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
  endResetModel();
}

}  // namespace quorvane
