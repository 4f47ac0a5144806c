#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <string>

#include "model/table.h"

namespace quorvane {

class CodePage;

// Shows the table in StrGrid: row 0 becomes the horizontal header, the other
// rows the view's rows (column 0, the row numbers, is never editable). Only
// the cells on screen are decoded.
class GridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  GridModel(Table& table, const CodePage& codePage, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  void SetEditable(bool editable) { editable_ = editable; }
  bool Editable() const { return editable_; }

  // Runs a change of the whole table (load, clear, layout) and refreshes the view once.
  void Rebuild(const std::function<void(Table&)>& change);
  // Shows a table made elsewhere (a file loaded off the GUI thread) in place
  // of the current one; only the cells' storage moves, no cell is touched.
  void Replace(Table&& table);

  const Table& table() const { return table_; }

  // Writes one cell's bytes (row 1 is the first data row) and refreshes it.
  void SetCellBytes(int col, int row, std::string bytes);

  // Shows rows firstRow..lastRow that changed in the table, inserting the
  // view's rows for those beyond the rows shown so far (no reset, so a
  // growing table keeps its scroll position and current cell).
  void ShowRows(int firstRow, int lastRow);

 signals:
  // A typed text the code page cannot hold; the cell keeps its old bytes.
  void EncodeRefused(const QString& text);

 private:
  Table& table_;
  const CodePage& codePage_;
  bool editable_ = false;
  // The data rows the view knows of; the table may be ahead until ShowRows or Rebuild.
  int shownRows_ = 0;
};

}  // namespace quorvane
