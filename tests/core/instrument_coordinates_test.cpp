#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "formats/format_registry.h"
#include "instrument_fixtures.h"
#include "survey/reduce.h"

// Coordinates computed from the rows each reader makes equal the coordinates worked by hand from the
// same set-up (the fixtures and their sources are described in instrument_formats_test.cpp): station
// S1 at N 1000, E 2000, Z 100, instrument height 1.5, oriented on B1 at azimuth 45 read at 10.
//   P1: read 55, zenith 90, 50 m, rod 1.5      -> azimuth 90:  N 1000,     E 2050, Z 100
//   P2: read 145, zenith 85, 100 m, rod 2.0    -> azimuth 180: N 1000 - 100 sin 85 = 900.3805,
//                                                 E 2000, Z 100 + 1.5 + 100 cos 85 - 2.0 = 108.2156

namespace quorvane::formats {
namespace {

using namespace test;

TEST(InstrumentCoordinates, EqualTheHandWorkedValues) {
  const CoordinateCase cases[] = {
      {"formats/site.rw5",
       {{"1", 1000.0, 2050.0, 100.0},
        {"2", 900.3805, 2000.0, 108.2156},
        // The traverse point 3 (azimuth 270, 25 m level, rod 2.0), then from it with its backsight
        // on S1 by coordinates: a face-two shot due south, 10 m, instrument 1.6, rod 1.5.
        {"3", 1000.0, 1975.0, 99.5},
        {"4", 990.0, 1975.0, 99.6}}},
      {"formats/site.raw",
       {{"1", 1000.0, 2050.0, 100.0}, {"2", 900.3805, 2000.0, 108.2156}, {"5", 1000.0, 1980.0, 100.0}}},
      // HD 30, VD 40 due south: N 970, Z 100 + 1.5 + 40 - 2.0.
      {"formats/site.gt7", {{"P1", 1000.0, 2050.0, 100.0}, {"P2", 970.0, 2000.0, 139.5}}},
      // Azimuths from south (AD1): 1 due west, 2 due south, then from 1 on S1 by coordinates, 3 due south.
      {"formats/south_azimuth.rw5",
       {{"1", 1000.0, 1950.0, 100.0}, {"2", 900.0, 2000.0, 100.0}, {"3", 990.0, 1950.0, 100.0}},
       2},
      // Leica's readings are already oriented: P2 due south, 100 m at zenith 85.
      {"formats/station_gon.gsi", {{"P1", 1000.0, 2050.0, 100.0}, {"P2", 900.3805, 2000.0, 108.2156}}},
      // The same shots with an instrument height of 1.324 the measurement blocks give:
      // P2 at Z 100 + 1.324 + 100 cos 85 - 2.0.
      {"formats/height_in_measurements.gsi", {{"P1", 1000.0, 2050.0, 100.0}, {"P2", 900.3805, 2000.0, 108.0396}}},
      // Set up by the measurements' own words: then on P1 (instrument height 1.5), P3 25 m due west.
      {"formats/setup_in_measurements.gsi",
       {{"P1", 1000.0, 2050.0, 100.0}, {"P2", 900.3805, 2000.0, 108.0396}, {"P3", 1000.0, 2025.0, 100.0}},
       2},
      {"formats/coordinate_blocks.gsi",
       {{"K1", 1100.0, 2100.0, 100.0}, {"K2", 1100.0, 1900.0, 101.0}, {"P1", 1000.0, 2050.0, 100.0}},
       1},
      // The station where the MC record before its ST places it (N 100, E 200, Z 10, instrument
      // height 1.4): 3 read at azimuth 0, 4 at 90, both level.
      {"formats/mc_station.raw", {{"3", 150.0, 200.0, 10.0}, {"4", 100.0, 230.0, 10.2}}, 1},
  };
  for (const CoordinateCase& c : cases) ExpectCoordinates(c);
}

// A file's gon readings resolve 0.324"; the table holds them to 0.1" as D.MMSS. 100.0002 gon is
// 90 deg 00' 00.648", written as 90.00006: 0.048" off, half a millimetre at 2 km. Worked by hand:
// N = 1000 - 2000 sin(0.648") = 999.99372, E = 4000, Z = 100 + 1.5 - 1.5.
TEST(InstrumentCoordinates, TheJobKeepsTheFilesValuesTheTableRoundsThem) {
  const std::string raw =
      "CO,Angle Units: Gons\n"
      "UP,K1,,1000.000,2000.000,100.000,\n"
      "ST,K1,,,,1.500,0.0000,0.0000\n"
      "SS,K2,1.500,2000.000,100.0002,100.0000,,\n";
  const JobRead read = FindFormat("nikon")->read(raw);
  ASSERT_TRUE(read.job);
  Table table;
  FillMeasureTable(table, *read.job, Lang::English);
  ASSERT_EQ(table.Cell(2, 6), "90.00006");
  const survey::Reduction fromFile = survey::Reduce(read.job->job, {}, {});
  ASSERT_EQ(fromFile.points.back().name, "K2");
  EXPECT_NEAR(fromFile.points.back().e, 4000.0, 0.00005);
  EXPECT_NEAR(fromFile.points.back().n, 999.99372, 0.00005);
  // The table's rounded text gives 999.99418.
  EXPECT_NEAR(survey::Reduce(table, {}, {}).points.back().n, 999.99418, 0.00005);
  // An edited angle is the user's: read from the cell.
  table.SetCell(2, 6, "90.00010");
  EXPECT_NEAR(survey::Reduce(table, {}, {}).points.back().n, 999.99030, 0.00005);
}

}  // namespace
}  // namespace quorvane::formats
