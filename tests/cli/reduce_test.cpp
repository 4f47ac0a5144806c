#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_files.h"

namespace {

namespace fs = std::filesystem;
using quorvane::cli_test::DataFile;
using quorvane::cli_test::ReadBytes;
using quorvane::cli_test::RunResult;
using quorvane::cli_test::RunTool;
using quorvane::cli_test::TempFolder;

// The job is the Civil 3D user guide's inverse radial example (points 1 (N 100, E 100), 2 (200, 200),
// 3 (175, 300), 4 (300, 200); from 1 sighting 2 the published angles 24-26-38 to 3 and 341-33-54
// to 4) observed from 1: 2 a coordinate record before the set-up orients it, 4 (a station given later)
// is a check, computed 0.2 mm from its coordinates as the published whole seconds put it; then a
// set-up on 4 without backsight whose point 6 is measured twice, 3 mm apart, and an angles-only
// observation.
class ReduceTest : public ::testing::Test {
 protected:
  RunResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), "reduce");
    return RunTool(dir_, args);
  }
  std::string Read(const std::string& name) { return ReadBytes(dir_ / name); }

  const std::string job_ = DataFile("reduce_job.txt");
  TempFolder folder_{"quorvane-reduce-test-"};
  const fs::path& dir_ = folder_.Path();
};

TEST_F(ReduceTest, WritesTheCoordinatesTheReportAndTheSummary) {
  const struct {
    std::vector<std::string> args;
    std::string output;
    std::string golden;
    std::string err;
  } cases[] = {
      {{"--report", "job.json"},
       "points.txt",
       "reduce_job_points.txt",
       "quorvane-cli: row 11: 9: angles only, no distance\n"
       "quorvane-cli: row 13: set-up 4 has no backsight, no stated orientation and no known point; its circle is "
       "taken as oriented\n"
       "quorvane-cli: 2 set-ups, 7 points, 2 warnings\n"
       "quorvane-cli: 1 names computed more than once: 6 (2x)\n"},
      // The control list moves station 1 by 5 mm, and every shot of it with the station.
      {{"--known", DataFile("reduce_control.txt"), "--layout", "2", "--sep", "tab"},
       "points.txt",
       "reduce_job_control_layout2_tab.txt",
       "quorvane-cli: row 3: station 1 differs from the control list by 0.005 m; the control list's coordinates "
       "are used\n"
       "quorvane-cli: row 11: 9: angles only, no distance\n"
       "quorvane-cli: row 13: set-up 4 has no backsight, no stated orientation and no known point; its circle is "
       "taken as oriented\n"
       "quorvane-cli: 2 set-ups, 7 points, 3 warnings\n"
       "quorvane-cli: 1 names computed more than once: 6 (2x)\n"},
      {{"--lang", "zh"},
       "points.dxf",
       "reduce_job.dxf",
       "quorvane-cli: 第 11 行: 9: 只有角度，没有距离\n"
       "quorvane-cli: 第 13 行: 测站 4 没有后视、没有给定方位、也没有已知点；按度盘已定向计算\n"
       "quorvane-cli: 2 个测站，7 个点，2 条警告\n"
       "quorvane-cli: 1 个点名计算了不止一次：6（2 次）\n"},
      {{"--to", "dxf"}, "points.txt", "reduce_job.dxf", ""},
      // The name's extension in any case, as traverse and adjust take it.
      {{}, "POINTS.Dxf", "reduce_job.dxf", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    std::vector<std::string> args = c.args;
    args.push_back(job_);
    args.push_back(c.output);
    const RunResult run = Run(args);
    EXPECT_EQ(run.status, 0);
    if (!c.err.empty()) {
      EXPECT_EQ(run.err, c.err);
    }
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Read(c.output), ReadBytes(DataFile(c.golden)));
    fs::remove(dir_ / c.output);
  }
  // The report's keys and numbers, byte for byte.
  EXPECT_EQ(Read("job.json"), ReadBytes(DataFile("reduce_job_report.json")));
}

TEST_F(ReduceTest, NothingComputedOrNothingWrittenFails) {
  std::ofstream(dir_ / "shot.txt") << "SA      ,P,1.5,\r\nHV      ,1.0000,90.0000,\r\n";
  std::ofstream(dir_ / "taken.txt") << "keep";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"shot.txt", "out.txt"},
       1,
       "quorvane-cli: row 1: the job has no set-up record; its observations are reduced from one set-up at the "
       "origin 0.000,0.000,0.000\n"
       "quorvane-cli: row 1: P: angles only, no distance\n"
       "quorvane-cli: 1 set-ups, 0 points, 2 warnings\n"
       "quorvane-cli: no coordinates could be computed\n"},
      {{job_, "taken.txt"}, 1, "quorvane-cli: taken.txt exists; use --force to replace it\n"},
      {{"--report", "taken.txt", job_, "out.txt"}, 1, "quorvane-cli: taken.txt exists; use --force to replace it\n"},
      {{"missing.mea", "out.txt"}, 1, "quorvane-cli: missing.mea: unable to open file\n"},
      {{"--known", "missing.txt", job_, "out.txt"}, 1, "quorvane-cli: missing.txt: unable to open file\n"},
      {{"--known-layout", "7", job_, "out.txt"}, 2, "quorvane-cli: --known-layout: invalid value '7'\n"},
      {{"--known-sep", "semicolon", job_, "out.txt"}, 2, "quorvane-cli: --known-sep: invalid value 'semicolon'\n"},
      {{"--refraction", "x", job_, "out.txt"}, 2, "quorvane-cli: --refraction: invalid value 'x'\n"},
      {{"--to", "measure", job_, "out.txt"}, 2, "quorvane-cli: --to: invalid value 'measure'\n"},
      {{"--orient", "all", job_, "out.txt"}, 2, "quorvane-cli: --orient: invalid value 'all'\n"},
      {{"--origin", "1,2,3,4", job_, "out.txt"}, 2, "quorvane-cli: --origin: invalid value '1,2,3,4'\n"},
      {{"--tolerance", "30;0.02", job_, "out.txt"}, 2, "quorvane-cli: --tolerance: invalid value '30;0.02'\n"},
      {{"--tolerance", "30,0.02,0.05,1", job_, "out.txt"},
       2,
       "quorvane-cli: --tolerance: invalid value '30,0.02,0.05,1'\n"},
      {{"--tolerance", "30,0.02,-1", job_, "out.txt"}, 2, "quorvane-cli: --tolerance: invalid value '30,0.02,-1'\n"},
      {{"--scale", "0", job_, "out.txt"}, 2, "quorvane-cli: --scale: invalid value '0'\n"},
      {{"--known-units", "feet", job_, "out.txt"}, 2, "quorvane-cli: --known-units: invalid value 'feet'\n"},
      {{"--to-units", "yd", job_, "out.txt"}, 2, "quorvane-cli: --to-units: invalid value 'yd'\n"},
      {{"--repeated", "average", job_, "out.txt"}, 2, "quorvane-cli: --repeated: invalid value 'average'\n"},
      {{"--keep", "angle", job_, "out.txt"}, 2, "quorvane-cli: unknown option '--keep' (see --help)\n"},
      {{job_}, 2, "quorvane-cli: reduce: expected INPUT OUTPUT\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const RunResult run = Run(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_FALSE(fs::exists(dir_ / "out.txt"));
  }
  EXPECT_EQ(Read("taken.txt"), "keep");
}

TEST_F(ReduceTest, CurvatureAndRefractionOnRequestChangeOnlyHeights) {
  const RunResult plain = Run({job_, "plain.txt"});
  const RunResult refracted = Run({"--refraction", "0.13", job_, "refracted.txt"});
  ASSERT_EQ(plain.status, 0);
  ASSERT_EQ(refracted.status, 0);
  // Point 3 at 213.6 m: (1 − 0.13)·213.6² / (2·6371000) = 0.0031 m higher.
  const std::string line = "3,299.9999,175.0002,50.0031,TREE\r\n";
  EXPECT_NE(Read("refracted.txt").find(line), std::string::npos) << Read("refracted.txt");
  EXPECT_EQ(Read("plain.txt"), ReadBytes(DataFile("reduce_job_points.txt")));
}

// Another instrument's file, found by its content; its gon readings count in full, not as the table's
// rounded D.MMSS (worked in instrument_coordinates_test.cpp: 999.99372 from the file, 999.99418 from
// the rounded text). plot reads the same file without being told its format.
TEST_F(ReduceTest, AnInstrumentFileKeepsItsOwnPrecision) {
  std::ofstream(dir_ / "job.raw") << "CO,Nikon RAW data format V2.00\r\nCO,Angle Units: Gons\r\n"
                                     "UP,K1,,1000.000,2000.000,100.000,\r\nST,K1,,,,1.500,0.0000,0.0000\r\n"
                                     "SS,K2,1.500,2000.000,100.0002,100.0000,,\r\n";
  const RunResult run = Run({"job.raw", "points.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(Read("points.txt").find("999.9937,"), std::string::npos) << Read("points.txt");
  const RunResult plot = RunTool(dir_, {"plot", "job.raw", "job.svg"});
  EXPECT_EQ(plot.status, 0) << plot.err;
  EXPECT_NE(Read("job.svg").find("K2"), std::string::npos);
}

// Point 6 is measured twice from station 4 (N 300, E 200) due east, 50.0000 and 50.0030 m: the
// output gets both computations, their mean, the first or the last; every other line stays.
TEST_F(ReduceTest, ARepeatedNameIsWrittenAsAsked) {
  const std::string all = ReadBytes(DataFile("reduce_job_points.txt"));
  const std::string first = "6,250.0000,300.0000,50.0000,\r\n";
  const std::string last = "6,250.0030,300.0000,50.0000,\r\n";
  ASSERT_NE(all.find(first + last), std::string::npos) << all;
  const std::string without = all.substr(0, all.find(first + last));
  const struct {
    std::string rule;
    std::string points;
  } cases[] = {
      {"all", all},
      {"first", without + first},
      {"last", without + last},
      {"mean", without + "6,250.0015,300.0000,50.0000,\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    const RunResult run = Run({"--repeated", c.rule, "--report", c.rule + ".json", job_, c.rule + ".txt"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Read(c.rule + ".txt"), c.points);
    // The report lists the name with both computations whatever is written.
    EXPECT_EQ(Read(c.rule + ".json"), ReadBytes(DataFile("reduce_job_report.json")));
  }
}

// A control list written with semicolons but read with commas: every row is a name without
// coordinates. The job is not computed on what is left; each row is named with why.
TEST_F(ReduceTest, AControlListRowThatCannotBeReadStopsTheCommand) {
  std::ofstream(dir_ / "control.txt") << "1;100.0050;100.0000;50.0000;CP\r\n2;200;200;;\r\n";
  const RunResult run = Run({"--known", "control.txt", job_, "out.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "quorvane-cli: control.txt, line 1: N '' is not a number; the control list must be mended first\n"
            "quorvane-cli: control.txt, line 2: N '' is not a number; the control list must be mended first\n");
  EXPECT_FALSE(fs::exists(dir_ / "out.txt"));
}

// A job, a control list and the coordinates written, all in feet. S1 is given in the control list
// (ours) at N 5000, E 6000, Z 200 ft; point 1 lies 100 ft due east of it, level, with equal
// instrument and target heights (formats/no_units.rw5, read in feet as --units says).
TEST_F(ReduceTest, AControlListAndTheOutputInFeet) {
  std::ofstream(dir_ / "control.ft") << "S1,5000,6000,200,CP\r\n";
  const std::string job = DataFile("formats/no_units.rw5");
  const struct {
    std::vector<std::string> units;
    std::string points;
  } cases[] = {
      {{"--units", "ft", "--known-units", "ft", "--to-units", "ft"},
       "S1,5000.0000,6000.0000,200.0000,CTRL\r\n1,5000.0000,6100.0000,200.0000,EAST\r\n"},
      // The same list in US survey feet, the job and output too: the feet come back as they went in.
      {{"--units", "usft", "--known-units", "usft", "--to-units", "usft"},
       "S1,5000.0000,6000.0000,200.0000,CTRL\r\n1,5000.0000,6100.0000,200.0000,EAST\r\n"},
      // Written in metres: 5000 ft is 1524 m, the shot 30.48 m from it.
      {{"--units", "ft", "--known-units", "ft"},
       "S1,1524.0000,1828.8000,60.9600,CTRL\r\n1,1524.0000,1859.2800,60.9600,EAST\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units.back());
    std::vector<std::string> args = c.units;
    args.insert(args.end(), {"--known", "control.ft", "--known-layout", "2", "--layout", "2", job, "out.txt"});
    const RunResult run = Run(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Read("out.txt"), c.points);
    fs::remove(dir_ / "out.txt");
  }

  // The drawing says it is in feet; the report stays in metres and says so.
  const RunResult run = Run({"--to-units", "ft", "--report", "job.json", job_, "job.dxf"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Read("job.dxf").starts_with("  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$INSUNITS\r\n 70\r\n2\r\n"));
  // Point 6 at N 300, E 250 m.
  EXPECT_NE(Read("job.dxf").find("CIRCLE\r\n8\r\nMain\r\n10\r\n820.2100\r\n20\r\n984.2520\r\n"), std::string::npos)
      << Read("job.dxf");
  EXPECT_TRUE(Read("job.json")
                  .starts_with("{\"units\": {\"lengths\": \"m\", \"output\": \"ft\", \"file_length\": \"m\", "
                               "\"file_length_assumed\": false, \"file_angle\": \"dms\", "
                               "\"file_angle_assumed\": false},\n"));
  EXPECT_NE(Read("job.json").find("\"N\": 100.0000, \"E\": 100.0000"), std::string::npos);
}

// formats/usfeet_warnings.rw5 (ours, after Carlson's RW5 record description): US survey feet the
// file does not state, a negative slope distance on line 9 and a check of K2 on line 10 that lands
// 0.133 ft from it. The warnings name those lines and quote feet; the report says the unit was assumed.
TEST_F(ReduceTest, AnotherMakersFileIsNamedByItsLinesInItsOwnUnit) {
  const std::string job = DataFile("formats/usfeet_warnings.rw5");
  const RunResult run = Run({"--units", "usft", "--report", "job.json", job, "points.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "quorvane-cli: " + job +
                ": the file states no length unit; its lengths are read as US survey feet\n"
                "quorvane-cli: line 9: 1: a slope distance of -12.0000 is impossible\n"
                "quorvane-cli: line 10: K2: check lands 0.133 usft and -36.0\" from its known coordinates, beyond the "
                "tolerance of 0.066 usft\n"
                "quorvane-cli: 1 set-ups, 6 points, 2 warnings\n");
  const std::string report = Read("job.json");
  EXPECT_TRUE(
      report.starts_with("{\"units\": {\"lengths\": \"m\", \"output\": \"m\", \"file_length\": \"usft\", "
                         "\"file_length_assumed\": true, \"file_angle\": \"dms\", \"file_angle_assumed\": false},\n"))
      << report;
  EXPECT_NE(report.find("{\"row\": 11, \"line\": 9, \"text\": \"1: a slope distance of -12.0000 is impossible\"}"),
            std::string::npos)
      << report;
}

}  // namespace
