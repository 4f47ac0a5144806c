#include "model/table_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

std::vector<std::string> RowOf(const Table& t, int r) {
  std::vector<std::string> cells;
  for (int c = 0; c < t.ColCount(); ++c) cells.emplace_back(t.Cell(c, r));
  return cells;
}

using Row = std::vector<std::string>;

TEST(ApplyTableLayout, CodeLayoutKeepsRowsAndEmptiesThem) {
  Table t;
  LoadMeasureLines(t, dkMeasure, std::vector<std::string>(10, "STA     ,P1,1.5,C"), Lang::English);
  ASSERT_EQ(t.RowCount(), 11);
  ApplyTableLayout(t, dkCode, Lang::English);
  EXPECT_EQ(t.ColCount(), 2);
  EXPECT_EQ(t.RowCount(), 11);
  EXPECT_EQ(RowOf(t, 0), (Row{"NUM", "PCODE"}));
  EXPECT_EQ(RowOf(t, 1), (Row{"1", ""}));
  for (int r = 2; r <= 10; ++r) EXPECT_EQ(RowOf(t, r), (Row{"", ""})) << r;
}

TEST(ApplyTableLayout, HeadersByKindAndLanguage) {
  struct Case {
    int kind;
    Lang lang;
    Row headers;
  };
  const Case cases[] = {
      {dkMeasure, Lang::English, {"NUM", "Logo", "Pt/N/HA", "Ph/E/HD/VA", "Atrr/Z/Elev/SD", "Other"}},
      {dkMeasure, Lang::Chinese, {"序号", "标识", "点号/N/水平角", "镜高/E/平距/竖角", "属性/Z/高差/斜距", "其它"}},
      {dkCoordinate, Lang::Chinese, {"NUM", "PT#", "N", "E", "Z", "PCODE"}},
      {dkCode, Lang::Chinese, {"NUM", "PCODE"}},
      {0, Lang::English, {"NUM", "Logo", "Pt/N/HA", "Ph/E/HD/VA", "Atrr/Z/Elev/SD", "Other"}},
      {7, Lang::English, {"NUM", "Logo", "Pt/N/HA", "Ph/E/HD/VA", "Atrr/Z/Elev/SD", "Other"}},
  };
  for (const auto& c : cases) {
    Table t;
    ApplyTableLayout(t, dkCode, Lang::English);
    ApplyTableLayout(t, c.kind, c.lang);
    EXPECT_EQ(RowOf(t, 0), c.headers) << c.kind;
  }
}

TEST(ApplyTableLayout, EncodesHeadersForTheCells) {
  Table t;
  ApplyTableLayout(t, dkMeasure, Lang::Chinese, [](std::string_view s) { return "<" + std::string(s) + ">"; });
  EXPECT_EQ(t.Cell(1, 0), "<标识>");
}

TEST(ResetTable, LeavesOneNumberedEmptyRow) {
  Table t;
  LoadMeasureLines(t, dkMeasure, {"STA     ,P1,1.5,C", "NEZ     ,1,2,3"}, Lang::English);
  ResetTable(t);
  EXPECT_EQ(t.RowCount(), 2);
  EXPECT_EQ(RowOf(t, 1), (Row{"1", "", "", "", "", ""}));
  EXPECT_EQ(t.Cell(1, 0), "Logo");
}

TEST(LoadMeasureLines, CutsLinesIntoRows) {
  struct Case {
    const char* name;
    std::string line;
    Row row;  // columns 1 to 5
  };
  const Case cases[] = {
      {"padded STA", "STA     ,P1,1.5000,CODE", {"STA", "P1", "1.5000", "CODE", ""}},
      {"padded NEZ", "NEZ     ,100.0000,200.0000,10.0000", {"NEZ", "100.0000", "200.0000", "10.0000", ""}},
      {"fifth field dropped", "HV      ,90.0000,45.3000,,X,Y", {"HV", "90.0000", "45.3000", "", "X"}},
      {"fourth field kept", "STA     ,P1,1.5000,NONAME,X,Y", {"STA", "P1", "1.5000", "NONAME", "X"}},
      {"lone tag", "SD", {"SD", "", "", "", ""}},
      {"unpadded tag ends at its comma", "STA,P1,1.5,X", {"STA", "P1", "1.5", "X", ""}},
      {"unpadded value row", "NEZ,1,2,3", {"NEZ", "1", "2", "3", ""}},
      {"empty row as saved", ",,,,", {"", "", "", "", ""}},
      {"surrounding blanks trimmed", "  STA     ,P1,1.5,C \r", {"STA", "P1", "1.5", "C", ""}},
      {"fields not trimmed", "STA     , P1 ,1.5,C", {"STA", " P1 ", "1.5", "C", ""}},
      {"any separator byte", "STA      P1,1.5,C", {"STA", "P1", "1.5", "C", ""}},
      {"8-byte tag", "ABCDEFGH,1,2,3", {"ABCDEFGH", "1", "2", "3", ""}},
      {"GTS-7 line by the same rule", "STN     P1,1.5000,NONAME", {"STN", "1", "1.5000", "NONAME", ""}},
      // A GBK character across the 8-byte field is not cut: it is left out of
      // the tag, and the fields follow the 9-byte rule as for any long tag.
      {"double-byte tag", "ABCDEFG\xB2\xE2,1,2", {"ABCDEFG", "", "1", "2", ""}},
      {"double-byte separator", "ABCDEFGH\xB2\xE2P1,2", {"ABCDEFGH", "P1", "2", "", ""}},
      {"double-byte value", "STA     ,\xB2\xE2\xB5\xE3,1.5,C", {"STA", "\xB2\xE2\xB5\xE3", "1.5", "C", ""}},
  };
  for (const auto& c : cases) {
    Table t;
    LoadMeasureLines(t, dkMeasure, {c.line}, Lang::English);
    ASSERT_EQ(t.RowCount(), 2) << c.name;
    Row row = RowOf(t, 1);
    EXPECT_EQ(row[0], "1") << c.name;
    EXPECT_EQ(Row(row.begin() + 1, row.end()), c.row) << c.name;
  }
}

TEST(LoadMeasureLines, NumbersRowsAndLaysOutTheKind) {
  Table t;
  ApplyTableLayout(t, dkCode, Lang::English);
  LoadMeasureLines(t, dkMeasure, {"STA     ,P1,1.5000,CODE", "NEZ     ,100.0000,200.0000,10.0000", "SD"},
                   Lang::English);
  EXPECT_EQ(t.ColCount(), 6);
  EXPECT_EQ(t.RowCount(), 4);
  EXPECT_EQ(RowOf(t, 0)[1], "Logo");
  EXPECT_EQ(RowOf(t, 2), (Row{"2", "NEZ", "100.0000", "200.0000", "10.0000", ""}));
  EXPECT_EQ(t.Cell(0, 3), "3");
}

TEST(LoadMeasureLines, NoLinesLeavesTheHeaderRowAlone) {
  Table t;
  LoadMeasureLines(t, dkMeasure, {}, Lang::English);
  EXPECT_EQ(t.RowCount(), 1);
  EXPECT_EQ(t.Cell(0, 0), "NUM");
}

TEST(StatusTotals, TextsByLanguage) {
  EXPECT_EQ(RowTotalText(0, Lang::Chinese), "总数: 0");
  EXPECT_EQ(RowTotalText(12, Lang::English), "Total: 12");
  EXPECT_EQ(ZeroTotalText(ZeroTotal::Loaded, Lang::Chinese), "总计: 0");
  EXPECT_EQ(ZeroTotalText(ZeroTotal::Cleared, Lang::Chinese), "总数: 0");
  EXPECT_EQ(ZeroTotalText(ZeroTotal::Loaded, Lang::English), "Total: 0");
}

}  // namespace
}  // namespace quorvane
