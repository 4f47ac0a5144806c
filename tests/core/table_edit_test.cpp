#include "model/table_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/kind_commands.h"
#include "table_rows.h"

namespace quorvane {
namespace {

using test_rows::DataRows;
using test_rows::MeasureTable;
using test_rows::Row;

std::vector<std::string> Numbers(const Table& t) {
  std::vector<std::string> numbers;
  for (int r = 1; r < t.RowCount(); ++r) numbers.emplace_back(t.Cell(0, r));
  return numbers;
}

Table ThreeRows() { return MeasureTable({{"A"}, {"B"}, {"C"}}); }

TEST(RowCommands, AppendToTheEmptyTable) {
  Table t = MeasureTable({{}});
  AppendRow(t);
  EXPECT_EQ(t.RowCount(), 3);
  EXPECT_EQ(t.Row(), 2);
  EXPECT_EQ(Numbers(t), (std::vector<std::string>{"1", "2"}));
}

TEST(RowCommands, InsertMovesTheRowsBelowDown) {
  struct Case {
    int current;
    std::vector<std::string> names;
  };
  const Case cases[] = {{2, {"A", "", "B", "C"}}, {3, {"A", "B", "", "C"}}, {1, {"", "A", "B", "C"}}};
  for (const auto& c : cases) {
    Table t = ThreeRows();
    t.SetRow(c.current);
    InsertRow(t);
    EXPECT_EQ(t.RowCount(), 5);
    EXPECT_EQ(t.Row(), c.current);
    EXPECT_EQ(Numbers(t), (std::vector<std::string>{"1", "2", "3", "4"}));
    std::vector<std::string> names;
    for (const auto& row : DataRows(t)) names.push_back(row[0]);
    EXPECT_EQ(names, c.names) << c.current;
  }
}

TEST(RowCommands, DeleteRenumbersAndKeepsACurrentRow) {
  struct Case {
    int current;
    std::vector<std::string> names;
    int currentAfter;
  };
  const Case cases[] = {{1, {"B", "C"}, 1}, {2, {"A", "C"}, 2}, {3, {"A", "B"}, 2}};
  for (const auto& c : cases) {
    Table t = ThreeRows();
    t.SetRow(c.current);
    EXPECT_TRUE(DeleteRow(t));
    EXPECT_EQ(t.RowCount(), 3);
    EXPECT_EQ(t.Row(), c.currentAfter);
    EXPECT_EQ(Numbers(t), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(DataRows(t)[0][0], c.names[0]);
    EXPECT_EQ(DataRows(t)[1][0], c.names[1]);
  }
}

TEST(RowCommands, DeleteOfTheOnlyRowBlanksItNumberIncluded) {
  Table t = MeasureTable({{"P1", "1", "2", "3", "C"}});
  EXPECT_FALSE(DeleteRow(t));
  EXPECT_EQ(t.RowCount(), 2);
  EXPECT_EQ(t.Cell(0, 1), "");
  EXPECT_EQ(DataRows(t), (std::vector<Row>{{"", "", "", "", ""}}));
}

TEST(FindRow, DataRowsOnlyIgnoringAsciiCase) {
  Table t = MeasureTable({{"A"}, {""}, {"x"}, {"P1"}, {"\xB2\xE2"}});
  t.SetCell(1, 0, "PT#");
  struct Case {
    std::string text;
    std::optional<int> row;
  };
  const Case cases[] = {
      {"p1", 4}, {"P1", 4}, {"", 2}, {"X", 3}, {"PT#", std::nullopt}, {"P", std::nullopt}, {"\xB2\xE2", 5},
  };
  for (const auto& c : cases) EXPECT_EQ(FindRow(t, c.text), c.row) << c.text;
}

TEST(FindRow, TrailBytesAreNotFoldedLikeLetters) {
  // 0xB2 0x41 and 0xB2 0x61 are two different characters whose trail bytes are 'A' and 'a'.
  EXPECT_FALSE(EqualsIgnoringCase("\xB2\x41", "\xB2\x61"));
  EXPECT_TRUE(EqualsIgnoringCase("Ab\xB2\x41", "aB\xB2\x41"));
}

TEST(CheckCellText, LimitsByColumn) {
  struct Case {
    int col;
    std::string text;
    std::optional<TextId> verdict;
  };
  const Case cases[] = {
      {1, "", std::nullopt},
      {1, "12345678", std::nullopt},
      {1, "123456789", TextId::TooManyChar},
      {5, "123456789", TextId::TooManyChar},
      {1, "\xB2\xE2\xB5\xE3\xB2\xE2\xB5\xE3", std::nullopt},  // four Chinese characters: 8 bytes
      {1,
       "\xB2\xE2\xB5\xE3\xB2\xE2\xB5\xE3"
       "A",
       TextId::TooManyChar},
      {2, "99999999.999", std::nullopt},
      {2, "100000000", TextId::OversizeOrUndersize},
      {3, "-100000000", TextId::OversizeOrUndersize},
      {4, "-99999999.9999", std::nullopt},          // 14 bytes, negative
      {4, "1234567.8901234", TextId::TooManyData},  // 15 bytes
      {4, "12345678.90123", TextId::TooManyData},   // 14 bytes, positive
      {4, "1234567.89012", std::nullopt},           // 13 bytes
      {2, "1e3", std::nullopt},
      {2, " 12.5 ", std::nullopt},
      {2, "+5", std::nullopt},
      {2, "abc", TextId::IllegalDataType},
      {2, "inf", TextId::IllegalDataType},
      {2, "nan", TextId::IllegalDataType},
      {2, "0x10", TextId::IllegalDataType},
      {2, "1,5", TextId::IllegalDataType},
      {2, "-", TextId::IllegalDataType},
      {2, "+-1", TextId::IllegalDataType},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckCellText(c.col, c.text), c.verdict) << c.col << " " << c.text;
}

TEST(CheckCellText, AnUnfinishedNumberWaitsForItsDigits) {
  for (const char* text : {"-", "+", ".", "-.", "+."}) {
    EXPECT_EQ(CheckCellText(2, text, CellEntry::Typing), std::nullopt) << text;
    EXPECT_EQ(CheckCellText(2, text, CellEntry::Final), TextId::IllegalDataType) << text;
  }
  // A sign typed first, then the digits: every step is accepted.
  for (const char* text : {"-", "-1", "-12", "-12.", "-12.5"}) {
    EXPECT_EQ(CheckCellText(3, text, CellEntry::Typing), std::nullopt) << text;
  }
  EXPECT_EQ(CheckCellText(3, "-x", CellEntry::Typing), TextId::IllegalDataType);
}

TEST(KindCommands, MeasurementDataIsReadOnlyAndFileBased) {
  const KindCommands measure = CommandsOf(dkMeasure);
  EXPECT_TRUE(measure.open && measure.save && measure.receive && measure.output);
  EXPECT_FALSE(measure.input || measure.newTable || measure.send || measure.paste || measure.copy || measure.editing);
  for (TDataKind kind : {dkCoordinate, dkCode}) {
    const KindCommands c = CommandsOf(kind);
    EXPECT_TRUE(c.input && c.output && c.newTable && c.send && c.paste && c.copy && c.editing);
    EXPECT_FALSE(c.open || c.save || c.receive);
  }
}

}  // namespace
}  // namespace quorvane
