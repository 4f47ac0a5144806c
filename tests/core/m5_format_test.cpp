#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/format_registry.h"
#include "instrument_fixtures.h"
#include "survey/reduce.h"

// Fixtures formats/*.m5 are our own, written from the M5 data line described in the Trimble M3
// Total Station User Guide (appendix "Data Formats": the 121-byte line "For M5|Adr ...|", its
// five blocks and their columns, the header lines with the columns of the information, code and
// point-number fields, the type identifiers and units of Table B.7).
//   site.m5      the hand-worked set-up of the other formats' fixtures (S1 at N 1000, E 2000,
//                Z 100, instrument 1.5; B1 at N 1100, E 2100 read at 10 with the orientation
//                35 recorded, so its azimuth is 45; later readings are recorded oriented: P1
//                at 90, P2 at 180), then a set-up on P4 oriented on S1. CR LF line ends, the
//                header's field columns, a Latin-1 code and note.
//   feet_gon.m5  feet, gon (written "gon" and "grd"), decimal degrees and mil; no header, so the
//                point number is the last word of the identification; STX/ETX/Ctrl-Z framing
//                and CR-only line ends.
// The older layouts, from the chapter "M5, R4, R5, Rec500 record format" of the Trimble Elta
// R45/R55 user manual (the same type identifiers in every layout) and from Total Open Station's
// documentation of its Rec 500 and R5 input formats (the line shapes: Rec 500's address, OR.COOR,
// POLAR and INPUT lines, "0S" for a station, values without units; R5's "For R5|Adr nnnn|" with a
// two-letter kind, a three-character code and the point number):
//   site_rec500.rec  the same set-up in gon (B1 is point 2 read at 10 gon with the orientation
//                    40 gon, so its azimuth is 50 gon = 45 degrees; P1 is point 11 at 100 gon
//                    and zenith 100 gon; point 12 at 200 gon and zenith 90 gon = 81 degrees); the
//                    station "1S"; a Latin-1 code; CR LF line ends.
//   site_r5.r5       the same set-up as site.m5 in metres and D.MMSS, point numbers 1001 (the
//                    station, code "S"), 1002 (B1), 1011 (P1), 1012 (P2); a Latin-1 code.

namespace quorvane::formats {
namespace {

using namespace test;

// One M5 line with its blocks at their columns: the identification (27 characters), then up to
// three value blocks of type, 14-character value and 4-character unit.
std::string Line(int address, std::string kind, std::string ident, std::vector<std::array<std::string, 3>> blocks) {
  char adr[8];
  std::snprintf(adr, sizeof adr, "%05d", address);
  kind.resize(3, ' ');
  ident.resize(27, ' ');
  std::string line = "For M5|Adr " + std::string(adr) + "|" + kind + " " + ident + "|";
  blocks.resize(3);
  for (const auto& [type, value, unit] : blocks) {
    std::string block = type;
    block.resize(2, ' ');
    block += ' ' + std::string(14 - std::min<std::size_t>(14, value.size()), ' ') + value + ' ' + unit;
    block.resize(22, ' ');
    line += block + "|";
  }
  return line + " \r\n";
}

TEST(M5Reader, RowsCarryOrientedAnglesAndMetres) {
  const ReadCase cases[] = {
      // B1's reading 10 turned by the recorded orientation 35 is its azimuth 45. P4's horizontal
      // distance with the height the instrument computed (99.5 = 100 + 1.5 + 0 - 2.0) is a level
      // shot. The second station's height 1.6 comes in the line after it.
      {"formats/site.m5",
       "m5",
       {{"SC", "B1", "", "BS"},
        {"NEZ", "1100.0000", "2100.0000", "100.0000"},
        {"STA", "S1", "1.5000", "CTRL"},
        {"NEZ", "1000.0000", "2000.0000", "100.0000"},
        {"SS", "B1", "", ""},
        {"NEZ", "1100.0000", "2100.0000", "100.0000"},
        {"SA", "B1", "1.5000", ""},
        {"HV", "45.0000", "90.0000", ""},
        {"SD", "P1", "1.5000", "Caf\xe9"},
        {"HVD", "90.0000", "90.0000", "50.0000"},
        {"SD", "P2", "2.0000", "WALL"},
        {"HVD", "180.0000", "85.0000", "100.0000"},
        {"SC", "P3", "", "PT"},
        {"NEZ", "1050.2500", "2100.5000", "99.0000"},
        {"SD", "P4", "2.0000", "TRAV"},
        {"HVD", "270.0000", "90.0000", "25.0000"},
        {"STA", "P4", "1.6000", ""},
        {"NEZ", "1000.0000", "1975.0000", "99.5000"},
        {"SS", "S1", "", ""},
        {"NEZ", "1000.0000", "2000.0000", "100.0000"},
        {"SA", "S1", "1.5000", ""},
        {"HV", "90.0000", "90.0000", ""},
        {"SD", "P5", "1.5000", ""},
        {"HVD", "180.0000", "90.0000", "10.0000"}},
       {TextId::UnitMetres, TextId::UnitDms},
       2,
       6,
       4},
      // 1 ft = 0.3048 m exactly; 100 gon and 1600 mil are 90 degrees. Four decimals of gon or
      // degrees and three of mil resolve tenths of a second.
      {"formats/feet_gon.m5",
       "m5",
       {{"STA", "S9", "1.5240", ""},
        {"NEZ", "609.6000", "304.8000", "30.4800"},
        {"SD", "R1", "1.5240", ""},
        {"HVD", "90.00000", "90.00000", "30.4800"},
        {"SD", "R2", "1.5240", ""},
        {"HVD", "45.00000", "90.00000", "3.0480"},
        {"SA", "R3", "1.5240",
         "Pr\xfc"
         "f"},
        {"HV", "90.00000", "90.00000", ""}},
       {TextId::UnitFeet, TextId::UnitGon},
       1,
       3,
       0},
      // Values without a unit are gon and metres; 50 gon is 45 degrees and 90 gon 81 degrees.
      {"formats/site_rec500.rec",
       "m5",
       {{"SC", "2", "", "BS"},
        {"NEZ", "1100.0000", "2100.0000", "100.0000"},
        {"STA", "1", "1.5000", "CTRL"},
        {"NEZ", "1000.0000", "2000.0000", "100.0000"},
        {"SS", "2", "", ""},
        {"NEZ", "1100.0000", "2100.0000", "100.0000"},
        {"SA", "2", "1.5000", ""},
        {"HV", "45.00000", "90.00000", ""},
        {"SD", "11", "1.5000", "Caf\xe9"},
        {"HVD", "90.00000", "90.00000", "50.0000"},
        {"SD", "12", "2.0000", "WALL"},
        {"HVD", "180.00000", "81.00000", "100.0000"},
        {"SC", "13", "", "PT"},
        {"NEZ", "1050.2500", "2100.5000", "99.0000"}},
       {TextId::UnitMetres, TextId::UnitGon},
       1,
       3,
       3},
      {"formats/site_r5.r5",
       "m5",
       {{"SC", "1002", "", "BS"},
        {"NEZ", "1100.0000", "2100.0000", "100.0000"},
        {"STA", "1001", "1.5000", ""},
        {"NEZ", "1000.0000", "2000.0000", "100.0000"},
        {"SS", "1002", "", ""},
        {"NEZ", "1100.0000", "2100.0000", "100.0000"},
        {"SA", "1002", "1.5000", ""},
        {"HV", "45.0000", "90.0000", ""},
        {"SD", "1011", "1.5000", "Pr\xfc"},
        {"HVD", "90.0000", "90.0000", "50.0000"},
        {"SD", "1012", "2.0000", "WAL"},
        {"HVD", "180.0000", "85.0000", "100.0000"},
        {"SC", "1013", "", "PT"},
        {"NEZ", "1050.2500", "2100.5000", "99.0000"}},
       {TextId::UnitMetres, TextId::UnitDms},
       1,
       3,
       3},
  };
  for (const ReadCase& c : cases) ExpectRead(c);
}

// Where the header puts the code before the point number, and without a header, the same
// identification gives the same name and code.
TEST(M5Reader, PointIdentificationByHeaderColumnsOrByWords) {
  const std::string shot = Line(2, "PI1", "WALL  P7", {{"SD", "1.000", "m"}, {"Hz", "0.0000", "gon"}});
  const struct {
    std::string bytes;
    std::string name, code;
  } cases[] = {
      {Line(1, "TI", "START", {{"21", "1", ""}, {"22", "7", ""}}) + shot, "P7", "WALL"},
      {shot, "P7", "WALL"},
      {Line(1, "PI1", "   12345", {{"Hz", "1.0000", "gon"}}), "12345", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const JobRead read = FindFormat("m5")->read(c.bytes);
    ASSERT_TRUE(read.job) << LineFailureText(read.error, Lang::English);
    ASSERT_EQ(read.job->Rows().size(), 2u);
    EXPECT_EQ(read.job->Rows()[0][1], c.name);
    EXPECT_EQ(read.job->Rows()[0][3], c.code);
  }
}

// Rec 500's point identification is a point number and a code, as the Elta manuals describe the
// identification (a 12-digit point number and a 5-character code); the code may be digits too. The
// number names the point, wherever the code stands, and "S" right after it marks a station.
TEST(M5Reader, Rec500NamesThePointByItsNumber) {
  const struct {
    std::string line;
    std::string tag, name, code;
  } cases[] = {
      {"   0008                   11    4711 SD       50.000 Hz     100.0000 V1     100.0000\r\n", "SD", "11", "4711"},
      {"   0008                   11    WALL SD       50.000 Hz     100.0000 V1     100.0000\r\n", "SD", "11", "WALL"},
      {"   0008          WALL     11 SD       50.000 Hz     100.0000 V1     100.0000\r\n", "SD", "11", "WALL"},
      {"   0008                   11 SD       50.000 Hz     100.0000 V1     100.0000\r\n", "SD", "11", ""},
      {"   0003                   1S    4700 X      1000.000 Y      2000.000 Z       100.000\r\n", "STA", "1", "4700"},
      {"   0003                    1 S  4700 X      1000.000 Y      2000.000 Z       100.000\r\n", "STA", "1", "4700"},
      {"   0002                    2     200 X      1100.000 Y      2100.000 Z       100.000\r\n", "SC", "2", "200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const JobRead read = FindFormat("m5")->read("   0001 OR.COOR\r\n" + c.line + "END\r\n");
    ASSERT_TRUE(read.job) << LineFailureText(read.error, Lang::English);
    ASSERT_EQ(read.job->Rows().size(), 2u);
    EXPECT_EQ(read.job->Rows()[0], (JobRow{c.tag, c.name, "", c.code}));
    EXPECT_TRUE(read.job->skipped.empty());
  }
}

// Damaged files: the line that stopped the reader, and what it expected there.
TEST(M5Reader, NamesTheLineOfADamagedFile) {
  const std::string header = Line(1, "TI", "START", {{"th", "1.500", "m"}});
  const DamagedCase cases[] = {
      {"m5", header + Line(2, "PI1", "P1", {{"SD", "1O.000", "m"}, {"Hz", "1.0000", "gon"}}),
       "line 2: expected a number in SD"},
      {"m5", header + Line(2, "PI1", "P1", {{"SD", "10.000", "km"}, {"Hz", "1.0000", "gon"}}),
       "line 2: expected a number in SD"},
      {"m5", header + Line(2, "PI1", "P1", {{"Hz", "1.6000", "DMS"}}), "line 2: expected an angle in Hz"},
      {"m5", header + Line(2, "PI1", "P1", {{"Hz", "1.0000", "rad"}}), "line 2: expected an angle in Hz"},
      {"m5", header + Line(2, "PI1", "P1", {{"Hz", "", "gon"}}), "line 2: expected an angle in Hz"},
      {"m5", header + Line(2, "PI1", "P1", {{"Hz", "1.0000", "gon"}, {"V1", "x", "gon"}}),
       "line 2: expected an angle in V1"},
      {"m5", Line(1, "TI", "START", {{"22", "30", ""}}), "line 1: expected a number in 22"},
      {"m5", header, "no stations, observations or coordinates"},
      {"m5", "", "no stations, observations or coordinates"},
  };
  for (const DamagedCase& c : cases) ExpectDamaged(c);
}

// What the rows cannot hold is listed, never misread: lines of another layout, vertical angles
// of the other systems, stake-out differences.
TEST(M5Reader, ListsTheLinesItSkips) {
  const std::string bytes =
      Line(1, "PI1", "P1", {{"SD", "10.000", "m"}, {"Hz", "1.0000", "gon"}}) + "110176+00004201 81..00+56590405\r\n" +
      Line(3, "PI1", "P2", {{"SD", "10.000", "m"}, {"Hz", "1.0000", "gon"}, {"V2", "5.0000", "gon"}}) +
      Line(4, "PI1", "P3", {{"dy", "0.012", "m"}, {"dx", "-0.004", "m"}}) +
      Line(5, "PI1", "P4", {{"Y", "5.000", "m"}, {"X", "6.000", "m"}});
  ExpectDamaged(
      {"m5",
       bytes,
       "",
       {"line 2: record 110176+0 is not read", "line 3: record V2 is not read", "line 4: record dy is not read"},
       4});
  const JobRead read = FindFormat("m5")->read(bytes);
  ASSERT_TRUE(read.job);
  EXPECT_EQ(read.job->Rows()[1], (JobRow{"HVD", "0.54000", "90.00000", "10.0000"}));
  EXPECT_EQ(read.job->Rows()[3], (JobRow{"NEZ", "6.0000", "5.0000", "0.0000"}));
}

// The older layouts, damaged: a value the line cannot carry stops the reader where the line still
// reads as one of these layouts, and is listed as skipped where it no longer does.
TEST(M5Reader, OlderLayoutsStopOrSkipDamagedLines) {
  const std::string shot = "   0003          12 SD   10.000 Hz   1.0000 V1  100.0000\r\n";
  const struct {
    std::string bytes;
    std::string error;  // empty: read, with these lines skipped
    std::vector<std::string> skipped;
  } cases[] = {
      {"For R5|Adr 0001|PI    0011|SD       10.000 km  |Hz       1.0000 gon |\r\n",
       "line 1: expected a number in SD",
       {}},
      {"For R5|Adr 0001|PI    0011|Hz       1.6000 DMS |\r\n", "line 1: expected an angle in Hz", {}},
      {"   0001          11 SD   1O.000 Hz   1.0000\r\n   0002          11 SD\r\n" + shot,
       "",
       {"line 1: record 0001 is not read", "line 2: record 0002 is not read"}},
      {"   0001          11 SD   10.000 Hz   1.0000 V2    5.0000\r\n   0002 Note 12 Baum\r\n" + shot,
       "",
       {"line 1: record V2 is not read", "line 2: record 0002 Not is not read"}},
  };
  for (const auto& c : cases) {
    ExpectDamaged({"m5", c.bytes, c.error, c.skipped, c.error.empty() ? 2u : 0u});
    const JobRead read = FindFormat("m5")->read(c.bytes);
    if (read.job) {
      EXPECT_EQ(read.job->Rows().back(), (JobRow{"HVD", "0.54000", "90.00000", "10.0000"}));
    }
  }
}

TEST(M5Detection, ClaimsItsLinesAndSaysWhy) {
  const ReasonCase cases[] = {
      {"formats/site.m5", "m5", "15 of 15 lines are its records (For M5, Adr, PI, TI)"},
      {"formats/site_r5.r5", "m5", "8 of 8 lines are its records (For R5, Adr)"},
      {"formats/site_rec500.rec", "m5",
       "12 of 12 lines are its records (address, point number, X, Y, Z, SD, Hz, V1, Om, th, ih)"},
  };
  for (const ReasonCase& c : cases) ExpectReason(c);
}

// Coordinates computed from the rows equal the hand-worked values (see the other formats' tests):
//   P1: azimuth 90, 50 m level                -> N 1000, E 2050, Z 100
//   P2: azimuth 180, 100 m at zenith 85       -> N 1000 - 100 sin 85 = 900.3805, E 2000,
//                                                Z 100 + 1.5 + 100 cos 85 - 2.0 = 108.2156
//   P4: azimuth 270, 25 m level, rod 2.0      -> N 1000, E 1975, Z 99.5
//   P5: from P4 (instrument 1.6), azimuth 180, 10 m level, rod 1.5 -> N 990, E 1975, Z 99.6
//   In gon (site_rec500.rec), point 12 at zenith 90 gon = 81 degrees:
//                                             -> N 1000 - 100 sin 81 = 901.2312, E 2000,
//                                                Z 100 + 1.5 + 100 cos 81 - 2.0 = 115.1434
TEST(M5Coordinates, EqualTheHandWorkedValues) {
  const CoordinateCase cases[] = {
      {"formats/site.m5",
       {{"P1", 1000.0, 2050.0, 100.0},
        {"P2", 900.3805, 2000.0, 108.2156},
        {"P4", 1000.0, 1975.0, 99.5},
        {"P5", 990.0, 1975.0, 99.6}},
       2},
      {"formats/site_rec500.rec", {{"11", 1000.0, 2050.0, 100.0}, {"12", 901.2312, 2000.0, 115.1434}}, 1},
      {"formats/site_r5.r5", {{"1011", 1000.0, 2050.0, 100.0}, {"1012", 900.3805, 2000.0, 108.2156}}, 1},
  };
  for (const CoordinateCase& c : cases) ExpectCoordinates(c);
}

}  // namespace
}  // namespace quorvane::formats
