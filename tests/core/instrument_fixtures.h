#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "formats/format_registry.h"
#include "model/table.h"
#include "survey/reduce.h"

// What every reader of another instrument's files is held to: the rows, units and counts a fixture
// reads into, and the coordinates those rows reduce to.
namespace quorvane::formats::test {

inline std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(QUORVANE_TEST_DATA) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ReadCase {
  const char* fixture;
  std::string_view format;
  std::vector<JobRow> rows;
  std::vector<TextId> units;
  int setups, observations, coordinates;
};

// The fixture read by its format gives exactly these rows and nothing skipped.
inline void ExpectRead(const ReadCase& c) {
  SCOPED_TRACE(c.fixture);
  const InstrumentFormat* format = FindFormat(c.format);
  ASSERT_NE(format, nullptr);
  const JobRead read = format->read(Fixture(c.fixture));
  ASSERT_TRUE(read.job.has_value()) << LineFailureText(read.error, Lang::English);
  EXPECT_EQ(read.job->Rows(), c.rows);
  EXPECT_EQ(read.job->units, c.units);
  EXPECT_EQ(read.job->setups, c.setups);
  EXPECT_EQ(read.job->observations, c.observations);
  EXPECT_EQ(read.job->coordinates, c.coordinates);
  EXPECT_TRUE(read.job->skipped.empty());
}

struct Expected {
  const char* name;
  double n, e, z;
};

struct CoordinateCase {
  const char* fixture;
  std::vector<Expected> points;
  int setups = -1;  // how many set-ups the job has, when checked
};

// The fixture, found by its content and reduced with nothing else known, puts these points where
// they were worked by hand; the orientation the file states is already in its horizontal angles.
inline void ExpectCoordinates(const CoordinateCase& c) {
  SCOPED_TRACE(c.fixture);
  const std::string bytes = Fixture(c.fixture);
  const auto detected = DetectFormat(bytes);
  ASSERT_TRUE(detected);
  const JobRead read = detected->format->read(bytes);
  ASSERT_TRUE(read.job);
  Table table;
  FillMeasureTable(table, *read.job, Lang::English);
  const survey::Reduction reduction = survey::Reduce(table, {}, {});
  for (const Expected& point : c.points) {
    SCOPED_TRACE(point.name);
    const auto found = std::find_if(reduction.points.begin(), reduction.points.end(),
                                    [&](const survey::ReducedPoint& p) { return p.name == point.name; });
    ASSERT_NE(found, reduction.points.end());
    EXPECT_NEAR(found->n, point.n, 0.00005);
    EXPECT_NEAR(found->e, point.e, 0.00005);
    EXPECT_NEAR(found->z, point.z, 0.00005);
  }
  if (c.setups >= 0) {
    EXPECT_EQ(reduction.setups.size(), static_cast<std::size_t>(c.setups));
  }
  for (const survey::Setup& setup : reduction.setups) {
    EXPECT_NEAR(setup.orientationDegrees, 0.0, 1.0 / 3600) << setup.name;
  }
}

// The lines a job left out, in words.
inline std::vector<std::string> SkippedTexts(const InstrumentJob& job, Lang lang = Lang::English) {
  std::vector<std::string> texts;
  for (const Failure& skipped : job.skipped) texts.push_back(LineFailureText(skipped, lang));
  return texts;
}

// A damaged file: refused with `refused`, or (that empty) read with these lines listed as skipped
// and `rows` table rows from the rest.
struct DamagedCase {
  std::string_view format;
  std::string bytes;
  std::string refused;
  std::vector<std::string> skipped = {};
  std::size_t rows = 0;
};

inline void ExpectDamaged(const DamagedCase& c) {
  SCOPED_TRACE(c.bytes);
  const JobRead read = FindFormat(c.format)->read(c.bytes);
  if (!c.refused.empty()) {
    EXPECT_FALSE(read.job.has_value());
    EXPECT_EQ(LineFailureText(read.error, Lang::English), c.refused);
    return;
  }
  ASSERT_TRUE(read.job.has_value()) << LineFailureText(read.error, Lang::English);
  EXPECT_EQ(SkippedTexts(*read.job), c.skipped);
  EXPECT_EQ(read.job->Rows().size(), c.rows);
}

// What the content test says of a fixture it claims.
struct ReasonCase {
  const char* fixture;
  std::string_view format;
  const char* reason;
};

inline void ExpectReason(const ReasonCase& c) {
  SCOPED_TRACE(c.fixture);
  const auto detected = DetectFormat(Fixture(c.fixture));
  ASSERT_TRUE(detected);
  EXPECT_EQ(detected->format->id, c.format);
  EXPECT_EQ(detected->detection.reason.Message(Lang::English), c.reason);
}

}  // namespace quorvane::formats::test
