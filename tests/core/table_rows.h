#pragma once

#include <string>
#include <vector>

#include "model/table.h"

namespace quorvane::test_rows {

using Row = std::vector<std::string>;  // cells of columns 1..5

// A measurement table with one data row per entry, numbered as the program does.
inline Table MeasureTable(const std::vector<Row>& rows) {
  Table table;
  table.SetColCount(6);
  table.SetRowCount(static_cast<int>(rows.size()) + 1);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int row = static_cast<int>(r) + 1;
    table.SetCell(0, row, std::to_string(row));
    for (std::size_t c = 0; c < rows[r].size(); ++c) table.SetCell(static_cast<int>(c) + 1, row, rows[r][c]);
  }
  return table;
}

// Columns 1..5 of every data row.
inline std::vector<Row> DataRows(const Table& table) {
  std::vector<Row> rows;
  for (int r = 1; r < table.RowCount(); ++r) {
    Row row;
    for (int c = 1; c <= 5; ++c) row.emplace_back(table.Cell(c, r));
    rows.push_back(row);
  }
  return rows;
}

}  // namespace quorvane::test_rows
