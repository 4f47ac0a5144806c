#include "files/gts7_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/record_reader.h"
#include "files/text_lines.h"
#include "model/table_ops.h"
#include "table_rows.h"
#include "test_files.h"

namespace quorvane {
namespace {

using test_rows::MeasureTable;
using test_rows::Row;
using Lines = std::vector<std::string>;

constexpr std::uint32_t kAll = smAngle | smDistance | smCoordinate;

const std::vector<Row> kSite4 = {
    {"STA", "P1", "1.5000", "NONAME"}, {"NEZ", "1000.0000", "2000.0000", "50.0000"},
    {"SD", "P3", "1.6000", ""},        {"HVD", "123.4530", "90.0000", "25.1230"},
    {"SC", "P5", "1.6000", "WALL"},    {"NEZ", "1200.0000", "2100.0000", "51.0000"},
};

// The lines after the three header lines.
Lines Body(const std::vector<Row>& rows, std::uint32_t mask) {
  Lines lines = Gts7Lines(MeasureTable(rows), mask, "job");
  EXPECT_GE(lines.size(), 3u);
  lines.erase(lines.begin(), lines.begin() + 3);
  return lines;
}

TEST(Gts7Lines, WorkedExampleByteForByte) {
  const auto lines = Gts7Lines(MeasureTable(kSite4), kAll, JobNameOf("C:\\jobs\\site4.gt7"));
  EXPECT_EQ(JoinCrLf(lines), test_files::ReadBytes(test_files::DataFile("site4.gt7")));
}

TEST(Gts7Lines, WorkedExampleWithoutCoordinateOrDistance) {
  const Lines stationOnly = {"STN     P1,1.5000,NONAME", "XYZ     2000.0000,1000.0000,50.0000"};
  EXPECT_EQ(Body(kSite4, smAngle | smDistance),
            (Lines{stationOnly[0], stationOnly[1], "SS      P3,1.6000,", "SD      123.4530,90.0000,25.1230"}));
  EXPECT_EQ(Body(kSite4, smAngle | smCoordinate),
            (Lines{stationOnly[0], stationOnly[1], "SS      P5,1.6000,WALL", "XYZ     2100.0000,1200.0000,51.0000"}));
}

TEST(Gts7Lines, MixedJobGoldenPerMask) {
  Lines measureLines;
  ASSERT_EQ(ReadMeasureFile(test_files::DataFile("mixed_job.mea"), measureLines), rrOk);
  Table table;
  LoadMeasureLines(table, dkMeasure, measureLines, Lang::English);
  for (std::uint32_t mask : {7u, 1u, 2u, 4u, 5u}) {
    const std::string name = "mixed_keep" + std::to_string(mask);
    EXPECT_EQ(JoinCrLf(Gts7Lines(table, mask, name)), test_files::ReadBytes(test_files::DataFile(name + ".gt7")))
        << "mask " << mask;
  }
}

TEST(Gts7Lines, MaskDecidesByKeyAndPreviousKey) {
  const std::vector<Row> rows = {
      {"STA", "S1", "1.5", "C"},
      {"NEZ", "1", "2", "3"},
      {"SS", "B1", "1.6", "CODE"},  // a backsight's code is not written
      {"NEZ", "4", "5", "6"},
      {"SA", "A1", "1.7", ""},
      {"HV", "10.0000", "20.0000"},
      {"SD", "D1", "1.8", ""},
      {"HVD", "30.0000", "40.0000", "5.0"},
      {"NEZ", "7", "8", "9"},  // after HVD: kept whatever the mask
      {"SC", "C1", "1.9", ""},
      {"ENZ", "10", "11", "12"},     // easting first, written as it is
      {"HV", "50.0000", "60.0000"},  // judged by its own bit
      {"XX", "unknown"},
      {"sta", "lower case"},
  };
  EXPECT_EQ(Body(rows, smAngle), (Lines{
                                     "STN     S1,1.5,C",
                                     "XYZ     2,1,3",
                                     "BS      B1,1.6",
                                     "XYZ     5,4,6",
                                     "SS      A1,1.7,",
                                     "HV      10.0000,20.0000",
                                     "XYZ     8,7,9",
                                     "HV      50.0000,60.0000",
                                 }));
  EXPECT_EQ(Body(rows, smDistance | smCoordinate), (Lines{
                                                       "STN     S1,1.5,C",
                                                       "XYZ     2,1,3",
                                                       "BS      B1,1.6",
                                                       "XYZ     5,4,6",
                                                       "SS      D1,1.8,",
                                                       "SD      30.0000,40.0000,5.0",
                                                       "XYZ     8,7,9",
                                                       "SS      C1,1.9,",
                                                       "XYZ     10,11,12",
                                                   }));
}

TEST(Gts7Lines, EmptyKeySkipsTheRowAndKeepsThePreviousKey) {
  const std::vector<Row> rows = {
      {"SC", "C1", "1.9", ""},
      {"", "", "", ""},        // skipped, and the NEZ still follows SC
      {"   ", "x", "y", "z"},  // a blank tag is empty too
      {"NEZ", "1", "2", "3"},
  };
  EXPECT_EQ(Body(rows, smAngle), Lines{});
  EXPECT_EQ(Body(rows, kAll), (Lines{"SS      C1,1.9,", "XYZ     2,1,3"}));
}

// Items are the cells themselves: inner blanks and quotes stay, ends are trimmed.
TEST(Gts7Lines, CellsAreItemsWhole) {
  const std::vector<Row> rows = {
      {"STA     ", "P1", "1.5000", "NONAME"},   // tag as the instrument sends it
      {"SC", "P5", "1.6000", "OLD WALL"},       // used to give OLD and lose WALL
      {"NEZ", " 1.0 ", "\t2.0", "3.0\r"},       // blanks and control bytes at the ends
      {"SA", "\"P6\"", "1.6000", "A \"B\" C"},  // quotes are ordinary characters
      {"HV", "1.0000", "2.0000"},
      {"SD", "\"P7", "1.6000", "\",\""},  // an unclosed quote swallows nothing
      {"HVD", "1.0000", "2.0000", "3.0000"},
      {"SS", "\xB2\xE2 \xB5\xE3", "1.6000", ""},  // GBK bytes pass through
  };
  EXPECT_EQ(Body(rows, kAll), (Lines{
                                  "STN     P1,1.5000,NONAME",
                                  "SS      P5,1.6000,OLD WALL",
                                  "XYZ     2.0,1.0,3.0",
                                  "SS      \"P6\",1.6000,A \"B\" C",
                                  "HV      1.0000,2.0000",
                                  "SS      \"P7,1.6000,\",\"",
                                  "SD      1.0000,2.0000,3.0000",
                                  "BS      \xB2\xE2 \xB5\xE3,1.6000",
                              }));
}

TEST(Gts7Lines, HeaderLines) {
  EXPECT_EQ(Gts7Lines(MeasureTable({}), kAll, "site4"),
            (Lines{"JOB     site4,", "INST    TotalStation", "UNITS   M,D"}));
  EXPECT_EQ(Gts7Lines(MeasureTable({}), kAll, "")[0], "JOB     ,");
}

TEST(JobNameOf, BaseNameWithoutExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\jobs\\site4.gt7", "site4"},
      {"/home/ann/jobs/site4.gt7", "site4"},
      {"C:site4.gt7", "site4"},
      {"site4.tar.gt7", "site4.tar"},
      {"/jobs.old/site4", "site4"},
      {"/jobs/.gt7", ""},
      {"/jobs/", ""},
      {"", ""},
  };
  for (const auto& [path, job] : cases) EXPECT_EQ(JobNameOf(path), job) << path;
}

TEST(IsGts7Path, LowerCaseExtensionOnLongerPaths) {
  const std::pair<const char*, bool> cases[] = {
      {"site4.gt7", true}, {"ab.gt7", true},     {"/x/.gt7", true},        {"a.gt7", false},
      {".gt7", false},     {"site4.GT7", false}, {"site4.gt7.txt", false}, {"site4.mea", false},
  };
  for (const auto& [path, gts7] : cases) EXPECT_EQ(IsGts7Path(path), gts7) << path;
}

}  // namespace
}  // namespace quorvane
