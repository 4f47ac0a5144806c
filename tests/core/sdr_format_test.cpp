#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/format_registry.h"
#include "formats/instrument_file.h"
#include "instrument_fixtures.h"
#include "survey/reduce.h"

// Fixtures tests/data/formats/*.sdr are our own, written from the SDR2x/SDR33 record layouts that
// Nikon's and Spectra Precision's total station manuals publish (header unit digits, the columns of
// the 02, 08 and 09 records for 4- and 16-character point ids, the zero of vertical angles in the 01
// record) and the derivation codes named in Sokkia's SDR33 documentation. They describe the set-up
// worked by hand in instrument_formats_test.cpp: S1 at N 1000, E 2000, Z 100, instrument height
// 1.5, backsight B1 at azimuth 45 read at 10; P1 read 55, zenith 90, 50 m, rod 1.5 -> N 1000,
// E 2050, Z 100; P2 read 145, zenith 85, 100 m, rod 2.0 -> N 900.3805, E 2000, Z 108.2156.

namespace quorvane::formats {
namespace {

using namespace test;

// An SDR33 record: point ids right-aligned in 16 columns, values left-aligned in 16.
std::string Record(std::string_view code, std::initializer_list<std::string_view> ids,
                   std::initializer_list<std::string_view> values) {
  std::string line(code);
  for (std::string_view id : ids) line += std::string(16 - std::min<std::size_t>(16, id.size()), ' ') + std::string(id);
  for (std::string_view value : values) {
    line += std::string(value) + std::string(16 - std::min<std::size_t>(16, value.size()), ' ');
  }
  return line + "\n";
}

std::string Header(std::string_view digits) {
  return "00NMSDR33 V04-04.02     17-Dec-26 10:00 " + std::string(digits) + "\n";
}

JobRead ReadSdr(const std::string& bytes) { return FindFormat("sdr")->read(bytes); }

TEST(SdrFormat, RowsCarryOrientedAnglesAndMetres) {
  const ReadCase cases[] = {
      // SDR33, decimal degrees, metres, LF. The 07 record turns every circle reading by 45 - 10 = 35; the
      // face-two shot (325, zenith 275) is face one 145, zenith 85; 235.5 is decimal degrees, not D.MMSS. The note
      // after P1 (a Latin-1 byte) and the time stamp after P4 are notes, not the points' codes. The second set-up
      // on P1 takes its coordinates from the shot and its backsight azimuth (270) from the coordinates of S1, as
      // the 07 record leaves it empty.
      {"formats/site.sdr",
       "sdr",
       {{"SC", "S1", "", "CTRL"},
        {"NEZ", "1000.0000", "2000.0000", "100.0000"},
        {"SC", "B1", "", "BS"},
        {"NEZ", "1100.0000", "2100.0000", "100.0000"},
        {"STA", "S1", "1.5000", "CTRL"},
        {"NEZ", "1000.0000", "2000.0000", "100.0000"},
        {"SS", "B1", "", ""},
        {"NEZ", "1100.0000", "2100.0000", "100.0000"},
        {"SD", "P1", "1.5000", ""},
        {"HVD", "90.00000", "90.00000", "50.0000"},
        {"SD", "P2", "2.0000", "WALL"},
        {"HVD", "180.00000", "85.00000", "100.0000"},
        {"SA", "P4", "2.0000", ""},
        {"HV", "270.30000", "90.00000", ""},
        {"SC", "P3", "", "PT"},
        {"NEZ", "1050.2500", "2100.5000", "99.0000"},
        {"STA", "P1", "1.6000", "NEXT"},
        {"NEZ", "1000.0000", "2050.0000", "100.0000"},
        {"SS", "S1", "", ""},
        {"NEZ", "1000.0000", "2000.0000", "100.0000"},
        {"SD", "P5", "1.5000", "NORTH"},
        {"HVD", "0.00000", "90.00000", "10.0000"}},
       {TextId::UnitMetres, TextId::UnitDegrees},
       2,
       4,
       5},
      // SDR2x: 4-character ids and 10-character values, feet, gon, coordinates easting first; framed by
      // STX, ETX and Ctrl-Z, lines ended by CR alone. Azimuth 50 gon read at 0: the shot at 50 gon lies at
      // 90 degrees. 1 ft = 0.3048 m exactly.
      {"formats/feet_gon.sdr",
       "sdr",
       {{"STA", "1", "1.5240", "STN"},
        {"NEZ", "304.8000", "609.6000", "30.4800"},
        {"SD", "3", "1.5240", ""},
        {"HVD", "90.00000", "90.00000", "30.4800"},
        {"SC", "4", "", "PT"},
        {"NEZ", "320.1162", "640.2324", "30.1752"}},
       {TextId::UnitFeet, TextId::UnitGon},
       1,
       1,
       1},
      // Mil, vertical angles from the horizon (01 record, column 51), CR LF. 800 mil is 45 degrees; the
      // face-two shot reads 5600 mil and 3111.1111 mil (175 degrees from the horizon: zenith 275).
      {"formats/mil_horizon.sdr",
       "sdr",
       {{"STA", "S1", "1.5000", ""},
        {"NEZ", "1000.0000", "2000.0000", "100.0000"},
        {"SD", "P1", "1.5000", ""},
        {"HVD", "90.00000", "90.00000", "50.0000"},
        {"SD", "P2", "2.0000", ""},
        {"HVD", "180.00000", "85.00000", "100.0000"}},
       {TextId::UnitMetres, TextId::UnitMil},
       1,
       2,
       0},
  };
  for (const ReadCase& c : cases) ExpectRead(c);
}

// The unit digits end the header, wherever a long local date puts them.
TEST(SdrFormat, ReadsTheHeadersUnitDigits) {
  const struct {
    std::string header;
    std::vector<TextId> units;  // empty: the header is refused
  } cases[] = {
      {Header("111111"), {TextId::UnitMetres, TextId::UnitDegrees}},
      {"00NMSDR33  V04-04.01    21-febr.-04 13:38 121121\n", {TextId::UnitFeet, TextId::UnitDegrees}},
      {Header("211111"), {TextId::UnitMetres, TextId::UnitGon}},
      {Header("421111"), {TextId::UnitFeet, TextId::UnitMil}},
      {Header("311111"), {}},
      {Header("131111"), {}},
      {Header("111131"), {}},
      {"00NMSDR33 V04-04.02\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    const JobRead read = ReadSdr(c.header + Record("08KI", {"1"}, {"1.0", "2.0", "3.0"}));
    if (c.units.empty()) {
      ASSERT_FALSE(read.job.has_value());
      EXPECT_EQ(LineFailureText(read.error, Lang::English), "line 1: expected the fields of a 00NM record");
    } else {
      ASSERT_TRUE(read.job.has_value()) << LineFailureText(read.error, Lang::English);
      EXPECT_EQ(read.job->units, c.units);
    }
  }
}

// Damaged files: a record whose values cannot be read is listed with its line and what was expected
// there, as records of other kinds are, and the rest is read; a file with nothing else, or a header
// without its unit digits, is refused. A scale factor (06) is the job's, for the reduction, not a
// skipped line.
TEST(SdrFormat, NamesTheLinesOfADamagedFile) {
  const std::string head = Header("111111") + Record("02KI", {"S1"}, {"1000", "2000", "100", "1.5"});
  const DamagedCase cases[] = {
      {"sdr",
       head + Record("09F1", {"S1", "P1"}, {"50.0x", "90.0", "55.0"}),
       "",
       {"line 3: expected a number in 09F1"},
       2},
      {"sdr",
       head + Record("09F1", {"S1", "P1"}, {"50.0", "9O.0", "55.0"}),
       "",
       {"line 3: expected an angle in 09F1"},
       2},
      // Cut off after the vertical angle: no horizontal angle.
      {"sdr",
       head + Record("09F1", {"S1", "P1"}, {"50.0", "90.0"}),
       "",
       {"line 3: expected the fields of a 09F1 record"},
       2},
      {"sdr",
       head + Record("09F1", {"S1", ""}, {"50.0", "90.0", "55.0"}),
       "",
       {"line 3: expected the fields of a 09F1 record"},
       2},
      {"sdr", head + Record("08KI", {"P3"}, {"1050.25"}), "", {"line 3: expected the fields of a 08KI record"}, 2},
      {"sdr", head + Record("07TP", {"S1", "B1"}, {"45.0", "-"}), "", {"line 3: expected an angle in 07TP"}, 2},
      {"sdr", head + "03NM1.5m\n", "", {"line 3: expected a number in 03NM"}, 2},
      {"sdr", Header("111111") + Record("02KI", {"S1"}, {"1000", "2000", "100", "1,5"}),
       "line 2: expected a number in 02KI"},
      {"sdr", Header("111111") + "10NMJOB             121111\n", "no stations, observations or coordinates"},
      {"sdr", "", "no stations, observations or coordinates"},
      {"sdr",
       Header("111111") + "06NM1.00000000\n" + "11KI  reduced observation\n" + "garbage\n" + "06NM0.99960000\n" +
           Record("08KI", {"P3"}, {"1050.25", "2100.5", "99"}),
       "",
       {"line 3: record 11KI is not read", "line 4: record garb is not read"},
       2},
  };
  for (const DamagedCase& c : cases) ExpectDamaged(c);
}

// The 07 record states the set-up's orientation; a 09 reading of its backsight point is a backsight
// reading, a reading of any other point is not.
TEST(SdrFormat, DeclaresTheBacksightOfThe07Record) {
  const JobRead read = ReadSdr(Header("111111") + Record("02KI", {"S1"}, {"1000", "2000", "100", "1.5"}) +
                               Record("07TP", {"S1", "B1"}, {"45.0", "10.0"}) +
                               Record("09F1", {"S1", "B1"}, {"141.4214", "90.0", "10.0"}) +
                               Record("09F1", {"S1", "P1"}, {"50.0", "90.0", "55.0"}));
  ASSERT_TRUE(read.job.has_value());
  const std::vector<survey::JobRecord>& records = read.job->job.records;
  ASSERT_EQ(records.size(), 3u);
  EXPECT_TRUE(records[0].orientationStated);
  EXPECT_TRUE(records[1].backsight);
  EXPECT_FALSE(records[2].backsight);
}

// A note (13) says something about the job, never what a point is: whatever record it follows, and
// whether that record has a description or not, no point takes the note as its code.
TEST(SdrFormat, NotesNeverBecomeCodes) {
  const JobRead read = ReadSdr(Header("111111") + Record("08KI", {"B1"}, {"1100", "2100", "100"}) + "13NMfound nail\n" +
                               Record("02KI", {"S1"}, {"1000", "2000", "100", "1.5"}) + "13NMwindy\n" +
                               Record("09F1", {"S1", "P1"}, {"50.0", "90.0", "55.0"}) + "13F1FENCE\n" +
                               Record("09F1", {"S1", "P2"}, {"50.0", "90.0", "65.0", "WALL"}) + "13NMCORNER\n");
  ASSERT_TRUE(read.job.has_value()) << LineFailureText(read.error, Lang::English);
  std::vector<std::string> codes;
  for (const survey::JobRecord& record : read.job->job.records) codes.push_back(record.code);
  EXPECT_EQ(codes, (std::vector<std::string>{"", "", "", "WALL"}));
  EXPECT_TRUE(read.job->skipped.empty());
}

// Coordinates computed from the rows equal the hand-worked ones: the orientation the file states is
// already in the horizontal angles.
TEST(SdrFormat, CoordinatesEqualTheHandWorkedValues) {
  const CoordinateCase cases[] = {
      // P5 from the set-up on P1 (instrument 1.6, rod 1.5): due north, 10 m level.
      {"formats/site.sdr",
       {{"P1", 1000.0, 2050.0, 100.0}, {"P2", 900.3805, 2000.0, 108.2156}, {"P5", 1010.0, 2050.0, 100.1}}},
      {"formats/mil_horizon.sdr", {{"P1", 1000.0, 2050.0, 100.0}, {"P2", 900.3805, 2000.0, 108.2156}}},
  };
  for (const CoordinateCase& c : cases) ExpectCoordinates(c);
}

TEST(SdrFormat, SaysWhy) {
  ExpectReason({"formats/site.sdr", "sdr", "19 of 19 lines are its records (00, 02, 03, 07, 08, 09)"});
}

// formats/sdr33_other_maker.sdr (ours, after the SDR2x/SDR33 record layouts in Nikon's and Sharp's
// total station manuals): SDR33 as other makers' collectors write it. A first line of only STX; the
// header's date and time fill their 16 columns ("27-Sep-18 14:20:"), so the unit digits 113121
// (degrees, metres, ..., ENZ) follow at column 41 without a blank; a line "000"; ids that fill all 16
// columns; a 09F1 reading without a distance; 13F1 notes (not codes). The set-up is the hand-worked one.
TEST(SdrFormat, ReadsOtherMakersSdr33) {
  const JobRead read = ReadSdr(Fixture("formats/sdr33_other_maker.sdr"));
  ASSERT_TRUE(read.job.has_value()) << LineFailureText(read.error, Lang::English);
  EXPECT_EQ(read.job->Rows(), (std::vector<JobRow>{{"SC", "0000000000001002", "", "BS"},
                                                   {"NEZ", "1100.0000", "2100.0000", "100.0000"},
                                                   {"STA", "0000000000001001", "1.5000", "CTRL"},
                                                   {"NEZ", "1000.0000", "2000.0000", "100.0000"},
                                                   {"SS", "0000000000001002", "", ""},
                                                   {"NEZ", "1100.0000", "2100.0000", "100.0000"},
                                                   {"SA", "0000000000001003", "1.5000", ""},
                                                   {"HV", "90.00000", "90.00000", ""},
                                                   {"SD", "0000000000001004", "2.0000", "WALL"},
                                                   {"HVD", "180.00000", "85.00000", "100.0000"}}));
  EXPECT_EQ(read.job->units, (std::vector<TextId>{TextId::UnitMetres, TextId::UnitDegrees}));
  EXPECT_EQ(SkippedTexts(*read.job), (std::vector<std::string>{"line 3: record 000 is not read"}));
}

// formats/sdr33_points.sdr (ours, same source): 08KI records alone, a coordinate list as collectors
// send one; without a header it is read in metres and degrees, northing first.
TEST(SdrFormat, ReadsACoordinateListOf08Records) {
  const std::string path = std::string(QUORVANE_TEST_DATA) + "/formats/sdr33_points.sdr";
  const InstrumentFileLoad load = ReadInstrumentFile(path, "auto", Lang::English);
  ASSERT_FALSE(load.error) << *load.error;
  ASSERT_NE(load.format, nullptr);
  EXPECT_EQ(load.format->id, "sdr");
  EXPECT_EQ(load.job.coordinates, 3);
  EXPECT_EQ(load.job.Rows()[4], (JobRow{"SC", "0000000000002003", "", "PT"}));
  EXPECT_EQ(load.job.Rows()[5], (JobRow{"NEZ", "1050.2500", "2100.5000", "99.0000"}));
}

}  // namespace
}  // namespace quorvane::formats
