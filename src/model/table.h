#pragma once

#include <string>
#include <vector>

namespace quorvane {

// The program's one document: a rectangle of byte-string cells. Row 0 holds
// the column headers and column 0 the row numbers; rows 1.. are data rows.
// Cells are bytes exactly as files and the instrument carry them (GBK for
// Chinese), so lengths and limits count bytes.
class Table {
 public:
  Table();

  int RowCount() const { return rowCount_; }
  int ColCount() const { return colCount_; }
  // New rows and columns come in empty; dropped ones are gone.
  void SetRowCount(int count);
  void SetColCount(int count);

  // Out-of-range reads give an empty cell; out-of-range writes are ignored.
  const std::string& Cell(int col, int row) const;
  void SetCell(int col, int row, std::string text);

  int Row() const { return row_; }
  int Col() const { return col_; }
  void SetRow(int row) { row_ = row; }
  void SetCol(int col) { col_ = col; }

  // Number of data rows, as the status bar shows it.
  int Total() const { return RowCount() - 1; }

 private:
  std::size_t At(int col, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(colCount_) + static_cast<std::size_t>(col);
  }

  int colCount_ = 6;
  int rowCount_ = 2;
  int row_ = 1;
  int col_ = 1;
  // Row by row, ColCount cells each: one allocation for the whole table.
  std::vector<std::string> cells_;
};

}  // namespace quorvane
