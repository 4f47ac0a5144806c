#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/format_registry.h"
#include "formats/instrument_job.h"
#include "instrument_fixtures.h"
#include "model/table.h"
#include "survey/reduce.h"

// Where a record came from: the line of another maker's file, so that a warning about it names the
// line the surveyor finds in that file, and quotes lengths in the file's own unit.

namespace quorvane::formats {
namespace {

using test::Fixture;

// Every record of a fixture names a line of the file that holds its name, in file order.
TEST(FileLines, EveryReaderFillsTheLineOfEachRecord) {
  const char* const fixtures[] = {"formats/station_gon.gsi", "formats/feet_dms.gsi",     "formats/site.gt7",
                                  "formats/feet_gon.gt7",    "formats/site.rw5",         "formats/feet_gon.rw5",
                                  "formats/site.raw",        "formats/usfeet_gon.raw",   "formats/site.sdr",
                                  "formats/feet_gon.sdr",    "formats/sdr33_points.sdr", "formats/site.job",
                                  "formats/feet_gon.job",    "formats/points.are",       "formats/site.m5",
                                  "formats/feet_gon.m5",     "formats/site_rec500.rec",  "formats/site_r5.r5"};
  for (const char* fixture : fixtures) {
    SCOPED_TRACE(fixture);
    const std::string bytes = Fixture(fixture);
    const auto detected = DetectFormat(bytes);
    ASSERT_TRUE(detected);
    const JobRead read = detected->format->read(bytes, {});
    ASSERT_TRUE(read.job) << LineFailureText(read.error, Lang::English);
    const std::vector<SourceLine> lines = SplitSourceLines(bytes);
    int previous = 0;
    for (const survey::JobRecord& record : read.job->job.records) {
      SCOPED_TRACE(record.name);
      ASSERT_GT(record.line, 0);
      EXPECT_GE(record.line, previous);
      previous = record.line;
      const auto line = std::find_if(lines.begin(), lines.end(),
                                     [&](const SourceLine& source) { return source.number == record.line; });
      ASSERT_NE(line, lines.end());
      EXPECT_NE(line->text.find(record.name), std::string_view::npos) << line->text;
    }
  }
}

// Our own measurement text names table rows, which are its lines: no file line besides.
TEST(FileLines, TheTablesOwnJobHasRowsOnly) {
  const survey::Job job = survey::JobFromMeasureText(Fixture("mixed_job.txt"));
  ASSERT_FALSE(job.records.empty());
  for (const survey::JobRecord& record : job.records) {
    EXPECT_EQ(record.line, 0);
    EXPECT_GT(record.row, 0);
  }
  EXPECT_TRUE(job.units.lengthStated);
  EXPECT_TRUE(job.units.angleStated);
}

// usfeet_warnings.rw5 (our own, after Carlson's RW5 record description): a set-up in US survey
// feet that does not say so, a negative slope distance on line 9 and a check of K2 on line 10 that
// lands 0.100 ft long and 36" to the left at 500 ft, 0.133 ft from K2.
TEST(FileLines, WarningsAboutAFileNameItsLineAndQuoteItsUnit) {
  const std::string bytes = Fixture("formats/usfeet_warnings.rw5");
  const InstrumentFormat* rw5 = FindFormat("rw5");
  ASSERT_NE(rw5, nullptr);
  const JobRead read = rw5->read(bytes, {LengthUnit::UsFeet, std::nullopt});
  ASSERT_TRUE(read.job);
  EXPECT_FALSE(read.job->job.units.lengthStated);
  EXPECT_EQ(read.job->job.units.length, LengthUnit::UsFeet);

  const auto texts = [](const survey::Reduction& reduction) {
    std::vector<std::string> all;
    for (const survey::Warning& warning : reduction.warnings)
      all.push_back(survey::WarningWithPlace(warning, Lang::English));
    return all;
  };
  const survey::Reduction fromFile = survey::Reduce(read.job->job, {}, {});
  EXPECT_EQ(texts(fromFile),
            (std::vector<std::string>{
                "line 9: 1: a slope distance of -12.0000 is impossible",
                "line 10: K2: check lands 0.133 usft and -36.0\" from its known coordinates, beyond the tolerance of "
                "0.066 usft"}));

  // The same job made into table rows is the table's own: rows, and the table's metres.
  Table table;
  FillMeasureTable(table, *read.job, Lang::English);
  const survey::Reduction fromTable = survey::Reduce(table, {}, {});
  EXPECT_EQ(texts(fromTable),
            (std::vector<std::string>{
                "row 11: 1: a slope distance of -3.6576 is impossible",
                "row 13: K2: check lands 0.040 m and -36.0\" from its known coordinates, beyond the tolerance of "
                "0.020 m"}));
}

// A unit the file does not state is said to be assumed, the angle's as the length's.
TEST(FileLines, UnitsTextSaysWhichUnitWasAssumed) {
  InstrumentJob job;
  job.units = {TextId::UnitUsFeet, TextId::UnitGon};
  job.lengthStated = true;
  job.angleStated = false;
  EXPECT_EQ(job.UnitsText(Lang::English),
            "US survey feet, gon (not stated in the file); the table holds metres and D.MMSS");
  EXPECT_EQ(AngleUnitNamed("gon"), AngleUnit::Gon);
  EXPECT_EQ(AngleUnitNamed("dms"), AngleUnit::Dms);
  EXPECT_EQ(AngleUnitNamed("deg"), AngleUnit::Degrees);
  EXPECT_EQ(AngleUnitNamed("mil"), std::nullopt);
  EXPECT_EQ(AngleUnitNamed("GON"), std::nullopt);
}

}  // namespace
}  // namespace quorvane::formats
