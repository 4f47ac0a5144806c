#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// The program's one document: a rectangle of byte-string cells. Row 0 holds
// the column headers and column 0 the row numbers; rows 1.. are data rows.
// Cells are bytes exactly as files and the instrument carry them (GBK for
// Chinese), so lengths and limits count bytes.
//
// A job of a million records is twelve million cells: they live in one
// arena of fixed-size blocks with an 8-byte descriptor each, not as a
// string object apiece. A view Cell gives stays valid until that cell is
// set again or the row or column count changes.
class Table {
 public:
  Table();
  Table(const Table& other);
  Table& operator=(const Table& other);
  Table(Table&&) noexcept = default;
  Table& operator=(Table&&) noexcept = default;
  ~Table() = default;

  int RowCount() const { return rowCount_; }
  int ColCount() const { return colCount_; }
  // New rows and columns come in empty; dropped ones are gone.
  void SetRowCount(int count);
  void SetColCount(int count);

  // Out-of-range reads give an empty cell; out-of-range writes are ignored.
  std::string_view Cell(int col, int row) const;
  void SetCell(int col, int row, std::string_view text);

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
  std::string_view View(std::uint64_t cell) const;
  void Release(std::uint64_t cell);
  std::uint64_t Store(std::string_view text);
  void CompactIfWasteful();

  int colCount_ = 6;
  int rowCount_ = 2;
  int row_ = 1;
  int col_ = 1;
  // Row by row, ColCount descriptors each; 0 is the empty cell.
  std::vector<std::uint64_t> cells_;
  // Small cells: blocks that never move, so growing the arena keeps views valid.
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::uint64_t used_ = 0;     // arena bytes handed out
  std::uint64_t garbage_ = 0;  // of those, bytes no cell refers to any more
  // Cells too long for a block, each on its own; freed slots are reused.
  std::vector<std::string> bigCells_;
  std::vector<std::uint64_t> freeBig_;
};

}  // namespace quorvane
