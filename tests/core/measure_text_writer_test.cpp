#include "files/measure_text_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files/file_probe.h"
#include "files/gts7_writer.h"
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

// Files written piece by piece hold exactly the bytes made whole, for both writers, also when
// the pieces split lines; a failed piece is reported and nothing more is handed on.
TEST(ByteSink, PiecesJoinToTheWholeFile) {
  std::vector<test_rows::Row> rows;
  for (int i = 0; i < 40000; ++i) {
    rows.push_back({"SD", "P" + std::to_string(i), "1.5000", "CODE", ""});
    rows.push_back({"HVD", "10.3000", "90.0000", std::to_string(i) + ".1234", ""});
  }
  const Table table = test_rows::MeasureTable(rows);
  struct Case {
    const char* what;
    std::string whole;
    std::function<void(ByteSink&)> write;
  };
  const Case cases[] = {
      {"measurement text", MeasureTextBytes(table), [&](ByteSink& sink) { WriteMeasureText(table, sink); }},
      {"GTS-7", Gts7Bytes(table, smAngle | smDistance, "JOB"),
       [&](ByteSink& sink) { WriteGts7(table, smAngle | smDistance, "JOB", sink); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GT(c.whole.size(), 2 * ByteSink::kPieceBytes);
    std::string joined;
    int pieces = 0;
    ByteSink sink([&](std::string_view piece) {
      joined += piece;
      ++pieces;
      return true;
    });
    c.write(sink);
    EXPECT_TRUE(sink.Flush());
    EXPECT_EQ(joined, c.whole);
    EXPECT_GT(pieces, 2);

    int written = 0;
    ByteSink failing([&](std::string_view) {
      ++written;
      return false;
    });
    c.write(failing);
    EXPECT_FALSE(failing.Flush());
    EXPECT_EQ(written, 1);
  }
}

}  // namespace
}  // namespace quorvane
