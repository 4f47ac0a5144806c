#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/format_registry.h"
#include "formats/instrument_job.h"
#include "instrument_fixtures.h"
#include "model/table.h"

// Fixtures in tests/data/formats/ are our own, written from the public descriptions of each format:
//   *.gsi  Leica's GSI online description of GSI-8/GSI-16 words (word index, info, unit digit, sign,
//          value) and the GSI-8/16 examples in Autodesk Map 3D's "Leica GSI formats" help page;
//   *.gt7  our own Save's GTS-7 output, and Topcon's GTS-7 record list (Topcon Link reference manual);
//   *.rw5  Carlson SurvCE's description of RW5 records and their two-letter field codes
//          (MO's AD: azimuths from north 0 or south 1);
//   *.raw  Nikon RAW V2.00 as described in Nikon's/Trimble's DTM manuals and Total Open Station's
//          format documentation (record keys and field order only); mc_station.raw follows the
//          data example of Nikon's DTM-330/350 instruction manual (an MC record placing the station
//          before its ST, "HA Raw data: Azimuth"), and its coordinate record keys (UP, UC, MP, MC,
//          CC, RE) the Nikon raw import notes of Traverse PC's help.
// The GSI fixtures height_in_measurements, setup_in_measurements, dashes and coordinate_blocks add
// what Leica's TPS1100 user manual (chapter "Data format") says of a block: the recording mask may
// hold the set-up's words 84-88 in every measurement block, and a value not measured is dashes.
// All jobs describe the same hand-worked set-up: station S1 at N 1000, E 2000, Z 100, instrument
// height 1.5; backsight B1 at N 1100, E 2100 (azimuth 45 degrees) read on the circle at 10 degrees,
// so every circle reading turns by 35 degrees; P1 read at 55 degrees lies due east (azimuth 90), P2
// read at 145 degrees due south (azimuth 180).

namespace quorvane::formats {
namespace {

using namespace test;

std::vector<JobRow> Rows(std::initializer_list<JobRow> rows) { return rows; }

class ReaderTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReaderTest, RowsCarryOrientedAnglesAndMetres) { ExpectRead(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Formats, ReaderTest,
    ::testing::Values(
        // GSI-16, each word in its own unit: gon, D.MMSS with tenths, decimal degrees; mm, 1/10 mm,
        // 1/100 mm. Leica's horizontal readings are already oriented. A dashed distance is none; the
        // code block after P2 is P2's code; a remark word in Latin-1 stays as its bytes.
        ReadCase{"formats/station_gon.gsi",
                 "gsi",
                 Rows({{"STA", "S1", "1.5000", ""},
                       {"NEZ", "1000.0000", "2000.0000", "100.0000"},
                       {"SD", "P1", "1.5000", "Caf\xe9"},
                       {"HVD", "90.00000", "90.00000", "50.0000"},
                       {"SD", "P2", "2.0000", "WALL"},
                       {"HVD", "180.00000", "85.00000", "100.0000"},
                       {"SC", "P3", "", ""},
                       {"NEZ", "1050.2500", "2100.5000", "99.0000"},
                       {"SA", "P4", "", ""},
                       {"HV", "270.00000", "90.00000", ""},
                       {"SD", "P5", "0.0000", ""},
                       {"HVD", "45.00000", "90.00000", "25.0000"}}),
                 {TextId::UnitMetres, TextId::UnitGon},
                 1,
                 4,
                 1},
        // The station block gives no instrument height; each measurement's word 88 says 1.324.
        ReadCase{"formats/height_in_measurements.gsi",
                 "gsi",
                 Rows({{"STA", "S1", "1.3240", ""},
                       {"NEZ", "1000.0000", "2000.0000", "100.0000"},
                       {"SD", "P1", "1.3240", ""},
                       {"HVD", "90.00000", "90.00000", "50.0000"},
                       {"SD", "P2", "2.0000", ""},
                       {"HVD", "180.00000", "85.00000", "100.0000"}}),
                 {TextId::UnitMetres, TextId::UnitDms},
                 1,
                 2,
                 0},
        // GSI-8 without station blocks: the measurements' words 84-88 are their set-up's, and a
        // change of them (the instrument moved onto P1, instrument height 1.5) is the next set-up.
        ReadCase{"formats/setup_in_measurements.gsi",
                 "gsi",
                 Rows({{"STA", "", "1.3240", ""},
                       {"NEZ", "1000.0000", "2000.0000", "100.0000"},
                       {"SD", "P1", "1.3240", ""},
                       {"HVD", "90.00000", "90.00000", "50.0000"},
                       {"SD", "P2", "2.0000", ""},
                       {"HVD", "180.00000", "85.00000", "100.0000"},
                       {"STA", "", "1.5000", ""},
                       {"NEZ", "1000.0000", "2050.0000", "100.0000"},
                       {"SD", "P3", "1.5000", ""},
                       {"HVD", "270.00000", "90.00000", "25.0000"}}),
                 {TextId::UnitMetres, TextId::UnitDms},
                 2,
                 3,
                 0},
        // Blocks of coordinates without a measurement are coordinate records, also when the
        // recording mask adds the set-up's words to them (K1). A zero distance (P2) or none (P3) is
        // an angles-only observation: the coordinates the instrument wrote on it are the station's.
        ReadCase{"formats/coordinate_blocks.gsi",
                 "gsi",
                 Rows({{"SC", "K1", "", ""},
                       {"NEZ", "1100.0000", "2100.0000", "100.0000"},
                       {"SC", "K2", "", ""},
                       {"NEZ", "1100.0000", "1900.0000", "101.0000"},
                       {"STA", "S1", "1.5000", ""},
                       {"NEZ", "1000.0000", "2000.0000", "100.0000"},
                       {"SD", "P1", "1.5000", ""},
                       {"HVD", "90.00000", "90.00000", "50.0000"},
                       {"SA", "P2", "1.5000", ""},
                       {"HV", "45.00000", "90.00000", ""},
                       {"SA", "P3", "", ""},
                       {"HV", "135.00000", "90.00000", ""}}),
                 {TextId::UnitMetres, TextId::UnitDms},
                 1,
                 3,
                 2},
        // GSI-8 in feet (1/1000 and 1/10000 ft) and D.MMSS and mil, framed by STX, ETX and Ctrl-Z,
        // lines ended by CR alone. 1 ft = 0.3048 m exactly; 160 mil = 9 degrees.
        ReadCase{"formats/feet_dms.gsi",
                 "gsi",
                 Rows({{"STA", "S2", "1.5240", ""},
                       {"NEZ", "609.6000", "304.8000", "30.4800"},
                       {"SD", "Q1", "1.5240", ""},
                       {"HVD", "90.00000", "90.00000", "30.4800"},
                       {"SD", "Q2", "0.0000", ""},
                       {"HVD", "9.00000", "9.00000", "3.76293888"}}),
                 {TextId::UnitFeet, TextId::UnitDms},
                 1,
                 2,
                 0},
        // BKB B1 at azimuth 45 read at 10: every reading turns by 35. HD 30 / VD 40 is a slope of 50
        // at a zenith angle of atan(30/40) = 36 deg 52' 11.6" (kept to tenths). 325 deg 00' 00.5" turns to 0 deg 00'
        // 00.5".
        ReadCase{"formats/site.gt7",
                 "gts7",
                 Rows({{"STA", "S1", "1.5000", "CTRL"},
                       {"NEZ", "1000.0000", "2000.0000", "100.0000"},
                       {"SS", "B1", "1.5000", ""},
                       {"NEZ", "1100.0000", "2100.0000", "100.0000"},
                       {"SD", "P1", "1.5000", "Caf\xe9"},
                       {"HVD", "90.0000", "90.0000", "50.0000"},
                       {"SD", "P2", "2.0000", "WALL"},
                       {"HVD", "180.00000", "36.52116", "50.0000"},
                       {"SC", "P3", "1.6000", "PT"},
                       {"NEZ", "1050.2500", "2100.5000", "99.0000"},
                       {"SA", "P4", "1.5000", ""},
                       {"HV", "0.00005", "90.00000", ""}}),
                 {TextId::UnitMetres, TextId::UnitDms},
                 1,
                 3,
                 2},
        // Feet and gon: 100 gon is 90 degrees; four decimals of gon resolve tenths of a second.
        ReadCase{"formats/feet_gon.gt7",
                 "gts7",
                 Rows({{"STA", "S9", "1.5240", ""},
                       {"NEZ", "609.6000", "304.8000", "30.4800"},
                       {"SD", "R1", "1.5240", ""},
                       {"HVD", "90.00000", "90.00000", "30.4800"}}),
                 {TextId::UnitFeet, TextId::UnitGon},
                 1,
                 1,
                 0},
        // The second set-up is on P3, known only by the traverse shot (azimuth 270, 25 m level, rod
        // 2.0): N 1000, E 1975, Z 100 + 1.5 - 2.0 = 99.5. Its backsight S1 has no azimuth in the file,
        // so it comes from the coordinates: 90 degrees. The face-two shot (270, zenith 270) is face
        // one 90, zenith 90, turned by 90 to azimuth 180. The commented-out shot is not read.
        ReadCase{"formats/site.rw5",
                 "rw5",
                 Rows({{"SC", "B1", "", "BS"},
                       {"NEZ", "1100.0000", "2100.0000", "100.0000"},
                       {"STA", "S1", "1.5000", "CTRL"},
                       {"NEZ", "1000.0000", "2000.0000", "100.0000"},
                       {"SS", "B1", "", ""},
                       {"NEZ", "1100.0000", "2100.0000", "100.0000"},
                       {"SD", "B1", "1.5000", "BS"},
                       {"HVD", "45.0000", "90.0000", "141.4214"},
                       {"SD", "1", "1.5000", "Caf\xe9"},
                       {"HVD", "90.0000", "90.0000", "50.0000"},
                       {"SD", "2", "2.0000", "WALL"},
                       {"HVD", "180.0000", "85.0000", "100.0000"},
                       {"SD", "3", "2.0000", "TRAV"},
                       {"HVD", "270.0000", "90.0000", "25.0000"},
                       {"STA", "3", "1.6000", "NEXT"},
                       {"NEZ", "1000.0000", "1975.0000", "99.5000"},
                       {"SS", "S1", "", ""},
                       {"NEZ", "1000.0000", "2000.0000", "100.0000"},
                       {"SD", "4", "1.5000", "EAST"},
                       {"HVD", "180.0000", "90.0000", "10.0000"}}),
                 {TextId::UnitMetres, TextId::UnitDms},
                 2,
                 5,
                 3},
        // AD1: the file's azimuths are counted from south. The backsight azimuth 90 is west (270 from
        // north), so the reading 0 on point 1 lies due west; AZ0 on point 2 is due south. The set-up on
        // 1 takes its backsight azimuth from the coordinates (90 from north), and those are never turned.
        ReadCase{"formats/south_azimuth.rw5",
                 "rw5",
                 Rows({{"STA", "S1", "1.5000", "CTRL"},
                       {"NEZ", "1000.0000", "2000.0000", "100.0000"},
                       {"SD", "1", "1.5000", "WEST"},
                       {"HVD", "270.0000", "90.0000", "50.0000"},
                       {"SD", "2", "1.5000", "SOUTH"},
                       {"HVD", "180.0000", "90.0000", "100.0000"},
                       {"STA", "1", "1.5000", "NEXT"},
                       {"NEZ", "1000.0000", "1950.0000", "100.0000"},
                       {"SS", "S1", "", ""},
                       {"NEZ", "1000.0000", "2000.0000", "100.0000"},
                       {"SD", "3", "1.5000", "SOUTH"},
                       {"HVD", "180.0000", "90.0000", "10.0000"}}),
                 {TextId::UnitMetres, TextId::UnitDms},
                 2,
                 3,
                 1},
        // UN0 is feet, AU1 gon; VA is measured from the horizon, so 0 is a zenith angle of 90.
        ReadCase{"formats/feet_gon.rw5",
                 "rw5",
                 Rows({{"STA", "A", "1.5240", ""},
                       {"NEZ", "304.8000", "609.6000", "30.4800"},
                       {"SD", "C", "1.5240", ""},
                       {"HVD", "90.00000", "90.00000", "30.4800"}}),
                 {TextId::UnitFeet, TextId::UnitGon},
                 1,
                 1,
                 0},
        // The superseded shot (leading "*") is left out; SO carries its design point before the height.
        ReadCase{"formats/site.raw",
                 "nikon",
                 Rows({{"SC", "S1", "", "CTRL"},
                       {"NEZ", "1000.0000", "2000.0000", "100.0000"},
                       {"SC", "B1", "", "BS"},
                       {"NEZ", "1100.0000", "2100.0000", "100.0000"},
                       {"STA", "S1", "1.5000", ""},
                       {"NEZ", "1000.0000", "2000.0000", "100.0000"},
                       {"SS", "B1", "", ""},
                       {"NEZ", "1100.0000", "2100.0000", "100.0000"},
                       {"SD", "B1", "1.5000", ""},
                       {"HVD", "45.0000", "90.0000", "141.4214"},
                       {"SD", "1", "1.5000", "Caf\xe9"},
                       {"HVD", "90.0000", "90.0000", "50.0000"},
                       {"SD", "2", "2.0000", "WALL"},
                       {"HVD", "180.0000", "85.0000", "100.0000"},
                       {"SD", "5", "1.5000", "STK"},
                       {"HVD", "270.0000", "90.0000", "20.0000"},
                       {"SC", "9", "", "PT"},
                       {"NEZ", "1050.2500", "2100.5000", "99.0000"}}),
                 {TextId::UnitMetres, TextId::UnitDms},
                 1,
                 4,
                 4},
        // The station stands where the MC record before its ST places it; KI and CC are given points
        // as much as MP and UP are. The readings are azimuths ("HA Raw data: Azimuth").
        ReadCase{"formats/mc_station.raw",
                 "nikon",
                 Rows({{"SC", "1", "", "STN"},
                       {"NEZ", "100.0000", "200.0000", "10.0000"},
                       {"SC", "7", "", "CHK"},
                       {"NEZ", "150.0000", "200.0000", "11.0000"},
                       {"STA", "1", "1.4000", ""},
                       {"NEZ", "100.0000", "200.0000", "10.0000"},
                       {"SD", "3", "1.4000", "N"},
                       {"HVD", "0.0000", "90.0000", "50.0000"},
                       {"SD", "4", "1.2000", "E"},
                       {"HVD", "90.0000", "90.0000", "30.0000"},
                       {"SC", "9", "", "CALC"},
                       {"NEZ", "70.0000", "230.0000", "9.5000"}}),
                 {TextId::UnitMetres, TextId::UnitDms},
                 1,
                 2,
                 3},
        // US survey feet (1200/3937 m), gon, vertical angles from the horizon (5 gon up is a zenith
        // angle of 85 deg 30'), coordinates easting first.
        ReadCase{"formats/usfeet_gon.raw",
                 "nikon",
                 Rows({{"SC", "K1", "", ""},
                       {"NEZ", "304.8006096", "609.6012192", "30.48006096"},
                       {"STA", "K1", "1.52400305", ""},
                       {"NEZ", "304.8006096", "609.6012192", "30.48006096"},
                       {"SD", "K2", "1.52400305", ""},
                       {"HVD", "90.00000", "85.30000", "30.48006096"}}),
                 {TextId::UnitUsFeet, TextId::UnitGon},
                 1,
                 1,
                 1}),
    [](const auto& info) {
      std::string name = info.param.fixture;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// Each content test against every fixture, ours included: only the file's own format may claim it.
TEST(DetectFormat, FindsEachFormatAndNoOther) {
  const struct {
    const char* fixture;
    std::string_view format;  // empty: none
  } cases[] = {
      {"formats/station_gon.gsi", "gsi"},
      {"formats/feet_dms.gsi", "gsi"},
      {"formats/site.gt7", "gts7"},
      {"formats/feet_gon.gt7", "gts7"},
      {"mixed_keep7.gt7", "gts7"},
      {"formats/site.rw5", "rw5"},
      {"formats/feet_gon.rw5", "rw5"},
      {"formats/south_azimuth.rw5", "rw5"},
      {"formats/site.raw", "nikon"},
      {"formats/usfeet_gon.raw", "nikon"},
      {"formats/mc_station.raw", "nikon"},
      {"formats/height_in_measurements.gsi", "gsi"},
      {"formats/setup_in_measurements.gsi", "gsi"},
      {"formats/dashes.gsi", "gsi"},
      {"formats/coordinate_blocks.gsi", "gsi"},
      {"formats/site.sdr", "sdr"},
      {"formats/feet_gon.sdr", "sdr"},
      {"formats/mil_horizon.sdr", "sdr"},
      {"formats/site.job", "geodimeter"},
      {"formats/feet_gon.job", "geodimeter"},
      {"formats/points.are", "geodimeter"},
      {"formats/dms_no_units.job", "geodimeter"},
      {"formats/site.m5", "m5"},
      {"formats/feet_gon.m5", "m5"},
      {"formats/site_rec500.rec", "m5"},
      {"formats/site_r5.r5", "m5"},
      {"mixed_job.txt", ""},
      {"mixed_job.mea", ""},
      {"points_layout1_comma.txt", ""},
      {"points_layout1_space.txt", ""},
      {"codes.cod", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string bytes = Fixture(c.fixture);
    ASSERT_FALSE(bytes.empty());
    for (const InstrumentFormat& format : InstrumentFormats()) {
      const Detection detection = format.detect(HeadOf(bytes));
      if (format.id == c.format) {
        EXPECT_GE(detection.confidence, kDetectThreshold) << format.id;
      } else {
        EXPECT_LT(detection.confidence, kDetectThreshold) << format.id;
      }
    }
    const auto detected = DetectFormat(bytes);
    EXPECT_EQ(detected ? detected->format->id : std::string_view(), c.format);
  }
}

TEST(DetectFormat, SaysWhy) {
  const ReasonCase cases[] = {
      {"formats/station_gon.gsi", "gsi", "7 of 7 lines are blocks of 16-character words"},
      {"formats/site.rw5", "rw5", "17 of 17 lines are its records (JB, MO, OC, LS, BK, SS, SP)"},
  };
  for (const ReasonCase& c : cases) ExpectReason(c);
  const auto rw5 = DetectFormat(Fixture("formats/site.rw5"));
  ASSERT_TRUE(rw5);
  EXPECT_EQ(rw5->detection.reason.Message(Lang::Chinese),
            "17 行中有 17 行是该格式的记录（JB, MO, OC, LS, BK, SS, SP）");
}

TEST(IsOwnMeasureFile, TellsOurFilesFromOthers) {
  EXPECT_TRUE(IsOwnMeasureFile(Fixture("mixed_job.txt")));
  EXPECT_TRUE(IsOwnMeasureFile(Fixture("mixed_job.mea")));
  EXPECT_FALSE(IsOwnMeasureFile(Fixture("points_layout1_comma.txt")));
  EXPECT_FALSE(IsOwnMeasureFile(Fixture("formats/site.rw5")));
}

// Damaged files: a record whose values cannot be read is listed with its line and what was expected
// there, and the rest is read; a file with nothing else is refused with the first such line.
TEST(InstrumentReaders, NameTheLineOfADamagedFile) {
  const DamagedCase cases[] = {
      {"gsi", "110001+00000S1 21.102+1000000\r\n",
       "line 1: expected data words (a two-digit index, four info "
       "characters, a sign and the value)"},
      {"gsi", "110001+000000S1 21.102+100000AB \n", "line 1: expected an angle in WI 21"},
      {"gsi", "110001+000000S1 21.104+09075000 \n", "line 1: expected an angle in WI 21"},
      {"gts7", "UNITS   M,D\nSTN     S1,1.5x,\n", "line 2: expected a number in STN"},
      {"gts7", "STN     S1,1.5,\nSD      12.7000,90.0000,1\n", "", {"line 2: expected an angle in SD"}, 2},
      {"gts7", "STN     S1,1.5,\nXYZ     1.0,,\n", "", {"line 2: expected the fields of a XYZ record"}, 2},
      {"rw5", "MO,AD0,UN1,AU0\nOC,OPS1,N 1O00,E 2000\n", "line 2: expected a number in N"},
      {"rw5", "MO,AD0,UN1,AU0\n\nSS,OPS1,FP2,ZE90.0000,SD1.0\n", "line 3: expected the fields of a SS record"},
      {"nikon",
       "CO,x\nST,S1,,,,1.5,0.0000,0.0000\nSS,1,1.5,10.0,-,90.0000,,\n",
       "",
       {"line 3: expected an angle in SS"},
       2},
      {"nikon",
       "ST,S1,,,,1.5,0.0000,0.0000\nSS,1,1.5,10.0,,90.0000,,\n",
       "",
       {"line 2: expected the fields of a SS record"},
       2},
      {"nikon", "CO,only comments\n", "no stations, observations or coordinates"},
      {"gts7", "", "no stations, observations or coordinates"},
  };
  for (const DamagedCase& c : cases) ExpectDamaged(c);
  const JobRead chinese = FindFormat("gts7")->read("STN     S1,1.5x,\n");
  EXPECT_EQ(LineFailureText(chinese.error, Lang::Chinese), "第 1 行：STN 应为数字");
}

TEST(InstrumentReaders, ListTheRecordsTheySkip) {
  ExpectDamaged({"rw5", "MO,AD0,UN1,AU0\nXX,A1\nSP,PN1,N 1,E 2,EL3\n", "", {"line 2: record XX is not read"}, 2});
}

TEST(FillMeasureTable, NumbersTheRowsUnderTheMeasurementHeaders) {
  const JobRead read = FindFormat("gts7")->read(Fixture("formats/feet_gon.gt7"));
  ASSERT_TRUE(read.job);
  Table table;
  FillMeasureTable(table, *read.job, Lang::English);
  ASSERT_EQ(table.RowCount(), 5);
  EXPECT_EQ(table.Cell(1, 0), "Logo");
  const std::vector<std::string_view> last = {"4", "HVD", "90.00000", "90.00000", "30.4800", ""};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(table.Cell(c, 4), last[c]) << c;
}

TEST(InstrumentFilter, OffersAllAndEachFormat) {
  EXPECT_EQ(InstrumentFilter(Lang::English),
            "All supported files (*.gsi;*.gt7;*.txt;*.rw5;*.raw;*.sdr;*.job;*.are;*.m5)"
            "|*.gsi;*.gt7;*.txt;*.rw5;*.raw;*.sdr;*.job;*.are;*.m5"
            "|Leica GSI-8/GSI-16 (*.gsi)|*.gsi|GTS-7 (*.gt7;*.txt)|*.gt7;*.txt|Carlson RW5 (*.rw5)|*.rw5"
            "|Nikon RAW V2.00 (*.raw)|*.raw|Sokkia SDR33 (*.sdr)|*.sdr"
            "|Geodimeter/Trimble label=value (*.job;*.are)|*.job;*.are|Zeiss/Trimble M5 (*.m5)|*.m5"
            "|All files (*)|*");
}

TEST(ParseAngle, ReadsEachUnit) {
  const struct {
    const char* text;
    AngleUnit unit;
    std::optional<double> degrees;
  } cases[] = {
      {"123.4530", AngleUnit::Dms, 123.758333333333},
      {"-1.0203", AngleUnit::Dms, -1.034166666667},
      {"12.3", AngleUnit::Dms, 12.5},
      {"1.6000", AngleUnit::Dms, std::nullopt},
      {"100.0000", AngleUnit::Gon, 90.0},
      {"1600", AngleUnit::Mil, 90.0},
      {"45.5", AngleUnit::Degrees, 45.5},
      {"", AngleUnit::Dms, std::nullopt},
      {"1e5", AngleUnit::Degrees, std::nullopt},
      {"--", AngleUnit::Gon, std::nullopt},
      // Ten million in the file's unit is the largest angle read.
      {"10000000.0000", AngleUnit::Dms, 1e7},
      {"10000000.00000000000000000000001", AngleUnit::Dms, 1e7},
      {"10000000.0001", AngleUnit::Dms, std::nullopt},
      {"-10000001", AngleUnit::Dms, std::nullopt},
      {"9999999.5959", AngleUnit::Dms, 9999999 + 59 / 60.0 + 59 / 3600.0},
      {"123456789012345678901234", AngleUnit::Dms, std::nullopt},
      {".5", AngleUnit::Dms, std::nullopt},
      {"10000000.1", AngleUnit::Gon, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto degrees = ParseAngle(c.text, c.unit);
    ASSERT_EQ(degrees.has_value(), c.degrees.has_value()) << c.text;
    if (degrees) {
      EXPECT_NEAR(*degrees, *c.degrees, 1e-9) << c.text;
    }
  }
}

TEST(SplitSourceLines, FramingAndEveryLineEnd) {
  using Numbered = std::vector<std::pair<int, std::string_view>>;
  const struct {
    std::string_view bytes;
    Numbered lines;
  } cases[] = {
      {"\x02"
       "a\r\nb\rc\n\nd\x03\x1a",
       {{1, "a"}, {2, "b"}, {3, "c"}, {5, "d"}}},
      {"a\rb\rc\r", {{1, "a"}, {2, "b"}, {3, "c"}}},  // CR alone throughout
      {"a\r\r\nb\n\rc", {{1, "a"}, {3, "b"}, {5, "c"}}},
      {"\r\n\r\n a \r\n", {{3, "a"}}},
      {"a", {{1, "a"}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    Numbered lines;
    for (const SourceLine& line : SplitSourceLines(c.bytes)) lines.emplace_back(line.number, line.text);
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(std::string(c.bytes));
  }
}

// What each fixture declares about its set-ups' orientation: the observations it marks as backsight
// readings, and the set-ups whose circle it states oriented (an azimuth recorded or set on the
// instrument), in file order. The readings stay oriented in the rows either way.
TEST(InstrumentReaders, DeclareBacksightsAndStatedOrientation) {
  const struct {
    const char* fixture;
    std::vector<std::string> backsights;
    std::vector<std::string> stated;
  } cases[] = {
      {"formats/station_gon.gsi", {}, {}},        {"formats/site.gt7", {}, {"S1"}},
      {"formats/site.rw5", {"B1"}, {"S1", "3"}},  {"formats/site.raw", {"B1"}, {"S1"}},
      {"formats/site.sdr", {}, {"S1", "P1"}},     {"formats/site.job", {"B1"}, {"S1"}},
      {"formats/feet_gon.job", {"K"}, {}},        {"formats/site.m5", {"B1", "S1"}, {"S1", "P4"}},
      {"formats/site_r5.r5", {"1002"}, {"1001"}}, {"formats/site_rec500.rec", {"2"}, {"1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string bytes = Fixture(c.fixture);
    const auto detected = DetectFormat(bytes);
    ASSERT_TRUE(detected);
    const JobRead read = detected->format->read(bytes);
    ASSERT_TRUE(read.job);
    std::vector<std::string> backsights;
    std::vector<std::string> stated;
    for (const survey::JobRecord& record : read.job->job.records) {
      if (record.backsight) backsights.push_back(record.name);
      if (record.orientationStated) stated.push_back(record.name);
    }
    EXPECT_EQ(backsights, c.backsights);
    EXPECT_EQ(stated, c.stated);
  }
}

// The declarations the fixtures above do not hold: a GSI station block with the Hz0 word 25, a GTS-7
// backsight with its reading, Nikon's face-two backsight reading, a foresight that is no backsight.
TEST(InstrumentReaders, DeclareBacksightsOfEachKind) {
  const struct {
    std::string_view format;
    std::string bytes;
    std::vector<std::string> backsights;
    std::vector<std::string> stated;
  } cases[] = {
      {"gsi",
       "*110001+00000000000000S1 84..10+0000000002000000 85..10+0000000001000000 25.024+0000000004500000 \n"
       "*110002+00000000000000P1 21.024+0000000009000000 22.024+0000000009000000 \n",
       {},
       {"S1"}},
      {"gts7",
       "STN     S1,1.5,\nBS      B1,1.5\nHV      10.0000,90.0000\nSS      P1,1.5,\nHV      20.0000,90.0000\n",
       {"B1"},
       {}},
      {"nikon", "ST,S1,,B1,,1.5,,\nF2,B1,1.5,10.0,190.0000,270.0000,\nSS,P1,1.5,10.0,20.0000,90.0000,\n", {"B1"}, {}},
      {"rw5",
       "OC,OPS1,N 0,E 0\nFD,OPS1,FPB1,AR10.0000,ZE90.0000,SD1.0\nBR,OPS1,FPB1,AR190.0000,ZE270.0000,SD1.0\n",
       {"B1"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const JobRead read = FindFormat(c.format)->read(c.bytes);
    ASSERT_TRUE(read.job);
    std::vector<std::string> backsights;
    std::vector<std::string> stated;
    for (const survey::JobRecord& record : read.job->job.records) {
      if (record.backsight) backsights.push_back(record.name);
      if (record.orientationStated) stated.push_back(record.name);
    }
    EXPECT_EQ(backsights, c.backsights);
    EXPECT_EQ(stated, c.stated);
  }
}

// Every coordinate record Nikon RAW defines (point, point id, N, E, Z, code) is a given point, and a
// station it names stands there, as the one an MP record names does.
TEST(InstrumentReaders, NikonCoordinateRecordsOfEveryKindPlaceTheStation) {
  for (const std::string key : {"UP", "UC", "MP", "MC", "CC", "RE", "KI"}) {
    SCOPED_TRACE(key);
    const JobRead read = FindFormat("nikon")->read(key + ",S,,100.000,200.000,10.000,C\nST,S,,,,1.500,0.0000,0.0000\n");
    ASSERT_TRUE(read.job) << LineFailureText(read.error, Lang::English);
    EXPECT_TRUE(read.job->skipped.empty()) << SkippedTexts(*read.job)[0];
    EXPECT_EQ(read.job->Rows(), Rows({{"SC", "S", "", "C"},
                                      {"NEZ", "100.0000", "200.0000", "10.0000"},
                                      {"STA", "S", "1.5000", ""},
                                      {"NEZ", "100.0000", "200.0000", "10.0000"}}));
  }
}

// formats/dashes.gsi: a value of dashes is none. The station's height word (86) and K1's (83) are
// dashes, so they have no height rather than 0, and P1 reduces without one; P2's Hz is dashes, so
// the measurement is listed as unread, not taken for a set-up because it carries word 88.
TEST(InstrumentReaders, GsiDashesAreNoValue) {
  const JobRead read = FindFormat("gsi")->read(Fixture("formats/dashes.gsi"));
  ASSERT_TRUE(read.job) << LineFailureText(read.error, Lang::English);
  EXPECT_EQ(read.job->Rows(), Rows({{"STA", "S1", "1.5000", ""},
                                    {"NEZ", "1000.0000", "2000.0000", ""},
                                    {"SD", "P1", "1.5000", ""},
                                    {"HVD", "90.00000", "90.00000", "50.0000"},
                                    {"SC", "K1", "", ""},
                                    {"NEZ", "1100.0000", "2100.0000", ""}}));
  EXPECT_EQ(SkippedTexts(*read.job), std::vector<std::string>{"line 4: expected an angle in WI 21"});
  const survey::Reduction reduction = survey::Reduce(read.job->job, {}, {});
  for (const survey::ReducedPoint& point : reduction.points) EXPECT_FALSE(point.hasZ) << point.name;
  const auto p1 = std::find_if(reduction.points.begin(), reduction.points.end(),
                               [](const survey::ReducedPoint& p) { return p.name == "P1"; });
  ASSERT_NE(p1, reduction.points.end());
  EXPECT_NEAR(p1->n, 1000.0, 0.00005);
  EXPECT_NEAR(p1->e, 2050.0, 0.00005);
}

// Each record carries the line of the file it came from: the backsight a Nikon ST names shares the
// ST's line, and a GSI set-up opened by a measurement block that block's.
TEST(InstrumentReaders, RecordsCarryTheirFileLines) {
  const struct {
    const char* fixture;
    std::vector<int> lines;
  } cases[] = {
      {"formats/site.raw", {8, 9, 11, 11, 12, 13, 15, 16, 17}},
      {"formats/mc_station.raw", {9, 10, 11, 12, 13, 14}},
      {"formats/station_gon.gsi", {1, 2, 3, 5, 6, 7}},
      {"formats/setup_in_measurements.gsi", {1, 1, 2, 3, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string bytes = Fixture(c.fixture);
    const JobRead read = DetectFormat(bytes)->format->read(bytes);
    ASSERT_TRUE(read.job);
    std::vector<int> lines;
    for (const survey::JobRecord& record : read.job->job.records) lines.push_back(record.line);
    EXPECT_EQ(lines, c.lines);
  }
}

// GTS-7: the XYZ after a BKB record gives the backsight's coordinates under the name BKB gives it,
// as the XYZ after BS does; the XYZ after STN stays the set-up's.
TEST(InstrumentReaders, Gts7BacksightKeepsItsNameAndCoordinates) {
  const JobRead read = FindFormat("gts7")->read(
      "UNITS   M,D\nSTN     S1,1.5000,\nXYZ     2000.0000,1000.0000,100.0000\nBKB     B1,45.0000,10.0000\n"
      "XYZ     2100.0000,1100.0000,100.0000\nSS      P1,1.5000,\nSD      55.0000,90.0000,50.0000\n");
  ASSERT_TRUE(read.job) << LineFailureText(read.error, Lang::English);
  EXPECT_EQ(read.job->Rows(), Rows({{"STA", "S1", "1.5000", ""},
                                    {"NEZ", "1000.0000", "2000.0000", "100.0000"},
                                    {"SS", "B1", "", ""},
                                    {"NEZ", "1100.0000", "2100.0000", "100.0000"},
                                    {"SD", "P1", "1.5000", ""},
                                    {"HVD", "90.0000", "90.0000", "50.0000"}}));
  EXPECT_TRUE(read.job->skipped.empty());
}

// formats/damaged_angles.raw (ours, after the Nikon RAW V2.00 record list): the hand-worked set-up,
// with two shots whose angles are not D.MMSS (326.027 has 70 seconds, 12.975 has 97 minutes), as a
// collector set to decimal degrees writes them. Those two are listed and the rest is read and reduces
// as the sound file does.
TEST(InstrumentReaders, ReadWhatIsSoundInAPartlyDamagedFile) {
  const JobRead read = FindFormat("nikon")->read(Fixture("formats/damaged_angles.raw"));
  ASSERT_TRUE(read.job) << LineFailureText(read.error, Lang::English);
  EXPECT_EQ(SkippedTexts(*read.job),
            (std::vector<std::string>{"line 12: expected an angle in SS", "line 14: expected an angle in SS"}));
  EXPECT_EQ(read.job->Rows().size(), 14u);
  EXPECT_EQ(read.job->observations, 3);
  ExpectCoordinates({"formats/damaged_angles.raw", {{"1", 1000.0, 2050.0, 100.0}, {"2", 900.3805, 2000.0, 108.2156}}});
  // A file of nothing but such records is refused with the first of them.
  ExpectDamaged({"nikon", "CO,Nikon RAW data format V2.00\nSS,3,1.200,330.706,326.027,20.320,08:01:30,TREE\n",
                 "line 2: expected an angle in SS"});
}

// formats/no_units.rw5 (ours, after Carlson's RW5 record description): the only MO record is
// commented out, so the file does not say its length unit. It is read in metres unless the reader is
// told another unit, and the job says it was not stated; files that state theirs say so.
TEST(InstrumentReaders, AssumeTheLengthUnitOnlyWhereTheFileStatesNone) {
  const std::string bytes = Fixture("formats/no_units.rw5");
  const struct {
    ReadOptions options;
    std::vector<JobRow> rows;
  } cases[] = {
      {{},
       {{"STA", "S1", "5.0000", "CTRL"},
        {"NEZ", "1000.0000", "2000.0000", "100.0000"},
        {"SD", "1", "5.0000", "EAST"},
        {"HVD", "90.0000", "90.0000", "100.0000"}}},
      {{LengthUnit::Feet, std::nullopt},
       {{"STA", "S1", "1.5240", "CTRL"},
        {"NEZ", "304.8000", "609.6000", "30.4800"},
        {"SD", "1", "1.5240", "EAST"},
        {"HVD", "90.0000", "90.0000", "30.4800"}}},
      {{LengthUnit::UsFeet, std::nullopt},
       {{"STA", "S1", "1.52400305", "CTRL"},
        {"NEZ", "304.8006096", "609.6012192", "30.48006096"},
        {"SD", "1", "1.52400305", "EAST"},
        {"HVD", "90.0000", "90.0000", "30.48006096"}}},
  };
  for (const auto& c : cases) {
    const JobRead read = FindFormat("rw5")->read(bytes, c.options);
    ASSERT_TRUE(read.job);
    EXPECT_FALSE(read.job->lengthStated);
    EXPECT_EQ(read.job->Rows(), c.rows);
  }
  const JobRead read = FindFormat("rw5")->read(bytes);
  EXPECT_EQ(read.job->UnitsText(Lang::English),
            "metres (not stated in the file), degrees (D.MMSS); the table holds metres and D.MMSS");
  EXPECT_EQ(read.job->UnitsText(Lang::Chinese), "米（文件未注明）, 度（D.MMSS）；表中为米和 D.MMSS");
  // A unit the file states holds whatever the reader is told.
  const struct {
    const char* fixture;
    bool stated;
  } fixtures[] = {
      {"formats/site.rw5", true}, {"formats/feet_gon.rw5", true},    {"formats/site.raw", true},
      {"formats/site.gt7", true}, {"formats/site.sdr", true},        {"formats/sdr33_points.sdr", false},
      {"formats/site.job", true}, {"formats/station_gon.gsi", true}, {"formats/site.m5", true},
  };
  for (const auto& f : fixtures) {
    SCOPED_TRACE(f.fixture);
    const std::string file = Fixture(f.fixture);
    const JobRead plain = DetectFormat(file)->format->read(file);
    const JobRead told = DetectFormat(file)->format->read(file, {LengthUnit::Feet, std::nullopt});
    ASSERT_TRUE(plain.job && told.job);
    EXPECT_EQ(plain.job->lengthStated, f.stated);
    if (f.stated) {
      EXPECT_EQ(told.job->Rows(), plain.job->Rows());
    }
  }
}

// The scale factor a file states (RW5's SF in MO, SDR's 06 record) is the job's, for the reduction.
TEST(InstrumentReaders, KeepTheScaleFactorTheFileStates) {
  const struct {
    std::string_view format;
    std::string bytes;
    std::optional<double> scale;
  } cases[] = {
      {"rw5", Fixture("formats/site.rw5"), 1.0},
      {"rw5", "MO,AD0,UN1,SF0.99960000,AU0\nSP,PN1,N 1,E 2,EL3\n", 0.9996},
      {"rw5", "MO,AD0,UN1,AU0\nSP,PN1,N 1,E 2,EL3\n", std::nullopt},
      {"sdr", "06NM0.99960000\n08KI               11.0             2.0             3.0\n", 0.9996},
      {"sdr", Fixture("formats/site.sdr"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const JobRead read = FindFormat(c.format)->read(c.bytes);
    ASSERT_TRUE(read.job) << LineFailureText(read.error, Lang::English);
    EXPECT_EQ(read.job->job.scaleFactor, c.scale);
    EXPECT_TRUE(read.job->skipped.empty()) << SkippedTexts(*read.job)[0];
  }
}

// A data collector's points: the last entry of a name counts, whether the
// lookup finds it among the newest entries or in the hashed older ones.
TEST(PointsByName, TheLastOfANameCountsBeforeAndAfterHashing) {
  PointsByName points;
  points.Set("A", {1, 1, 1});
  for (int i = 0; i < 50; ++i) points.Set("P" + std::to_string(i), {2, 2, 2});
  EXPECT_EQ(points.Find("A"), (std::array<double, 3>{1, 1, 1})) << "found by scanning back";
  EXPECT_EQ(points.Find("none"), std::nullopt) << "a miss hashes what it scanned";
  EXPECT_EQ(points.Find("A"), (std::array<double, 3>{1, 1, 1})) << "found by its hash";
  points.Set("A", {3, 3, 3});
  EXPECT_EQ(points.Find("A"), (std::array<double, 3>{3, 3, 3})) << "a newer entry beats the hashed one";
  for (int i = 0; i < 10; ++i) points.Set("Q" + std::to_string(i), {4, 4, 4});
  EXPECT_EQ(points.Find("none"), std::nullopt);
  EXPECT_EQ(points.Find("A"), (std::array<double, 3>{3, 3, 3})) << "hashed again, the newer entry stands";
  EXPECT_EQ(points.Find("P7"), (std::array<double, 3>{2, 2, 2}));
}

}  // namespace
}  // namespace quorvane::formats
