#include "ui/grid_view_accessible.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTableView>

#include "ui/grid_view.h"

namespace quorvane {

namespace {

// A cell, or a column header when row is -1. It holds its position, not a model index: the
// table's own interface drops it whenever rows before it come or go.
class GridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  GridCellAccessible(QAbstractItemView* view, int row, int column) : view_(view), row_(row), column_(column) {}

  bool isValid() const override {
    return view_ && view_->model() && column_ < view_->model()->columnCount() && row_ < view_->model()->rowCount();
  }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !isValid()) return {};
    if (IsHeader()) return view_->model()->headerData(column_, Qt::Horizontal, Qt::DisplayRole).toString();
    return view_->model()->index(row_, column_).data(Qt::DisplayRole).toString();
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (!isValid()) return {};
    if (IsHeader()) {
      auto* table = qobject_cast<QTableView*>(view_.data());
      if (!table) return {};
      QHeaderView* header = table->horizontalHeader();
      const QPoint topLeft = header->mapToGlobal(QPoint(header->sectionViewportPosition(column_), 0));
      return {topLeft, QSize(header->sectionSize(column_), header->height())};
    }
    const QRect cell = view_->visualRect(view_->model()->index(row_, column_));
    return {view_->viewport()->mapToGlobal(cell.topLeft()), cell.size()};
  }

  QAccessible::Role role() const override { return IsHeader() ? QAccessible::ColumnHeader : QAccessible::Cell; }

  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    const QRect shown = view_->viewport()->rect();
    const QRect cell = IsHeader() ? shown : view_->visualRect(view_->model()->index(row_, column_));
    if (!view_->isVisible() || !shown.intersects(cell)) s.offscreen = s.invisible = true;
    if (IsHeader()) return s;
    const QModelIndex index = view_->model()->index(row_, column_);
    s.selectable = s.focusable = true;
    s.selected = isSelected();
    s.focused = view_->hasFocus() && view_->currentIndex() == index;
    s.editable = (index.flags() & Qt::ItemIsEditable) != 0;
    s.readOnly = !s.editable;
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
  }

  bool isSelected() const override {
    return isValid() && !IsHeader() && view_->selectionModel() &&
           view_->selectionModel()->isSelected(view_->model()->index(row_, column_));
  }
  QList<QAccessibleInterface*> columnHeaderCells() const override {
    auto* table = static_cast<GridViewAccessible*>(parent());
    if (IsHeader() || !table) return {};
    return {table->Cell(-1, column_)};
  }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return column_; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

 private:
  bool IsHeader() const { return row_ < 0; }

  QPointer<QAbstractItemView> view_;
  int row_;
  int column_;
};

QAccessibleInterface* MakeGridViewAccessible(const QString& className, QObject* object) {
  auto* view = qobject_cast<GridView*>(object);
  if (!view || className != QLatin1String(GridView::staticMetaObject.className())) return nullptr;
  return new GridViewAccessible(view);
}

}  // namespace

void InstallGridViewAccessible() {
  QAccessible::removeFactory(MakeGridViewAccessible);
  QAccessible::installFactory(MakeGridViewAccessible);
}

GridViewAccessible::GridViewAccessible(QAbstractItemView* view)
    : QAccessibleWidget(view, QAccessible::Table), watcher_(std::make_unique<QObject>()) {
  QAbstractItemModel* model = view->model();
  if (!model) return;
  QObject* w = watcher_.get();
  // Cells are told nothing while the model changes: the bridge would send one event per cell.
  // They are only kept right, so a reader asking again finds the cells as they now are.
  QObject::connect(model, &QAbstractItemModel::modelReset, w, [this] { Forget(-1); });
  QObject::connect(model, &QAbstractItemModel::layoutChanged, w, [this] { Forget(-1); });
  QObject::connect(model, &QAbstractItemModel::columnsInserted, w, [this] { Forget(-1); });
  QObject::connect(model, &QAbstractItemModel::columnsRemoved, w, [this] { Forget(-1); });
  QObject::connect(model, &QAbstractItemModel::rowsInserted, w,
                   [this](const QModelIndex&, int first, int) { Forget(first); });
  QObject::connect(model, &QAbstractItemModel::rowsRemoved, w,
                   [this](const QModelIndex&, int first, int) { Forget(first); });
}

GridViewAccessible::~GridViewAccessible() {
  watcher_.reset();
  for (QAccessible::Id id : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(id);
}

QAbstractItemView* GridViewAccessible::view() const { return static_cast<QAbstractItemView*>(widget()); }

int GridViewAccessible::columnCount() const { return view()->model() ? view()->model()->columnCount() : 0; }

int GridViewAccessible::rowCount() const { return view()->model() ? view()->model()->rowCount() : 0; }

std::pair<int, int> GridViewAccessible::RowsOnScreen() const {
  const int rows = rowCount();
  if (rows == 0 || !view()->isVisible()) return {0, -1};
  auto* table = qobject_cast<QTableView*>(view());
  if (!table) return {0, -1};
  const int first = std::max(table->rowAt(0), 0);
  const int last = table->rowAt(view()->viewport()->height() - 1);
  return {first, last < 0 ? rows - 1 : last};
}

int GridViewAccessible::childCount() const {
  const auto [first, last] = RowsOnScreen();
  return columnCount() * (1 + std::max(last - first + 1, 0));
}

QAccessibleInterface* GridViewAccessible::child(int index) const {
  const int columns = columnCount();
  if (index < 0 || index >= childCount() || columns == 0) return nullptr;
  if (index < columns) return Cell(-1, index);
  return Cell(RowsOnScreen().first + index / columns - 1, index % columns);
}

int GridViewAccessible::indexOfChild(const QAccessibleInterface* child) const {
  if (!child || child->parent() != this) return -1;
  const QAccessibleTableCellInterface* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
  if (!cell) return -1;
  const int columns = columnCount();
  if (child->role() == QAccessible::ColumnHeader) return cell->columnIndex();
  const auto [first, last] = RowsOnScreen();
  const int row = cell->rowIndex();
  if (row < first || row > last) return -1;
  return (row - first + 1) * columns + cell->columnIndex();
}

QAccessibleInterface* GridViewAccessible::childAt(int x, int y) const {
  const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
  return index.isValid() ? Cell(index.row(), index.column()) : nullptr;
}

QAccessibleInterface* GridViewAccessible::focusChild() const {
  const QModelIndex current = view()->currentIndex();
  return view()->hasFocus() && current.isValid() ? Cell(current.row(), current.column()) : nullptr;
}

void* GridViewAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* GridViewAccessible::cellAt(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
  return Cell(row, column);
}

QAccessibleInterface* GridViewAccessible::Cell(int row, int column) const {
  const qint64 key = row < 0 ? -1 - column : qint64(row) * columnCount() + column;
  if (auto found = cells_.constFind(key); found != cells_.constEnd()) return QAccessible::accessibleInterface(*found);
  // A reader stepping through a long job cell by cell would otherwise keep every cell it passed.
  if (cells_.size() >= kMaxKeptCells) ForgetOffScreen();
  auto* cell = new GridCellAccessible(view(), row, column);
  cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
  return cell;
}

void GridViewAccessible::ForgetOffScreen() const {
  const auto [first, last] = RowsOnScreen();
  const int columns = std::max(columnCount(), 1);
  for (auto it = cells_.begin(); it != cells_.end();) {
    const qint64 row = it.key() / columns;
    if (it.key() >= 0 && (row < first || row > last)) {
      QAccessible::deleteAccessibleInterface(*it);
      it = cells_.erase(it);
    } else {
      ++it;
    }
  }
}

void GridViewAccessible::Forget(int fromRow) {
  const int columns = std::max(columnCount(), 1);
  for (auto it = cells_.begin(); it != cells_.end();) {
    // Headers go only when everything does (a new layout may bring other columns).
    const bool header = it.key() < 0;
    if (fromRow < 0 || (!header && it.key() / columns >= fromRow)) {
      QAccessible::deleteAccessibleInterface(*it);
      it = cells_.erase(it);
    } else {
      ++it;
    }
  }
}

int GridViewAccessible::selectedCellCount() const {
  return view()->selectionModel() ? int(view()->selectionModel()->selectedIndexes().size()) : 0;
}

QList<QAccessibleInterface*> GridViewAccessible::selectedCells() const {
  QList<QAccessibleInterface*> cells;
  if (!view()->selectionModel()) return cells;
  for (const QModelIndex& index : view()->selectionModel()->selectedIndexes()) {
    cells.append(Cell(index.row(), index.column()));
  }
  return cells;
}

QString GridViewAccessible::columnDescription(int column) const {
  return view()->model() ? view()->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

QString GridViewAccessible::rowDescription(int row) const {
  return view()->model() ? view()->model()->headerData(row, Qt::Vertical, Qt::DisplayRole).toString() : QString();
}

}  // namespace quorvane
