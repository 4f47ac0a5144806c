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
    const unsigned op = next() % 10;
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
    } else if (op == 9) {
      // Rows filled in a table of their own, moved in from a row on.
      quorvane::Table part;
      Reference partReference;
      const int rows = static_cast<int>(next() % 8);
      part.SetRowCount(rows);
      partReference.SetRows(rows);
      for (int r = 0; r < rows; ++r) {
        const int col = static_cast<int>(next() % 6);
        std::string text(next() % 4 == 0 ? 20000 : next() % 20, static_cast<char>('a' + r));
        part.SetCell(col, r, text);
        partReference.cells[static_cast<std::size_t>(r * partReference.cols + col)] = text;
      }
      const int at = static_cast<int>(next() % 48) - 1;
      table.TakeRows(std::move(part), at);
      for (int r = 0; r < rows; ++r) {
        if (at + r < 0 || at + r >= reference.rows) continue;
        for (int c = 0; c < reference.cols; ++c) {
          reference.cells[static_cast<std::size_t>((at + r) * reference.cols + c)] =
              c < partReference.cols ? partReference.cells[static_cast<std::size_t>(r * partReference.cols + c)]
                                     : std::string();
        }
      }
    } else if (op == 8) {
      // A whole row at once, cells taken from the table itself and from the input.
      const int row = static_cast<int>(next() % 48) - 1;
      const std::size_t count = next() % 10;
      // Texts from the input are kept until every one is read, so their views stay put.
      std::vector<std::string> texts;
      std::vector<std::string_view> views(count);
      std::vector<int> fromInput(count, -1);
      for (std::size_t c = 0; c < count; ++c) {
        if (next() % 2 && reference.cols > 0 && reference.rows > 0) {
          views[c] = table.Cell(static_cast<int>(next()) % reference.cols, static_cast<int>(next()) % reference.rows);
        } else {
          const std::size_t take = std::min<std::size_t>(next() % 32, size - at);
          fromInput[c] = static_cast<int>(texts.size());
          texts.emplace_back(reinterpret_cast<const char*>(data + at), take);
          at += take;
        }
      }
      for (std::size_t c = 0; c < count; ++c) {
        if (fromInput[c] >= 0) views[c] = texts[static_cast<std::size_t>(fromInput[c])];
      }
      std::vector<std::string> copies(views.begin(), views.end());
      table.SetRow(row, views);
      if (row >= 0 && row < reference.rows) {
        for (int c = 0; c < reference.cols; ++c) {
          reference.cells[static_cast<std::size_t>(row * reference.cols + c)] =
              static_cast<std::size_t>(c) < copies.size() ? copies[static_cast<std::size_t>(c)] : std::string();
        }
      }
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
