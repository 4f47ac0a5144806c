#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "exchange/code_list.h"
#include "exchange/coordinate_import.h"
#include "files/measure_file.h"
#include "files/record_reader.h"
#include "model/table_ops.h"
#include "record_builder.h"
#include "test_files.h"

// Files a user could be sent by mistake, through each loader: what each one
// gives, and that a refused file leaves the table as it was.
namespace quorvane {
namespace {

using test_files::TempDir;
using namespace test_records;

enum class Loader { Open, ImportLayout1, ImportLayout5, ImportLayout6, CodeList };

struct Outcome {
  int result = rrOk;                // the probe's or reader's code
  std::optional<TextId> failure{};  // a refusal or conversion error
  int line = 0;                     // the line it names
  int rows = -1;                    // data rows after a load, when it matters
};

Outcome Load(Loader loader, const std::string& path, Table& table) {
  Outcome outcome;
  switch (loader) {
    case Loader::Open: {
      const MeasureJobLoad job = LoadMeasureJob(path, table, dkMeasure, Lang::English);
      outcome.result = job.probe < 0 ? job.probe : job.readResult;
      if (job.textError) outcome.failure = job.textError->id;
      break;
    }
    case Loader::ImportLayout1:
    case Loader::ImportLayout5:
    case Loader::ImportLayout6: {
      ApplyTableLayout(table, dkCoordinate, Lang::English);
      const int layout = loader == Loader::ImportLayout1 ? 0 : loader == Loader::ImportLayout5 ? 4 : 5;
      const CoordinateImport import = ImportCoordinateFile(table, path, layout, ',');
      outcome.result = import.probe < 0 ? import.probe : import.readResult;
      const auto& failure = import.readError ? import.readError : import.parseError;
      if (failure) {
        outcome.failure = failure->id;
        outcome.line = failure->line;
      }
      break;
    }
    case Loader::CodeList: {
      ApplyTableLayout(table, dkCode, Lang::English);
      const CodeListLoad load = LoadCodeFile(table, path);
      const auto& failure = load.readError ? load.readError : load.refusal;
      if (failure) {
        outcome.failure = failure->id;
        outcome.line = failure->line;
      }
      break;
    }
  }
  outcome.rows = table.Total();
  return outcome;
}

// A record file whose record holds the float64 `value` at `offset` in place of what was there.
std::string WithDouble(std::string file, std::size_t recordStart, std::size_t offset, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) file[recordStart + offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return file;
}

TEST(HostileFiles, EachLoaderRefusesOrBoundsWhatItIsGiven) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const Record station = Coordinates(1, "P1", "", 1.5F, 1000, 2000, 50);
  const Record side = Coordinates(8, "P7", "WALL", 1.6F, 1100, 2100, 51);
  const Record slope = Angles(3, "P9", "", 1.2F, 445530, 324000, 12.5);
  const Record angles = Angles(2, "P8", "", 1.2F, 445530, 324000);
  const std::string twoRecords = RecordFile({station, side});
  // Offsets within a record file: the kind byte, then 56-byte records.
  const std::size_t first = 1, second = 57;

  const std::string lineBreaks(1000, '\n');
  const std::string longLine(100000, 'A');
  const struct {
    const char* what;
    std::string bytes;
    Loader loader;
    Outcome expected;
  } cases[] = {
      // Files of line breaks: one row per line and nothing else.
      {"line breaks, Open", lineBreaks, Loader::Open, {rrOk, {}, 0, 1000}},
      {"line breaks, layout 1", lineBreaks, Loader::ImportLayout1, {rrOk, {}, 0, 1000}},
      {"line breaks, layout 6", lineBreaks, Loader::ImportLayout6, {rrOk, {}, 0, 1000}},
      {"line breaks, layout 5: the first line has no number",
       lineBreaks,
       Loader::ImportLayout5,
       {rrOk, TextId::NotValidInteger, 1, 1000}},
      {"line breaks, code list", lineBreaks, Loader::CodeList, {rrOk, {}, 0, 1000}},
      {"CR LF only, code list", std::string(600, '\r') + "\n", Loader::CodeList, {rrOk, {}, 0, 600}},
      // One long line without a line break.
      {"long line, Open", longLine, Loader::Open, {rrOk, {}, 0, 1}},
      {"long line, layout 5", longLine, Loader::ImportLayout5, {rrOk, TextId::NotValidInteger, 1, 1}},
      {"long line, code list", longLine, Loader::CodeList, {rrOk, {}, 0, 1}},
      // Values that are no finite number: the file is damaged, whichever reader reads it.
      {"NaN north, Open", WithDouble(twoRecords, second, 24, kNaN), Loader::Open, {rrDamaged, {}, 0, 0}},
      {"NaN north, import", WithDouble(twoRecords, second, 24, kNaN), Loader::ImportLayout1, {rrDamaged}},
      {"infinite east, Open", WithDouble(twoRecords, first, 32, kInf), Loader::Open, {rrDamaged, {}, 0, 0}},
      {"minus infinite height",
       RecordFile({Coordinates(4, "P2", "", -std::numeric_limits<float>::infinity(), 1, 2, 3)}),
       Loader::Open,
       {rrDamaged, {}, 0, 0}},
      {"NaN height of an angle record",
       RecordFile({Angles(5, "P8", "", std::numeric_limits<float>::quiet_NaN(), 1, 2)}),
       Loader::Open,
       {rrDamaged, {}, 0, 0}},
      {"infinite slope distance, Open",
       RecordFile({station, Angles(6, "P9", "", 1.2F, 1, 2, -kInf)}),
       Loader::Open,
       {rrDamaged, {}, 0, 0}},
      // The coordinate reader skips the record but still reads the file as damaged.
      {"infinite slope distance, import",
       RecordFile({station, Angles(7, "P9", "", 1.2F, 1, 2, kInf)}),
       Loader::ImportLayout1,
       {rrDamaged}},
      {"NaN where nothing is read",
       WithDouble(RecordFile({station, slope, angles}), first, 48, kNaN),
       Loader::Open,
       {rrOk, {}, 0, 6}},
      {"NaN before a bad type: the first fault counts",
       WithDouble(twoRecords, first, 40, kNaN) + "\x09",
       Loader::Open,
       {rrDamaged, {}, 0, 0}},
      {"NaN in a record cut short",
       WithDouble(twoRecords, first, 24, kNaN).substr(0, 41),
       Loader::Open,
       {rrReadError, {}, 0, 0}},
      {"one kind byte", "\x01", Loader::Open, {rrOk, {}, 0, 0}},
      // Control bytes taken as codes: refused, naming the first such line.
      {"control bytes in the first line",
       "AB\x01"
       "CD\r\nTREE01\r\n",
       Loader::CodeList,
       {rrOk, TextId::CodeListControlBytes, 1, 1}},
      {"escape sequence in the third line",
       "TREE01\r\n\r\nWALL\x1B[2J\r\n\x7F\x02\n",
       Loader::CodeList,
       {rrOk, TextId::CodeListControlBytes, 3, 1}},
      {"NUL at a line's end",
       std::string("TREE01\0\n", 8),
       Loader::CodeList,
       {rrOk, TextId::CodeListControlBytes, 1, 1}},
      {"one kind byte as a code list", "\x01", Loader::CodeList, {rrOk, TextId::CodeListControlBytes, 1, 1}},
      {"a tab is no control byte here", "\tTREE\t01\r\n", Loader::CodeList, {rrOk, {}, 0, 1}},
      {"bytes 0x80 and up are text", "\xB2\xE2\xB5\xE3\r\n\xFF\xFE\r\n", Loader::CodeList, {rrOk, {}, 0, 2}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.Write("hostile", c.bytes);
    Table table;
    const Outcome got = Load(c.loader, path, table);
    EXPECT_EQ(got.result, c.expected.result);
    EXPECT_EQ(got.failure, c.expected.failure);
    EXPECT_EQ(got.line, c.expected.line);
    if (c.expected.rows >= 0) {
      EXPECT_EQ(got.rows, c.expected.rows);
    }
  }
}

TEST(HostileFiles, ARefusedCodeListLeavesTheTableAsItWas) {
  TempDir dir;
  Table table;
  ApplyTableLayout(table, dkCode, Lang::English);
  ASSERT_FALSE(LoadCodeFile(table, dir.Write("good.cod", "TREE01\r\nWALL\r\n")).refusal);
  const Table before = table;
  const CodeListLoad load = LoadCodeFile(table, dir.Write("bad.cod", "TREE01\r\nW\x03LL\r\n"));
  ASSERT_TRUE(load.refusal);
  EXPECT_EQ(load.refusal->Message(Lang::English),
            "This is no code list: a line holds control characters (" + dir.File("bad.cod") + ", line 2)");
  EXPECT_EQ(load.refusal->Message(Lang::Chinese),
            "这不是代码列表：某行含有控制字符（" + dir.File("bad.cod") + "，第 2 行）");
  ASSERT_EQ(table.RowCount(), before.RowCount());
  for (int r = 0; r < table.RowCount(); ++r) EXPECT_EQ(table.Cell(1, r), before.Cell(1, r));
}

// The message of a megabyte field repeats only its start, then names the file and the line.
TEST(HostileFiles, ConversionErrorsEchoAShortPrefixAndNameTheLine) {
  TempDir dir;
  const std::string path = dir.Write("one_line.txt", "1,A\n2,B\n" + std::string(1 << 20, '7') + "x,C");
  Table table;
  ApplyTableLayout(table, dkCoordinate, Lang::English);
  const CoordinateImport import = ImportCoordinateFile(table, path, 4, ',');
  ASSERT_TRUE(import.parseError);
  EXPECT_EQ(import.parseError->Message(Lang::English),
            "'" + std::string(32, '7') + "\xE2\x80\xA6' is not a valid integer value (" + path + ", line 3)");
  EXPECT_EQ(import.parseError->Message(Lang::Chinese),
            "'" + std::string(32, '7') + "\xE2\x80\xA6' is not a valid integer value（" + path + "，第 3 行）");
}

}  // namespace
}  // namespace quorvane
