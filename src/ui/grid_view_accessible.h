#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <memory>
#include <utility>

class QAbstractItemView;

namespace quorvane {

// StrGrid as assistive technology sees it. Qt's own table interface makes every cell of the model
// a child, so a reader walking the window's tree asks for millions of objects over the bus. Here
// the children are the column headers and the cells of the rows on screen; the table interface
// still gives the whole job's row and column counts and any cell by its row and column.
class GridViewAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit GridViewAccessible(QAbstractItemView* view);
  ~GridViewAccessible() override;

  QAccessible::Role role() const override { return QAccessible::Table; }
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override;
  int selectedCellCount() const override;
  QList<QAccessibleInterface*> selectedCells() const override;
  QString columnDescription(int column) const override;
  QString rowDescription(int row) const override;
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  int columnCount() const override;
  int rowCount() const override;
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  // A single-cell selection: whole rows and columns cannot be selected.
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  // The view's model signals keep the cells right (see the constructor), also when no bridge is active.
  void modelChange(QAccessibleTableModelChangeEvent*) override {}

  // A column header (row -1) or a cell, made once and kept until its row changes.
  QAccessibleInterface* Cell(int row, int column) const;

 private:
  QAbstractItemView* view() const;
  // The first and the last row on screen, or first > last when none is.
  std::pair<int, int> RowsOnScreen() const;
  void Forget(int fromRow);
  void ForgetOffScreen() const;

  static constexpr int kMaxKeptCells = 4096;

  // Keys: row * columns + column for cells, -1 - column for headers.
  mutable QHash<qint64, QAccessible::Id> cells_;
  // The receiver of the model's signals; going with this interface, it takes the connections along.
  std::unique_ptr<QObject> watcher_;
};

// Lets Qt make GridViewAccessible for every StrGrid; installing twice is harmless.
void InstallGridViewAccessible();

}  // namespace quorvane
