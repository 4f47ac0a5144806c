#include "model/clipboard_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/table_ops.h"
#include "table_rows.h"

namespace quorvane {
namespace {

using test_rows::DataRows;
using test_rows::Row;

Table Layout(TDataKind kind) {
  Table t;
  ApplyTableLayout(t, kind, Lang::English);
  return t;
}

Table Filled(TDataKind kind, const std::vector<Row>& rows) {
  Table t = Layout(kind);
  t.SetRowCount(static_cast<int>(rows.size()) + 1);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int row = static_cast<int>(r) + 1;
    t.SetCell(0, row, std::to_string(row));
    for (std::size_t c = 0; c < rows[r].size(); ++c) t.SetCell(static_cast<int>(c) + 1, row, rows[r][c]);
  }
  return t;
}

TEST(CopyLines, TabsBetweenFiveColumnsAndCrLfAfterEachRow) {
  const Table coords = Filled(dkCoordinate, {{"P1", "1.5", "2", "3", "C1"}, {"", "-4", "5", "", ""}});
  EXPECT_EQ(CopyLines(coords), "P1\t1.5\t2\t3\tC1\r\n\t-4\t5\t\t\r\n");
  EXPECT_EQ(CopyLine(coords, 2), "\t-4\t5\t\t\r\n");
  EXPECT_EQ(CopyLines(Filled(dkCode, {{"TREE"}, {"\xB2\xE2"}})), "TREE\t\t\t\t\r\n\xB2\xE2\t\t\t\t\r\n");
}

TEST(PasteLines, ACopiedTablePastesBackUnchanged) {
  // Besides typed rows, rows an import gives: more digits and bytes than typing allows, numbers out of
  // the typed range, a name without coordinates, a blank row.
  const std::vector<Row> coordRows = {{"P1", "1.5", "2", "3", "C1"},
                                      {"", "-4", "5", "", ""},
                                      {"\xB2\xE2\xB5\xE3", "7", "8", "9", "\xB5\xE3"},
                                      {"P1", "4321234.567890", "512345.123456", "12.345678", "C"},
                                      {"BOUNDARY1", "123456789", "-1e9", "1", "FENCEPOST"},
                                      {"P9", "", "", "", ""},
                                      {"", "", "", "", ""}};
  const std::vector<Row> codeRows = {{"TREE", "", "", "", ""}, {"", "", "", "", ""}, {"WALL", "", "", "", ""}};
  for (const auto& [kind, rows] : {std::pair{dkCoordinate, coordRows}, std::pair{dkCode, codeRows}}) {
    const Table copied = Filled(kind, rows);
    Table pasted = Layout(kind);
    EXPECT_EQ(PasteLines(pasted, kind, CopyLines(copied)), PasteOutcome::Pasted);
    EXPECT_EQ(DataRows(pasted), DataRows(copied)) << kind;
    EXPECT_EQ(pasted.Cell(0, 3), "3");
    EXPECT_EQ(pasted.Cell(1, 0), copied.Cell(1, 0)) << "headers stay";
  }
}

TEST(PasteLines, LinesAndFields) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Row> rows;
  };
  const Case cases[] = {
      {"seven fields keep five", "P\t1\t2\t3\tC\tX\tY", {{"P", "1", "2", "3", "C"}}},
      {"final line end gives no row", "P\t1\t2\r\nQ\t3\t4\r\n", {{"P", "1", "2", "", ""}, {"Q", "3", "4", "", ""}}},
      {"LF only", "P\t1\t2\nQ\t3\t4", {{"P", "1", "2", "", ""}, {"Q", "3", "4", "", ""}}},
      {"empty lines between count",
       "P\t1\t2\r\n\r\nQ\t3\t4",
       {{"P", "1", "2", "", ""}, {"", "", "", "", ""}, {"Q", "3", "4", "", ""}}},
      {"blanks trimmed, tabs kept", "  \t1\t2\t3  \r\n", {{"", "1", "2", "3", ""}}},
      {"CR only", "P1\t1\t2\t3\tC\rP2\t4\t5\t6\tD\r", {{"P1", "1", "2", "3", "C"}, {"P2", "4", "5", "6", "D"}}},
      {"line ends mixed",
       "P\t1\t2\r\rQ\t3\t4\nR\t5\t6\r\n",
       {{"P", "1", "2", "", ""}, {"", "", "", "", ""}, {"Q", "3", "4", "", ""}, {"R", "5", "6", "", ""}}},
  };
  for (const auto& c : cases) {
    Table t = Layout(dkCoordinate);
    ASSERT_EQ(PasteLines(t, dkCoordinate, c.text), PasteOutcome::Pasted) << c.name;
    EXPECT_EQ(DataRows(t), c.rows) << c.name;
  }
}

TEST(PasteLines, RefusedLinesLeaveOneEmptyRow) {
  struct Case {
    const char* name;
    TDataKind kind;
    std::string text;
  };
  const Case cases[] = {
      {"N not a number", dkCoordinate, "P1\t1,5\t2\t3\tC"},
      {"E not a number", dkCoordinate, "P1\t1\tx\t3\tC"},
      {"Z not a number", dkCoordinate, "P1\t1\t2\tz\tC"},
      {"a lone sign", dkCoordinate, "P1\t-\t2\t3\tC"},
      {"second line bad", dkCoordinate, "P1\t1\t2\t3\r\nP2\t1\tE"},
      {"after a lone CR", dkCoordinate, "P1\t1\t2\t3\rP2\tN\t2"},
      {"code of 9 bytes", dkCode, "TREE\r\nC12345678"},
  };
  for (const auto& c : cases) {
    Table t = Filled(c.kind, {{"OLD", "1", "2", "3", "X"}, {"OLD2", "1", "2", "3", "X"}});
    EXPECT_EQ(PasteLines(t, c.kind, c.text), PasteOutcome::InputError) << c.name;
    EXPECT_EQ(t.RowCount(), 2) << c.name;
    EXPECT_EQ(t.Cell(0, 1), "1") << c.name;
    EXPECT_EQ(t.Cell(1, 1), "") << c.name;
  }
}

TEST(PasteLines, NoTextLeavesTheTableAlone) {
  Table t = Filled(dkCode, {{"KEEP"}});
  EXPECT_EQ(PasteLines(t, dkCode, ""), PasteOutcome::NoData);
  EXPECT_EQ(t.Cell(1, 1), "KEEP");
}

TEST(PasteLines, ManyCodesPaste) {
  Table t = Layout(dkCode);
  EXPECT_EQ(PasteLines(t, dkCode, "A\r\nB\r\nC\r\n"), PasteOutcome::Pasted);
  EXPECT_EQ(t.RowCount(), 4);
  EXPECT_EQ(t.Cell(1, 3), "C");
}

}  // namespace
}  // namespace quorvane
