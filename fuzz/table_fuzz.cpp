#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "model/table.h"

namespace {

// The table as the plainest thing that could work: one string per cell.
struct Reference {
  int cols = 6;
  int rows = 2;
  std::vector<std::string> cells = std::vector<std::string>(12);

  void SetRows(int count) {
    rows = count;
    cells.resize(static_cast<std::size_t>(rows * cols));
  }
  void SetCols(int count) {
    std::vector<std::string> next(static_cast<std::size_t>(rows * count));
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols && c < count; ++c)
        next[static_cast<std::size_t>(r * count + c)] = cells[static_cast<std::size_t>(r * cols + c)];
    }
    cells = std::move(next);
    cols = count;
  }
};

}  // namespace

// A sequence of edits, each cell text drawn from the input (lengths up to
// beyond the arena's block, cells copied from other cells and from
// themselves): the table always reads like the reference.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quorvane::Table table;
  Reference reference;
  std::size_t at = 0;
  const auto next = [&]() -> unsigned { return at < size ? data[at++] : 0; };
  while (at < size) {
    const unsigned op = next() % 8;
    if (op == 0) {
      const int rows = static_cast<int>(next() % 40);
      table.SetRowCount(rows);
      reference.SetRows(rows);
    } else if (op == 1) {
      const int cols = static_cast<int>(next() % 8);
      table.SetColCount(cols);
      reference.SetCols(cols);
    } else if (op == 2 && reference.cols > 0 && reference.rows > 0) {
      // A copy of another cell, or of a part of itself.
      const int col = static_cast<int>(next()) % reference.cols, row = static_cast<int>(next()) % reference.rows;
      const int fromCol = static_cast<int>(next()) % reference.cols,
                fromRow = static_cast<int>(next()) % reference.rows;
      const std::string_view from = table.Cell(fromCol, fromRow);
      const std::size_t skip = next() % (from.size() + 1);
      const std::string copy(from.substr(skip));
      table.SetCell(col, row, from.substr(skip));
      reference.cells[static_cast<std::size_t>(row * reference.cols + col)] = copy;
    } else {
      const int col = static_cast<int>(next()) - 1, row = static_cast<int>(next() % 48) - 1;
      // Lengths 0..255, or scaled up past a block.
      std::size_t length = next();
      if (op == 7) length *= 300;
      const std::size_t take = std::min(length, size - at);
      std::string text(reinterpret_cast<const char*>(data + at), take);
      text.resize(length, static_cast<char>('a' + length % 26));
      at += take;
      table.SetCell(col, row, text);
      if (col >= 0 && row >= 0 && col < reference.cols && row < reference.rows) {
        reference.cells[static_cast<std::size_t>(row * reference.cols + col)] = text;
      }
    }
    if (table.RowCount() != reference.rows || table.ColCount() != reference.cols) std::abort();
  }
  for (int r = -1; r <= reference.rows; ++r) {
    for (int c = -1; c <= reference.cols; ++c) {
      const bool inside = r >= 0 && c >= 0 && r < reference.rows && c < reference.cols;
      const std::string_view expected =
          inside ? std::string_view(reference.cells[static_cast<std::size_t>(r * reference.cols + c)])
                 : std::string_view();
      if (table.Cell(c, r) != expected) std::abort();
    }
  }
  return 0;
}
