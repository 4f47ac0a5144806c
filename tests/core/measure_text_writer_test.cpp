#include "files/measure_text_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_probe.h"
#include "files/measure_file.h"
#include "files/record_reader.h"
#include "files/text_lines.h"
#include "model/table_ops.h"
#include "table_rows.h"
#include "test_files.h"

namespace quorvane {
namespace {

using test_rows::MeasureTable;
using test_rows::Row;

TEST(RowText, TagFieldCommasAndOptionalFifthColumn) {
  const struct {
    Row cells;
    const char* text;
  } cases[] = {
      {{"STA", "P1", "1.5000", "NONAME", ""}, "STA     ,P1,1.5000,NONAME,"},
      {{"HV", "123.4530", "90.0000", "", ""}, "HV      ,123.4530,90.0000,,"},
      {{"", "", "", "", ""}, ",,,,"},
      {{"NEZ", "1", "2", "3", "X"}, "NEZ     ,1,2,3,X"},
      {{"ABCDEFGH", "1", "", "", ""}, "ABCDEFGH,1,,,"},          // exactly 8: no blank
      {{"ABCDEFGHI", "1", "", "", ""}, "ABCDEFGHI,1,,,"},        // 9 or more: written whole
      {{"STA     ", "P1", "", "", ""}, "STA     ,P1,,,"},        // a received tag is already 8 bytes
      {{"\xB2\xE2", "P1", "", "", ""}, "\xB2\xE2      ,P1,,,"},  // padding counts bytes
  };
  for (const auto& c : cases) EXPECT_EQ(RowText(MeasureTable({c.cells}), 1), c.text) << c.text;
}

TEST(MeasureTextLines, OneLinePerDataRow) {
  EXPECT_TRUE(MeasureTextLines(MeasureTable({})).empty());
  Table fresh;  // an empty table still has one empty data row
  EXPECT_EQ(MeasureTextLines(fresh), (std::vector<std::string>{",,,,"}));
  EXPECT_EQ(MeasureTextLines(MeasureTable({{"STA", "P1"}, {"NEZ", "1", "2", "3"}})),
            (std::vector<std::string>{"STA     ,P1,,,", "NEZ     ,1,2,3,"}));
}

TEST(MeasureTextLines, MixedJobGolden) {
  std::vector<std::string> lines;
  ASSERT_EQ(ReadMeasureFile(test_files::DataFile("mixed_job.mea"), lines), rrOk);
  Table table;
  LoadMeasureLines(table, dkMeasure, lines, Lang::English);
  EXPECT_EQ(JoinCrLf(MeasureTextLines(table)), test_files::ReadBytes(test_files::DataFile("mixed_job.txt")));
}

// What Save writes, Open reads back into the same rows, Chinese names included.
TEST(MeasureTextLines, SaveAndOpenGiveTheSameRows) {
  const std::vector<Row> rows = {
      {"STA", "\xB2\xE2\xB5\xE3", "1.5000", "NONAME", ""},  // GBK name first: the file starts 0x53 but holds 0xB2..
      {"NEZ", "1000.0000", "2000.0000", "50.0000", ""},
      {"SC", "\xB5\xE3\xB2\xE2\xB5\xE3\xB2\xE2", "1.6000", "\xC7\xBD", ""},  // 8-byte GBK name
      {"NEZ", "1.0000", "2.0000", "3.0000", "X"},
      {"HV", "123.4530", "90.0000", "", ""},
      {"", "", "", "", ""},
  };
  const std::string bytes = JoinCrLf(MeasureTextLines(MeasureTable(rows)));
  Table reopened;
  LoadMeasureLines(reopened, dkMeasure, SplitTextLines(bytes), Lang::English);
  EXPECT_EQ(test_rows::DataRows(reopened), rows);

  // Through a file and the probe too, with the Chinese name in the first ten bytes.
  test_files::TempDir dir;
  const std::vector<Row> chineseFirst = {{"\xB2\xE2", "\xB2\xE2\xB5\xE3", "1.5000", "", ""}};
  const std::string path = dir.Write("saved.mea", JoinCrLf(MeasureTextLines(MeasureTable(chineseFirst))));
  const MeasureFileLoad load = LoadMeasureFile(path);
  ASSERT_EQ(load.probe, pkText);
  LoadMeasureLines(reopened, dkMeasure, load.lines, Lang::English);
  EXPECT_EQ(test_rows::DataRows(reopened), chineseFirst);
}

}  // namespace
}  // namespace quorvane
