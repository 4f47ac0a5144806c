#include "files/record_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mixed_job.h"
#include "record_builder.h"
#include "test_files.h"

namespace quorvane {
namespace {

using namespace test_records;
using Lines = std::vector<std::string>;

const Record kStation = Coordinates(1, "P1", "", 1.5f, 1000.0, 2000.0, 50.0);
const Record kAngle = Angles(2, "P3", "", 1.7f, 445530, 324000);
const Record kDistance = Angles(3, "P4", "TREE", 1.6f, 123, 330000, 25.123);
const Record kSideshot = Coordinates(8, "P7", "WALL", 1.6f, 1000.0, 2000.5, 50.0);

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

struct FailureCase {
  const char* what;
  std::string bytes;
  int result;
  std::size_t measureLines;  // lines kept by ReadMeasureRecords
  std::size_t coordLines;    // lines kept by ReadCoordRecords
};

TEST(RecordReaders, ResultCodesAndKeptLines) {
  const std::string station = RecordFile({kStation});
  const FailureCase cases[] = {
      {"empty", "", rrEmpty, 0, 0},
      {"kind byte 1 alone", Bytes({1}), rrOk, 0, 0},
      {"kind byte 2 alone", Bytes({2}), rrOk, 0, 0},
      {"kind byte 2 with records", RecordFile({kStation, kAngle}, 2), rrOk, 4, 1},
      {"kind byte 0", RecordFile({kStation}, 0), rrBadFormat, 0, 0},
      {"kind byte 3", RecordFile({kStation}, 3), rrBadFormat, 0, 0},
      {"kind byte 'A'", "AB", rrBadFormat, 0, 0},
      {"type 0 after a record", station + Bytes({0}), rrBadType, 2, 1},
      {"type 9 after a record", station + Bytes({9}), rrBadType, 2, 1},
      {"type 255 first", Bytes({1, 255}), rrBadType, 0, 0},
      {"cut 10 bytes into a 56-byte record", station + RecordBytes(kDistance).substr(0, 10), rrReadError, 2, 1},
      {"cut one byte short of a 56-byte record", RecordFile({kStation}).substr(0, 56), rrReadError, 0, 0},
      {"cut inside a 40-byte record", station + RecordBytes(kAngle).substr(0, 39), rrReadError, 2, 1},
      {"cut inside a skipped angle record", RecordFile({kAngle}).substr(0, 20), rrReadError, 0, 0},
      {"only angle records",
       RecordFile({kAngle, kDistance, Angles(5, "A", "", 0, 1, 2), Angles(6, "B", "", 0, 1, 2, 3),
                   Angles(7, "C", "", 0, 1, 2, 3)}),
       rrOk, 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Lines measure{"kept"};
    EXPECT_EQ(ReadMeasureRecords(c.bytes, measure), c.result);
    EXPECT_EQ(measure.size(), c.measureLines + 1);
    EXPECT_EQ(measure.front(), "kept");  // appends, never clears
    Lines coord;
    EXPECT_EQ(ReadCoordRecords(c.bytes, coord), c.result);
    EXPECT_EQ(coord.size(), c.coordLines);
  }
}

TEST(ReadMeasureRecords, DecodesEveryRecordType) {
  Lines lines;
  ASSERT_EQ(ReadMeasureRecords(RecordFile(MixedJob()), lines), rrOk);
  const Lines expected = {
      "STA     ,P1,1.5000,NONAME",
      "NEZ     ,1000.0000,2000.0000,50.0000",
      "SS      ,P2,1.6000,BS",
      "NEZ     ,1100.2500,2050.5000,-12.5000",
      "SA      ,P3,1.7000,",
      "HV      ,123.4530,90.0000",
      "SD      ,P4,1.6000,TREE",
      "HVD     ,0.0203,91.4000,25.1230",
      "SA      ,P5,0.0000,FENCE",
      "HV      ,0.0000,0.0000",
      "SD      ,P6,2.0000,OLD WALL",
      "HVD     ,359.5959,83.0000,100.0000",
      "SD      ,PT-123456,1.2500,ABCDEFGHIJ",
      "HVD     ,1.0203,-1.0203,1234.5678",
      "SC      ,\xB2\xE2\xB5\xE3"
      "8,1.6000,WALL",
      "NEZ     ,1200.0000,2100.5000,51.0000",
  };
  EXPECT_EQ(lines, expected);
}

TEST(ReadMeasureRecords, EmptyNamesAndCodes) {
  Lines lines;
  ASSERT_EQ(ReadMeasureRecords(RecordFile({Coordinates(1, "", "", 1.6f, 0, 0, 0), Coordinates(4, "", "", 0, 0, 0, 0),
                                           Angles(2, "", "", 0, 0, 0)}),
                               lines),
            rrOk);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "STA     ,NONAME,1.6000,NONAME");  // a station's empty code reads NONAME
  EXPECT_EQ(lines[2], "SS      ,NONAME,0.0000,");        // any other record's reads empty
  EXPECT_EQ(lines[4], "SA      ,NONAME,0.0000,");
  EXPECT_EQ(lines[5], "HV      ,0.0000,0.0000");
}

TEST(ReadMeasureRecords, NameStopsAtFirstNul) {
  Record r = kStation;
  r.name = std::string("P1\0XY", 5);
  Lines lines;
  ASSERT_EQ(ReadMeasureRecords(RecordFile({r}), lines), rrOk);
  EXPECT_EQ(lines[0], "STA     ,P1,1.5000,NONAME");
}

TEST(ReadCoordRecords, OneLinePerCoordinateRecordInFileOrder) {
  Lines lines;
  ASSERT_EQ(ReadCoordRecords(RecordFile(MixedJob()), lines), rrOk);
  const Lines expected = {
      "P1,1000.0000,2000.0000,50.0000,NONAME",
      "P2,1100.2500,2050.5000,-12.5000,BS",
      "\xB2\xE2\xB5\xE3"
      "8,1200.0000,2100.5000,51.0000,WALL",
  };
  EXPECT_EQ(lines, expected);

  lines.clear();
  ASSERT_EQ(ReadCoordRecords(RecordFile({kSideshot, Coordinates(8, "P7", "", 0, 1000.0, 2000.5, 50.0)}), lines), rrOk);
  EXPECT_EQ(lines, (Lines{"P7,1000.0000,2000.5000,50.0000,WALL", "P7,1000.0000,2000.5000,50.0000,"}));
}

TEST(RecordCensus, CountsRecordsByType) {
  const RecordCensus census = CountRecords(RecordFile(MixedJob()));
  EXPECT_EQ(census.result, rrOk);
  EXPECT_EQ(census.Records(), 8);
  for (int type = 1; type <= 8; ++type) EXPECT_EQ(census.byType[type], 1) << type;

  const RecordCensus cut = CountRecords(RecordFile({kStation, kStation}) + Bytes({9}));
  EXPECT_EQ(cut.result, rrBadType);
  EXPECT_EQ(cut.byType[1], 2);
}

class RecordFileTest : public ::testing::Test {
 protected:
  test_files::TempDir dir_;
};

TEST_F(RecordFileTest, FileReadersGiveTheBytesReadersResults) {
  const std::string job = RecordFile(MixedJob());
  const std::string path = dir_.Write("job.mea", job);
  Lines fromFile, fromBytes;
  EXPECT_EQ(ReadMeasureFile(path, fromFile), rrOk);
  ReadMeasureRecords(job, fromBytes);
  EXPECT_EQ(fromFile, fromBytes);

  Lines coordFromFile, coordFromBytes;
  EXPECT_EQ(ReadCoordFile(path, coordFromFile), rrOk);
  ReadCoordRecords(job, coordFromBytes);
  EXPECT_EQ(coordFromFile, coordFromBytes);

  Lines kept;
  EXPECT_EQ(ReadMeasureFile(dir_.Write("cut.mea", job.substr(0, 60)), kept), rrReadError);
  EXPECT_EQ(kept.size(), 2u);
  EXPECT_EQ(CountRecordsInFile(path).Records(), 8);
}

TEST_F(RecordFileTest, FileFailures) {
  Lines lines;
  EXPECT_EQ(ReadMeasureFile(dir_.File("missing.mea"), lines), rrCannotOpen);
  EXPECT_EQ(ReadCoordFile(dir_.File("missing.coo"), lines), rrCannotOpen);
  EXPECT_EQ(CountRecordsInFile(dir_.File("missing.coo")).result, rrCannotOpen);
  EXPECT_EQ(ReadMeasureFile(dir_.Write("empty.mea", ""), lines), rrEmpty);
  // A folder opens but cannot be read.
  EXPECT_EQ(ReadMeasureFile(dir_.Path().string(), lines), rrReadError);
  EXPECT_EQ(ReadCoordFile(dir_.Path().string(), lines), rrReadError);
  EXPECT_TRUE(lines.empty());
}

TEST(MixedJobFile, CheckedInBytesAreTheListedRecords) {
  EXPECT_EQ(test_files::ReadBytes(test_files::DataFile("mixed_job.mea")), RecordFile(MixedJob()));
}

}  // namespace
}  // namespace quorvane
