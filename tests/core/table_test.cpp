#include "model/table.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace quorvane {
namespace {

// The plainest table that could work, one string per cell, to hold the real one against.
struct PlainTable {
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
      for (int c = 0; c < std::min(cols, count); ++c) next[static_cast<std::size_t>(r * count + c)] = At(c, r);
    }
    cells = std::move(next);
    cols = count;
  }
  std::string& At(int col, int row) { return cells[static_cast<std::size_t>(row * cols + col)]; }
};

void ExpectSame(const Table& table, PlainTable& plain) {
  ASSERT_EQ(table.RowCount(), plain.rows);
  ASSERT_EQ(table.ColCount(), plain.cols);
  for (int r = 0; r < plain.rows; ++r) {
    for (int c = 0; c < plain.cols; ++c) ASSERT_EQ(table.Cell(c, r), plain.At(c, r)) << c << "," << r;
    // A whole row at once reads the same, with empty cells past the column count.
    std::vector<std::string_view> cells(static_cast<std::size_t>(plain.cols) + 2, "stale");
    table.RowCells(r, cells);
    for (int c = 0; c < plain.cols + 2; ++c) {
      ASSERT_EQ(cells[static_cast<std::size_t>(c)], c < plain.cols ? plain.At(c, r) : "") << c << "," << r;
    }
  }
}

TEST(Table, CellsOutsideReadEmptyAndIgnoreWrites) {
  Table table;
  table.SetCell(6, 0, "x");
  table.SetCell(0, 2, "x");
  table.SetCell(-1, 1, "x");
  EXPECT_EQ(table.Cell(6, 0), "");
  EXPECT_EQ(table.Cell(0, 2), "");
  EXPECT_EQ(table.Cell(-1, -1), "");
  table.SetCell(5, 1, "last");
  EXPECT_EQ(table.Cell(5, 1), "last");
}

// Cells set from views of cells (the same one, a part of it, another one) and cells longer than
// the store's blocks: the bytes stay right through growth and the clean-up of dropped text.
TEST(Table, CellsFromTheirOwnViewsAndLongCells) {
  Table table;
  table.SetCell(1, 1, "PT1 OLD WALL");
  table.SetCell(1, 1, table.Cell(1, 1).substr(4));
  EXPECT_EQ(table.Cell(1, 1), "OLD WALL");
  table.SetCell(2, 1, table.Cell(1, 1));
  table.SetCell(1, 1, "a much longer text than the one before");
  EXPECT_EQ(table.Cell(2, 1), "OLD WALL");
  EXPECT_EQ(table.Cell(1, 1), "a much longer text than the one before");

  const std::string longText(100000, 'L');
  table.SetCell(3, 1, longText);
  table.SetCell(4, 1, table.Cell(3, 1));
  table.SetCell(3, 1, table.Cell(3, 1).substr(1));
  EXPECT_EQ(table.Cell(3, 1), longText.substr(1));
  EXPECT_EQ(table.Cell(4, 1), longText);
  table.SetCell(4, 1, "short again");
  EXPECT_EQ(table.Cell(4, 1), "short again");

  const Table copy = table;
  table.SetCell(2, 1, "changed");
  EXPECT_EQ(copy.Cell(2, 1), "OLD WALL");
  EXPECT_EQ(copy.Cell(3, 1), longText.substr(1));
}

// Random edits, row and column changes, held against the plain table; enough rewriting to make
// the store clean up its dropped text many times.
TEST(Table, ReadsLikeOneStringPerCellThroughAnyEdits) {
  std::mt19937 random(20261217);
  Table table;
  PlainTable plain;
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int step = 0; step < 20000; ++step) {
    const int op = pick(100);
    if (op < 2) {
      const int rows = pick(300);
      table.SetRowCount(rows);
      plain.SetRows(rows);
    } else if (op < 3) {
      const int cols = pick(8);
      table.SetColCount(cols);
      plain.SetCols(cols);
    } else if (op < 6 && plain.rows > 0) {
      // A whole row at once; cells past the column count are ignored, missing ones emptied.
      const int row = pick(plain.rows);
      std::vector<std::string> texts(static_cast<std::size_t>(pick(plain.cols + 3)));
      for (auto& text : texts) text.assign(static_cast<std::size_t>(pick(3) == 0 ? 0 : pick(30)), 'A' + pick(26));
      const std::vector<std::string_view> views(texts.begin(), texts.end());
      table.SetRow(row, views);
      for (int c = 0; c < plain.cols; ++c) {
        plain.At(c, row) = static_cast<std::size_t>(c) < texts.size() ? texts[static_cast<std::size_t>(c)] : "";
      }
    } else if (plain.rows > 0 && plain.cols > 0) {
      const int col = pick(plain.cols), row = pick(plain.rows);
      std::size_t length = static_cast<std::size_t>(pick(40));
      if (op == 99) length = 20000 + static_cast<std::size_t>(pick(20000));
      const std::string text(length, static_cast<char>('a' + step % 26));
      table.SetCell(col, row, text);
      plain.At(col, row) = text;
    }
  }
  ExpectSame(table, plain);
}

// Rows filled in a table of their own and moved in: the moved rows, long cells included, read as
// they were; the rows they replace are gone, rows past the end are dropped, and the table goes on
// taking edits and cleaning up after them.
TEST(Table, TakesRowsFilledElsewhere) {
  std::mt19937 random(17);
  const auto fill = [&](Table& table, PlainTable& plain, int rows) {
    table.SetRowCount(rows);
    plain.SetRows(rows);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < plain.cols; ++c) {
        std::string text(random() % 3 == 0 ? 0 : random() % 30, static_cast<char>('a' + r % 26));
        if (r == 5 && c == 2) text.assign(30000, 'B');
        table.SetCell(c, r, text);
        plain.At(c, r) = text;
      }
    }
  };
  Table table;
  PlainTable plain;
  fill(table, plain, 3000);
  Table part;
  PlainTable partPlain;
  fill(part, partPlain, 1200);

  table.TakeRows(std::move(part), 2500);
  // Rows 2500..2999 now hold the part's first 500 rows; the rest of the part was past the end.
  for (int r = 0; r < 500; ++r) {
    for (int c = 0; c < plain.cols; ++c) plain.At(c, 2500 + r) = partPlain.At(c, r);
  }
  ExpectSame(table, plain);
  EXPECT_EQ(part.RowCount(), 0);

  for (int step = 0; step < 20000; ++step) {
    const int col = static_cast<int>(random() % 6), row = static_cast<int>(random() % 3000);
    const std::string text(random() % 40, static_cast<char>('A' + step % 26));
    table.SetCell(col, row, text);
    plain.At(col, row) = text;
  }
  table.SetRowCount(2900);
  plain.SetRows(2900);
  ExpectSame(table, plain);

  // Cells past a narrower table's columns do not come back when it widens.
  Table narrow;
  narrow.SetColCount(3);
  Table wide;
  wide.SetCell(1, 1, "kept");
  wide.SetCell(4, 1, "dropped");
  narrow.TakeRows(std::move(wide), 0);
  narrow.SetColCount(6);
  EXPECT_EQ(narrow.Cell(1, 1), "kept");
  EXPECT_EQ(narrow.Cell(4, 1), "");
}

// What was computed from a table holds while its stamp is the same: every change of content takes
// a new one, a copy or a moved table keeps its original's, and no other table ever has it.
TEST(Table, StampNamesTheContent) {
  Table a;
  Table b;
  EXPECT_NE(a.Stamp(), b.Stamp());
  const std::uint64_t first = a.Stamp();
  a.SetRow(1);  // the current row is no content
  EXPECT_EQ(a.Stamp(), first);
  const Table copy = a;
  EXPECT_EQ(copy.Stamp(), first);
  const std::vector<std::function<void(Table&)>> changes = {
      [](Table& t) { t.SetCell(1, 1, "x"); },
      [](Table& t) { t.SetCell(1, 1, "x"); },  // the same text again is still an edit
      [](Table& t) { t.SetRowCount(5); },
      [](Table& t) { t.SetColCount(3); },
      [](Table& t) {
        t.SetRow(1, std::array<std::string_view, 2>{"1", "y"});
      },
      [](Table& t) { t.TakeRows(Table(), 1); },
  };
  std::uint64_t before = a.Stamp();
  for (const auto& change : changes) {
    change(a);
    EXPECT_NE(a.Stamp(), before);
    EXPECT_NE(a.Stamp(), b.Stamp());
    before = a.Stamp();
  }
  Table moved = std::move(a);
  EXPECT_EQ(moved.Stamp(), before);
}

}  // namespace
}  // namespace quorvane
