#include "model/table.h"

#include <algorithm>

namespace quorvane {

Table::Table() : rows_(2, std::vector<std::string>(colCount_)) {}

void Table::SetRowCount(int count) {
  rows_.resize(static_cast<std::size_t>(std::max(count, 0)), std::vector<std::string>(colCount_));
}

void Table::SetColCount(int count) {
  colCount_ = std::max(count, 0);
  for (auto& row : rows_) row.resize(static_cast<std::size_t>(colCount_));
}

const std::string& Table::Cell(int col, int row) const {
  static const std::string empty;
  if (row < 0 || row >= RowCount() || col < 0 || col >= colCount_) return empty;
  return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void Table::SetCell(int col, int row, std::string text) {
  if (row < 0 || row >= RowCount() || col < 0 || col >= colCount_) return;
  rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = std::move(text);
}

}  // namespace quorvane
