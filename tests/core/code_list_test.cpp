#include "exchange/code_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/text_lines.h"
#include "model/table_ops.h"

namespace quorvane {
namespace {

using Lines = std::vector<std::string>;

TEST(CodeOfLine, TrimmedFirstEightBytesNeverHalfACharacter) {
  const struct {
    const char* what;
    std::string line;
    std::string code;
  } cases[] = {
      {"blanks around", "  TREE01  ", "TREE01"},
      {"cut at eight bytes", "ABCDEFGH1234", "ABCDEFGH"},
      {"trimmed before the cut", "\t\x01  ABCDEFGH1234", "ABCDEFGH"},
      {"trimmed again after the cut", "ABC     DEF", "ABC"},
      {"empty", "", ""},
      {"blanks only", " \t ", ""},
      {"four GBK characters fit", "\xB2\xE2\xB5\xE3\xB2\xE2\xB5\xE3X", "\xB2\xE2\xB5\xE3\xB2\xE2\xB5\xE3"},
      // The eighth byte would be the first half of a character: the whole character goes.
      {"GBK character across the boundary", "ABCDEFG\xB2\xE2", "ABCDEFG"},
      {"after a shifted boundary", "A\xB2\xE2\xB5\xE3\xB2\xE2\xB5\xE3", "A\xB2\xE2\xB5\xE3\xB2\xE2"},
      // Found by fuzzing: a lead byte whose second byte is a control byte, trimmed after the cut.
      {"no lead byte left alone", std::string("TREE01\xD8\a\0\xD8", 10), "TREE01"},
      {"nor a control byte it bared",
       std::string("VR\x01\x01\b\xE7\x04\x10"
                   "c",
                   9),
       "VR"},
  };
  for (const auto& c : cases) EXPECT_EQ(CodeOfLine(c.line), c.code) << c.what;
}

TEST(LoadCodeLines, OneRowPerLineEmptyLinesCounted) {
  Table table;
  ApplyTableLayout(table, dkCode, Lang::English);
  table.SetRowCount(5);
  table.SetCell(1, 4, "OLD");
  ASSERT_FALSE(LoadCodeLines(table, SplitTextLines("  TREE01  \r\n\r\nABCDEFGH1234\n")));
  EXPECT_EQ(table.RowCount(), 4);
  const Lines numbers = {std::string(table.Cell(0, 1)), std::string(table.Cell(0, 2)), std::string(table.Cell(0, 3))};
  EXPECT_EQ(numbers, (Lines{"1", "2", "3"}));
  EXPECT_EQ(CodeListLines(table), (Lines{"TREE01", "", "ABCDEFGH"}));
  EXPECT_EQ(table.Cell(1, 0), "PCODE");

  Table untouched = table;
  const auto refused = LoadCodeLines(untouched, {});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->Message(Lang::English), "Unable to open an empty file!");
  EXPECT_EQ(refused->Message(Lang::Chinese), "无法打开空文件！");
  EXPECT_EQ(CodeListLines(untouched), CodeListLines(table));
}

TEST(CodeListBytes, OneCodeALineEachEndedByCrLf) {
  Table table;
  ApplyTableLayout(table, dkCode, Lang::English);
  table.SetRowCount(4);
  table.SetCell(1, 1, "TREE");
  table.SetCell(1, 3, "\xB2\xE2\xB5\xE3");
  EXPECT_EQ(CodeListBytes(table), "TREE\r\n\r\n\xB2\xE2\xB5\xE3\r\n");

  // What is written reads back the same.
  Table back;
  ApplyTableLayout(back, dkCode, Lang::English);
  ASSERT_FALSE(LoadCodeLines(back, SplitTextLines(CodeListBytes(table))));
  EXPECT_EQ(CodeListLines(back), CodeListLines(table));
}

}  // namespace
}  // namespace quorvane
