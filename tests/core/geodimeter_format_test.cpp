#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "formats/format_registry.h"
#include "instrument_fixtures.h"
#include "survey/reduce.h"

// Fixtures formats/site.job, formats/feet_gon.job and formats/points.are are our own, written from
// the public descriptions of Geodimeter label=value files: the label lists in 3D-System's "3D
// Geodimeter observations" help page (2 station, 3 instrument height, 4 code, 5 point, 6 target
// height, 7/17/24 horizontal and 8/18/25 vertical angles, 9 slope distance, 21 bearing, 37-39
// north, east, elevation, 62 reference point; a record is a block started by 2, 62 or 5) and in
// GeoEasy's reference guide and SurveyingCalculation user's guide (Geodimeter JOB/ARE: 11
// horizontal distance, 21 horizontal reference angle, 23 units, 62 reference object).
// site.job is the hand-worked set-up of the other readers' fixtures: S1 at N 1000, E 2000, Z 100,
// instrument height 1.5, reference object B1 at bearing 45 read at 10, so every reading turns by 35.
// feet_gon.job: S2 at N 2000 ft, E 1000 ft, Z 100 ft, instrument height 5 ft; reference object K due
// north by its coordinates (no bearing) read at 50 gon, so every reading turns by -50 gon.
// dms_no_units.job: the same label lists, without a unit code, angles in D.MMSS. S1 as in site.job
// with its instrument height 1.650 recorded after the reference object B1 (azimuth 45 by the
// coordinates) read at 10 deg 30', so readings turn by 34 deg 30'; P1 read 55 deg 30' is due east,
// 50 m level, rod 1.650: N 1000, E 2050, Z 100. P2 has no elevation. BM1 has only its elevation
// 101.250; the set-up on BM1 (instrument 1.500) gives its north and east only, so it stands at
// N 1000, E 2100, Z 101.250; S1 lies at azimuth 270, read at 0; P3 read 90 is due north, 10 m level,
// rod 1.500: N 1010, E 2100, Z 101.250.

namespace quorvane::formats {
namespace {

using namespace test;

JobRead ReadGeodimeter(std::string_view bytes) { return FindFormat("geodimeter")->read(bytes); }

TEST(GeodimeterReader, RowsCarryOrientedAnglesAndMetres) {
  const ReadCase cases[] = {
      // Unit code 3111: D.MMSS and metres. The reference object's target height holds for P1; the
      // note label 0 and the job's header labels are not data.
      {"formats/site.job",
       "geodimeter",
       {{"STA", "S1", "1.5000", "CTRL"},
        {"NEZ", "1000.0000", "2000.0000", "100.0000"},
        {"SS", "B1", "", ""},
        {"NEZ", "1100.0000", "2100.0000", "100.0000"},
        {"SD", "B1", "1.5000", ""},
        {"HVD", "45.0000", "90.0000", "141.4214"},
        {"SD", "P1", "1.5000", "Caf\xe9"},
        {"HVD", "90.0000", "90.0000", "50.0000"},
        {"SD", "P2", "2.0000", "WALL"},
        {"HVD", "180.0000", "85.0000", "100.0000"},
        {"SC", "P3", "", "PT"},
        {"NEZ", "1050.2500", "2100.5000", "99.0000"}},
       {TextId::UnitMetres, TextId::UnitDms},
       1,
       3,
       2},
      // Unit code 1211: gon and feet (0.3048 m exactly); four decimals of gon resolve tenths of a
      // second, 250.00005 gon turns to 180 deg 00' 00.2". Q2 gives a horizontal distance only.
      {"formats/feet_gon.job",
       "geodimeter",
       {{"STA", "S2", "1.5240", ""},
        {"NEZ", "609.6000", "304.8000", "30.4800"},
        {"SS", "K", "", ""},
        {"NEZ", "640.0800", "304.8000", "30.4800"},
        {"SA", "K", "", ""},
        {"HV", "0.00000", "90.00000", ""},
        {"SD", "Q1", "1.5240",
         "Stra\xdf"
         "e"},
        {"HVD", "90.00000", "90.00000", "30.4800"},
        {"SD", "Q2", "1.5240", ""},
        {"HVD", "180.00002", "90.00000", "15.2400"}},
       {TextId::UnitFeet, TextId::UnitGon},
       1,
       3,
       1},
      // An area file: coordinates only, no unit code (metres, and gon as no angle says otherwise). C2
      // has no elevation, so no height.
      {"formats/points.are",
       "geodimeter",
       {{"SC", "C1", "", "M\xfchle"},
        {"NEZ", "1050.2500", "2100.5000", "99.0000"},
        {"SC", "C2", "", ""},
        {"NEZ", "990.0000", "1975.0000", ""}},
       {TextId::UnitMetres, TextId::UnitGon},
       0,
       0,
       2},
      // No unit code and every angle a valid D.MMSS: read in D.MMSS. The height-only BM1 is no row
      // of its own; the set-up on it takes its height.
      {"formats/dms_no_units.job",
       "geodimeter",
       {{"STA", "S1", "1.6500", "CTRL"},
        {"NEZ", "1000.0000", "2000.0000", "100.0000"},
        {"SS", "B1", "", ""},
        {"NEZ", "1100.0000", "2100.0000", "100.0000"},
        {"SD", "B1", "1.6500", ""},
        {"HVD", "45.0000", "90.0000", "141.4214"},
        {"SD", "P1", "1.6500", ""},
        {"HVD", "90.0000", "90.0000", "50.0000"},
        {"SC", "P2", "", "FENCE"},
        {"NEZ", "1050.0000", "2050.0000", ""},
        {"STA", "BM1", "1.5000", ""},
        {"NEZ", "1000.0000", "2100.0000", "101.2500"},
        {"SS", "S1", "", ""},
        {"NEZ", "1000.0000", "2000.0000", "100.0000"},
        {"SA", "S1", "1.5000", ""},
        {"HV", "270.0000", "90.0000", ""},
        {"SD", "P3", "1.5000", ""},
        {"HVD", "0.0000", "90.0000", "10.0000"}},
       {TextId::UnitMetres, TextId::UnitDms},
       2,
       4,
       3},
  };
  for (const ReadCase& c : cases) ExpectRead(c);
}

// Which orientation a reading gets: the bearing and the circle reading on the reference object of
// its own set-up, and none when the set-up gives no reading on one (the circle was set to the
// bearing).
TEST(GeodimeterReader, TurnsReadingsByTheirOwnSetup) {
  const struct {
    const char* bytes;
    const char* horizontal;
  } cases[] = {
      {"23=3111\n2=S1\n21=45\n5=P\n7=90\n", "90.0000"},
      {"23=3111\n2=S1\n21=45\n62=B\n7=10\n5=P\n7=55\n", "90.0000"},
      {"23=3111\n2=S1\n21=45\n62=B\n7=10\n2=S2\n5=P\n7=55\n", "55.0000"},
      {"23=3111\n2=S1\n37=0\n38=0\n62=B\n37=0\n38=10\n7=30\n5=P\n7=120\n", "180.0000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const JobRead read = ReadGeodimeter(c.bytes);
    ASSERT_TRUE(read.job);
    const std::vector<JobRow> rows = read.job->Rows();
    const auto shot = std::find_if(rows.begin(), rows.end(), [](const JobRow& row) { return row[1] == "P"; });
    ASSERT_NE(shot, rows.end());
    EXPECT_EQ((shot + 1)->at(1), c.horizontal);
  }
}

// A file without a unit code is read in the angle unit the reader is told; told none, in D.MMSS when
// every angle is a valid D.MMSS and in gon otherwise. A unit code the file gives holds whatever the
// reader is told. Either way the job says whether the file stated it.
TEST(GeodimeterReader, ChoosesTheAngleUnitOfAFileThatStatesNone) {
  const struct {
    const char* bytes;
    std::optional<AngleUnit> told;
    TextId unit;
    bool stated;
    const char* horizontal;  // P's reading in the rows
  } cases[] = {
      {"2=S1\n5=P\n7=55.3000\n", std::nullopt, TextId::UnitDms, false, "55.3000"},
      // 70 minutes: not D.MMSS, so gon; 55.7 gon is 50 deg 07' 48".
      {"2=S1\n5=P\n7=55.3000\n5=Q\n7=55.7000\n", std::nullopt, TextId::UnitGon, false, "49.46120"},
      {"2=S1\n5=P\n7=55.3000\n", AngleUnit::Gon, TextId::UnitGon, false, "49.46120"},
      {"2=S1\n5=P\n7=55.7000\n", AngleUnit::Degrees, TextId::UnitDegrees, false, "55.42000"},
      {"23=1111\n2=S1\n5=P\n7=55.3000\n", AngleUnit::Dms, TextId::UnitGon, true, "49.46120"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    ReadOptions options;
    options.assumedAngle = c.told;
    const JobRead read = FindFormat("geodimeter")->read(c.bytes, options);
    ASSERT_TRUE(read.job) << LineFailureText(read.error, Lang::English);
    EXPECT_EQ(read.job->units.back(), c.unit);
    EXPECT_EQ(read.job->angleStated, c.stated);
    const std::vector<JobRow> rows = read.job->Rows();
    const auto shot = std::find_if(rows.begin(), rows.end(), [](const JobRow& row) { return row[1] == "P"; });
    ASSERT_NE(shot, rows.end());
    EXPECT_EQ((shot + 1)->at(1), c.horizontal);
  }
}

// The instrument height belongs to its set-up wherever the file records it: in the station's block,
// just before the station label (also after the last point of the set-up before), or after the
// reference object. The shot to P (10 m level due north, no rod) then places the set-up on P at
// Z 100 + 1.65.
TEST(GeodimeterReader, ReadsTheInstrumentHeightWhereverTheSetupRecordsIt) {
  const std::string shot = "5=P\n7=0\n8=90\n9=10\n2=P\n";
  const std::string cases[] = {
      "23=3111\n2=S1\n3=1.650\n37=0\n38=0\n39=100\n" + shot,
      "23=3111\n3=1.650\n2=S1\n37=0\n38=0\n39=100\n" + shot,
      "23=3111\n2=S0\n37=50\n38=50\n5=X\n7=0\n8=90\n9=5\n3=1.650\n2=S1\n37=0\n38=0\n39=100\n" + shot,
      "23=3111\n2=S1\n37=0\n38=0\n39=100\n62=B\n37=20\n38=0\n3=1.650\n7=0\n" + shot,
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes);
    const JobRead read = ReadGeodimeter(bytes);
    ASSERT_TRUE(read.job) << LineFailureText(read.error, Lang::English);
    const std::vector<JobRow> rows = read.job->Rows();
    const auto station = std::find(rows.begin(), rows.end(), JobRow{"STA", "S1", "1.6500", ""});
    EXPECT_NE(station, rows.end());
    const auto onP = std::find(rows.begin(), rows.end(), JobRow{"STA", "P", "", ""});
    ASSERT_NE(onP, rows.end());
    EXPECT_EQ(*(onP + 1), (JobRow{"NEZ", "10.0000", "0.0000", "101.6500"}));
  }
}

// A point without an elevation has no height, and neither have the points placed from a set-up on
// it; a point given only its elevation is a known height for the records of that name that follow.
TEST(GeodimeterReader, KeepsHeightsAsTheFileGivesThem) {
  const struct {
    const char* bytes;
    std::vector<JobRow> rows;
  } cases[] = {
      {"5=C\n37=1\n38=2\n", {{"SC", "C", "", ""}, {"NEZ", "1.0000", "2.0000", ""}}},
      {"5=C\n39=5\n5=C\n37=1\n38=2\n", {{"SC", "C", "", ""}, {"NEZ", "1.0000", "2.0000", "5.0000"}}},
      {"5=C\n39=5\n2=C\n37=1\n38=2\n", {{"STA", "C", "", ""}, {"NEZ", "1.0000", "2.0000", "5.0000"}}},
      {"23=3111\n2=S1\n37=0\n38=0\n5=P\n7=0\n8=90\n9=10\n2=P\n",
       {{"STA", "S1", "", ""},
        {"NEZ", "0.0000", "0.0000", ""},
        {"SD", "P", "", ""},
        {"HVD", "0.0000", "90.0000", "10.0000"},
        {"STA", "P", "", ""},
        {"NEZ", "10.0000", "0.0000", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const JobRead read = ReadGeodimeter(c.bytes);
    ASSERT_TRUE(read.job) << LineFailureText(read.error, Lang::English);
    EXPECT_EQ(read.job->Rows(), c.rows);
    EXPECT_TRUE(read.job->skipped.empty());
  }
}

// Damaged files: a record whose values cannot be read, a line that is not "label=value" and a point
// cut short are left out and listed with what was expected, and the rest is read. A file with nothing
// else, or a unit code that cannot be read, is refused.
TEST(GeodimeterReader, NamesTheLinesOfADamagedFile) {
  const DamagedCase cases[] = {
      {"geodimeter", "2=S1\n3=1.5x\n", "line 2: expected a number in 3="},
      {"geodimeter", "2=S1\n5=P1\n7=1O.0\n", "", {"line 3: expected an angle in 7="}, 2},
      {"geodimeter", "23=3111\n5=P1\n7=10.6000\n", "line 3: expected an angle in 7="},
      {"geodimeter", "2=S1\n62=B1\n37=1100\n38=21OO\n", "", {"line 4: expected a number in 38="}, 2},
      {"geodimeter", "23=9111\n5=P1\n7=10\n", "line 1: expected the fields of a 23= record"},
      {"geodimeter", "50=JOB\n51=17.12.26\n", "no stations, observations or coordinates"},
      {"geodimeter", "", "no stations, observations or coordinates"},
      {"geodimeter",
       "garbage line\n5=P1\n7=10\n8=90\n9=5\n5=P2\n4=CUT",
       "",
       {"line 1: record garbage is not read", "line 6: expected the fields of a 5= record"},
       2},
  };
  for (const DamagedCase& c : cases) ExpectDamaged(c);
  EXPECT_EQ(LineFailureText(ReadGeodimeter("2=S1\n3=1.5x\n").error, Lang::Chinese), "第 2 行：3= 应为数字");
}

// Coordinates computed from the rows equal those worked by hand.
TEST(GeodimeterReader, RowsReduceToTheHandWorkedCoordinates) {
  const CoordinateCase cases[] = {
      // P1 read 55 -> azimuth 90, 50 m level; P2 read 145 -> azimuth 180, 100 m at zenith 85, rod 2.0:
      // N 1000 - 100 sin 85, Z 100 + 1.5 + 100 cos 85 - 2.0.
      {"formats/site.job", {{"P1", 1000.0, 2050.0, 100.0}, {"P2", 900.3805, 2000.0, 108.2156}}},
      // Q1 read 150 gon -> azimuth 90 deg, 100 ft level, instrument and rod 5 ft: E 1100 ft, Z 100 ft.
      // Q2 read 250 gon -> due south, 50 ft level (0.2" east of south: 0.015 mm).
      {"formats/feet_gon.job", {{"Q1", 609.6, 335.28, 30.48}, {"Q2", 594.36, 304.8, 30.48}}},
      {"formats/dms_no_units.job", {{"P1", 1000.0, 2050.0, 100.0}, {"P3", 1010.0, 2100.0, 101.25}}, 2},
  };
  for (const CoordinateCase& c : cases) ExpectCoordinates(c);
}

TEST(GeodimeterReader, SaysWhyItIsThisFormat) {
  ExpectReason({"formats/feet_gon.job", "geodimeter", "22 of 22 lines are its records (2=, 5=, 7=, 8=, 9=, 37=, 38=)"});
}

}  // namespace
}  // namespace quorvane::formats
