#include "files/file_probe.h"

#include <gtest/gtest.h>

#include <string>

#include "files/measure_file.h"
#include "files/record_reader.h"
#include "mixed_job.h"
#include "test_files.h"

namespace quorvane {
namespace {

struct ProbeCase {
  const char* what;
  std::string bytes;
  int expected;
};

TEST(ProbeBytes, BinaryOnlyForControlBytesInTheFirstTen) {
  using std::string_literals::operator""s;
  const ProbeCase cases[] = {
      {"ASCII measurement line", "STA     ,P1,1.5000,NONAME,\r\n", pkText},
      {"white space only", "\t\n\v\f\r ", pkText},
      {"file kind byte 1", "\x01\x01P1"s, pkBinary},
      {"file kind byte 2", "\x02", pkBinary},
      {"NUL", "STA\0"s, pkBinary},
      {"backspace, just below tab", "STA\x08", pkBinary},
      {"shift out, just above CR", "STA\x0E", pkBinary},
      {"unit separator, just below blank", "STA\x1F", pkBinary},
      {"tilde", "STA~", pkText},
      {"0x80 and 0xFF", "STA\x80\xFF", pkText},
      {"escape", "STA\x1B", pkBinary},
      {"delete", "STA\x7F", pkBinary},
      {"control byte at the tenth byte", "123456789\x03", pkBinary},
      {"control byte after the tenth byte", "1234567890\x03", pkText},
      {"GBK first name", "\xB2\xE2\xB5\xE3,1.5000,", pkText},
      {"GBK tag field", "SC      ,\xB2\xE2\xB5\xE3", pkText},
      {"UTF-8 byte order mark", "\xEF\xBB\xBFSTA     ,P1", pkText},
      {"short file", "SD", pkText},
      {"one byte", "S", pkText},
      {"empty", "", pkEmpty},
  };
  for (const auto& c : cases) EXPECT_EQ(ProbeBytes(c.bytes), c.expected) << c.what;
}

class ProbeFileTest : public ::testing::Test {
 protected:
  test_files::TempDir dir_;
};

TEST_F(ProbeFileTest, FileKindAndFailures) {
  EXPECT_EQ(ProbeFileKind(dir_.Write("job.mea", test_records::RecordFile(test_records::MixedJob()))), pkBinary);
  // The extension does not count, only the bytes.
  EXPECT_EQ(ProbeFileKind(dir_.Write("job.txt", "\x02")), pkBinary);
  EXPECT_EQ(ProbeFileKind(dir_.Write("saved.mea", "SC      ,\xB2\xE2\xB5\xE3,1.6000,,\r\n")), pkText);
  EXPECT_EQ(ProbeFileKind(dir_.Write("short.mea", "SD")), pkText);
  EXPECT_EQ(ProbeFileKind(dir_.Write("empty.mea", "")), pkEmpty);
  EXPECT_EQ(ProbeFileKind(dir_.File("missing.mea")), pkCannotOpen);
  EXPECT_EQ(ProbeFileKind(dir_.Path().string()), pkReadError);
}

TEST(ErrorTexts, EveryCodeHasItsMessage) {
  EXPECT_EQ(ProbeErrorText(pkCannotOpen, Lang::English), "unable to open file");
  EXPECT_EQ(ProbeErrorText(pkEmpty, Lang::Chinese), "文件为空");
  EXPECT_EQ(ProbeErrorText(pkReadError, Lang::English), "error occured while reading file");
  EXPECT_EQ(ProbeErrorText(pkText, Lang::English), "NO ERROR(Text File)");
  EXPECT_EQ(ProbeErrorText(pkBinary, Lang::Chinese), "NO ERROR(Binary File)");
  EXPECT_EQ(ProbeErrorText(pkTooLarge, Lang::Chinese), "文件大于 2 GB");
  EXPECT_EQ(ProbeErrorText(7, Lang::English), "undefined error code");

  EXPECT_EQ(LoadErrorText(rrOk, Lang::English), "load successfully");
  EXPECT_EQ(LoadErrorText(rrCannotOpen, Lang::English), "file not exists or permission denny");
  EXPECT_EQ(LoadErrorText(rrEmpty, Lang::English), "file is empty");
  EXPECT_EQ(LoadErrorText(rrReadError, Lang::English), "error occured while reading");
  EXPECT_EQ(LoadErrorText(rrBadType, Lang::English), "undefined data type in file");
  EXPECT_EQ(LoadErrorText(-5, Lang::English), "bad data in file");
  EXPECT_EQ(LoadErrorText(rrBadFormat, Lang::Chinese), "文件格式错误");
  EXPECT_EQ(LoadErrorText(rrTooLarge, Lang::English), "file is larger than 2 GB");
  EXPECT_EQ(LoadErrorText(-8, Lang::Chinese), "未定义的错误代码");
}

class LoadMeasureFileTest : public ::testing::Test {
 protected:
  test_files::TempDir dir_;
};

TEST_F(LoadMeasureFileTest, BinaryAndTextFiles) {
  const MeasureFileLoad binary = LoadMeasureFile(test_files::DataFile("mixed_job.mea"));
  EXPECT_EQ(binary.probe, pkBinary);
  EXPECT_EQ(binary.readResult, rrOk);
  EXPECT_FALSE(binary.textError);
  EXPECT_EQ(binary.lines.size(), 16u);

  // CR LF, a lone LF and a lone CR all end lines; the last break adds none.
  const MeasureFileLoad text =
      LoadMeasureFile(dir_.Write("a.txt", "\xEF\xBB\xBFSTA     ,P1\r\nNEZ     ,1\nSD\rHVD\r\n"));
  EXPECT_EQ(text.probe, pkText);
  EXPECT_EQ(text.readResult, 0);
  EXPECT_EQ(text.lines, (std::vector<std::string>{"STA     ,P1", "NEZ     ,1", "SD", "HVD"}));
}

TEST_F(LoadMeasureFileTest, FailuresLoadNothing) {
  struct Case {
    const char* what;
    std::string path;
    int probe;
    int readResult;
  };
  const std::string station = test_records::RecordFile({test_records::Coordinates(1, "P1", "", 1.5f, 1, 2, 3)});
  const Case cases[] = {
      {"missing", dir_.File("missing.mea"), pkCannotOpen, 0},
      {"empty", dir_.Write("empty.mea", ""), pkEmpty, 0},
      {"folder", dir_.Path().string(), pkReadError, 0},
      {"record type 9", dir_.Write("type9.mea", station + "\x09"), pkBinary, rrBadType},
      {"cut record", dir_.Write("cut.mea", station + station.substr(1, 30)), pkBinary, rrReadError},
      {"binary but not a record file", dir_.Write("bad.mea", "\x03\x01"), pkBinary, rrBadFormat},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MeasureFileLoad load = LoadMeasureFile(c.path);
    EXPECT_EQ(load.probe, c.probe);
    EXPECT_EQ(load.readResult, c.readResult);
    EXPECT_FALSE(load.textError);
    EXPECT_TRUE(load.lines.empty());
  }
}

std::vector<std::vector<std::string>> AllCells(const Table& table) {
  std::vector<std::vector<std::string>> cells(static_cast<std::size_t>(table.RowCount()));
  for (int r = 0; r < table.RowCount(); ++r) {
    for (int c = 0; c < table.ColCount(); ++c) cells[static_cast<std::size_t>(r)].emplace_back(table.Cell(c, r));
  }
  return cells;
}

// Open's one call gives the table the lines would give, for every kind of file, and leaves the
// table alone when nothing could be read.
TEST_F(LoadMeasureFileTest, LoadMeasureJobFillsTheTableAsTheLinesWould) {
  const std::string station = test_records::RecordFile({test_records::Coordinates(1, "P1", "", 1.5f, 1, 2, 3)});
  // Larger files are read in pieces: records cross the pieces' borders.
  const std::string mixed = test_files::ReadBytes(test_files::DataFile("mixed_job.mea"));
  std::string large = mixed.substr(0, 1);
  while (large.size() < 2500000) large += mixed.substr(1);
  const std::string paths[] = {
      test_files::DataFile("mixed_job.mea"),
      dir_.Write("large.mea", large),
      dir_.Write("large-type9.mea", large + "\x09"),
      dir_.Write("large-cut.mea", large + station.substr(1, 30)),
      dir_.Write("large-type9-inside.mea", large.substr(0, 1048577) + "\x09" + large.substr(1048577)),
      dir_.Write("a.txt", "\xEF\xBB\xBFSTA     ,P1\r\nNEZ     ,1\nSD\r\r\nHVD  x,1,2,3,4,5,6\r\n"),
      dir_.Write("type9.mea", station + "\x09"),
      dir_.Write("cut.mea", station + station.substr(1, 30)),
      dir_.File("missing.mea"),
      dir_.Write("empty.mea", ""),
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const MeasureFileLoad load = LoadMeasureFile(path);
    Table expected;
    expected.SetCell(2, 1, "left over");
    if (load.probe >= 0 && !load.textError) LoadMeasureLines(expected, dkMeasure, load.lines, Lang::Chinese);

    Table table;
    table.SetCell(2, 1, "left over");
    const MeasureJobLoad job = LoadMeasureJob(path, table, dkMeasure, Lang::Chinese);
    EXPECT_EQ(job.probe, load.probe);
    EXPECT_EQ(job.readResult, load.readResult);
    EXPECT_EQ(job.textError.has_value(), load.textError.has_value());
    EXPECT_EQ(job.lines, static_cast<int>(load.lines.size()));
    EXPECT_EQ(AllCells(table), AllCells(expected));
  }
}

TEST_F(LoadMeasureFileTest, LoadersFillTheListAnew) {
  using test_records::Coordinates;
  const std::string station = test_records::RecordFile({Coordinates(1, "P1", "", 1.5f, 1, 2, 3)});
  std::vector<std::string> lines{"left over"};

  EXPECT_EQ(LoadCoordBinary(dir_.Write("ok.coo", station), lines), rrOk);
  EXPECT_EQ(lines, (std::vector<std::string>{"P1,1.0000,2.0000,3.0000,NONAME"}));
  EXPECT_EQ(LoadCoordBinary(dir_.Write("type9.coo", station + "\x09"), lines), rrBadType);
  EXPECT_TRUE(lines.empty());

  lines = {"left over"};
  EXPECT_EQ(LoadMeasureBinary(dir_.Write("ok.mea", station), lines), rrOk);
  EXPECT_EQ(lines.size(), 2u);

  lines = {"left over"};
  EXPECT_EQ(LoadCoordText(dir_.Write("c.txt", "P1,1,2,3,X\r\n"), lines), std::nullopt);
  EXPECT_EQ(lines, std::vector<std::string>{"P1,1,2,3,X"});
  const auto failure = LoadMeasureText(dir_.File("missing.txt"), lines);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->Message(Lang::English), "Cannot open file " + dir_.File("missing.txt"));
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace quorvane
