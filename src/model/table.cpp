#include "model/table.h"

#include <algorithm>

namespace quorvane {

Table::Table() : cells_(static_cast<std::size_t>(rowCount_ * colCount_)) {}

void Table::SetRowCount(int count) {
  rowCount_ = std::max(count, 0);
  cells_.resize(static_cast<std::size_t>(rowCount_) * static_cast<std::size_t>(colCount_));
}

void Table::SetColCount(int count) {
  count = std::max(count, 0);
  if (count == colCount_) return;
  std::vector<std::string> cells(static_cast<std::size_t>(rowCount_) * static_cast<std::size_t>(count));
  const int kept = std::min(count, colCount_);
  for (int r = 0; r < rowCount_; ++r) {
    for (int c = 0; c < kept; ++c) cells[static_cast<std::size_t>(r * count + c)] = std::move(cells_[At(c, r)]);
  }
  cells_ = std::move(cells);
  colCount_ = count;
}

const std::string& Table::Cell(int col, int row) const {
  static const std::string empty;
  if (row < 0 || row >= rowCount_ || col < 0 || col >= colCount_) return empty;
  return cells_[At(col, row)];
}

void Table::SetCell(int col, int row, std::string text) {
  if (row < 0 || row >= rowCount_ || col < 0 || col >= colCount_) return;
  cells_[At(col, row)] = std::move(text);
}

}  // namespace quorvane
