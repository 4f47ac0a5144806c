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

// plan_job.txt: a shot before any station (no point, a warning), backsights B1 100 m north and
// B2 100 m east of station S1 observed 30" apart (residuals of 15" each, over the default 10"),
// and three shots: P1 north-east, P2 south, P3 west.
class PlotTest : public ::testing::Test {
 protected:
  RunResult Run(const std::vector<std::string>& args) const { return RunTool(dir_, args); }
  std::string Written(const std::string& name) const { return ReadBytes(dir_ / name); }

  static std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
  }

  TempFolder folder_{"quorvane-plot-test-"};
  const fs::path& dir_ = folder_.Path();
};

TEST_F(PlotTest, ASmallJobByteForByte) {
  const RunResult result = Run({"plot", "--size", "400x300", DataFile("plan_job.txt"), "job.svg"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Written("job.svg"), ReadBytes(DataFile("plan_job.svg")));
}

// The job's own points as a control list in feet (ours: S1 at N 1000, E 500, Z 20 m, B1 and B2 as the
// job gives them, each divided by 0.3048): read in feet, it draws the very same plan.
TEST_F(PlotTest, AControlListInFeet) {
  std::ofstream(dir_ / "control.ft") << "S1,3280.83989501312,1640.41994750656,65.6167979002625,\r\n"
                                        "B1,3608.92388451444,1640.41994750656,,\r\n"
                                        "B2,3280.83989501312,1968.50393700787,,\r\n";
  const std::vector<std::string> args = {"plot",    "--size",     "400x300",
                                         "--known", "control.ft", "--known-layout",
                                         "2",       "--force",    DataFile("plan_job.txt"),
                                         "job.svg"};
  std::vector<std::string> feet = args;
  feet.insert(feet.begin() + 1, {"--known-units", "ft"});
  RunResult result = Run(feet);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Written("job.svg"), ReadBytes(DataFile("plan_job.svg")));
  // Read as metres, the same list moves every point.
  result = Run(args);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(Written("job.svg"), ReadBytes(DataFile("plan_job.svg")));
  result = Run({"plot", "--known-units", "yd", DataFile("plan_job.txt"), "a.svg"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "quorvane-cli: --known-units: invalid value 'yd'\n");
}

TEST_F(PlotTest, OptionsChangeWhatIsDrawn) {
  struct Case {
    std::vector<std::string> options;
    std::string present;
    std::string absent;
  };
  const Case cases[] = {
      // A wider tolerance takes the backsights' warnings away.
      {{"--tolerance", "20"}, "data-name=\"B1\" data-kind=\"backsight\"/>", "class=\"warning\""},
      {{"--shots"}, "stroke-dasharray", ""},
      {{"--labels", "codes"}, ">WALL</text>", ">P3</text>"},
      {{"--labels", "none"}, "data-name=\"P3\"", ">P3</text>"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"plot", "--force"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(DataFile("plan_job.txt"));
    args.push_back("job.svg");
    const RunResult result = Run(args);
    ASSERT_EQ(result.status, 0) << c.options[0] << result.err;
    const std::string svg = Written("job.svg");
    EXPECT_NE(svg.find(c.present), std::string::npos) << c.options[0];
    if (!c.absent.empty()) {
      EXPECT_EQ(svg.find(c.absent), std::string::npos) << c.options[0];
    }
  }
  ASSERT_EQ(Run({"plot", "--force", "--shots", DataFile("plan_job.txt"), "job.svg"}).status, 0);
  EXPECT_EQ(Count(Written("job.svg"), "stroke-dasharray"), 3u);
}

TEST_F(PlotTest, ACoordinateFileAndAPicture) {
  const RunResult svg = Run({"plot", "--in-layout", "1", DataFile("points_layout1_comma.txt"), "points.svg"});
  ASSERT_EQ(svg.status, 0) << svg.err;
  const std::string text = Written("points.svg");
  EXPECT_EQ(Count(text, "data-kind=\"point\""), 3u);
  EXPECT_NE(text.find("data-name=\"测站\""), std::string::npos);  // GBK in the file, UTF-8 in the drawing

  const RunResult png = Run({"plot", "--size", "320x200", DataFile("plan_job.txt"), "job.PNG"});
  ASSERT_EQ(png.status, 0) << png.err;
  const std::string bytes = Written("job.PNG");
  ASSERT_GT(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // The header's width and height, big-endian.
  EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\x01\x40\0\0\0\xc8", 8));
}

TEST_F(PlotTest, RefusalsSayWhy) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::string job = DataFile("plan_job.txt");
  const Case cases[] = {
      {{"plot", job, "job.pdf"}, 2, "quorvane-cli: job.pdf: the plan is written as a .svg or .png file\n"},
      {{"plot", "--size", "10x300", job, "a.svg"}, 2, "quorvane-cli: --size: invalid value '10x300'\n"},
      {{"plot", "--labels", "all", job, "a.svg"}, 2, "quorvane-cli: --labels: invalid value 'all'\n"},
      {{"plot", "--bogus", job, "a.svg"}, 2, "quorvane-cli: unknown option '--bogus' (see --help)\n"},
      {{"plot", job}, 2, "quorvane-cli: plot: expected INPUT OUTPUT\n"},
      {{"plot", DataFile("codes_in.txt"), "a.svg"}, 1, ""},
  };
  for (const Case& c : cases) {
    const RunResult result = Run(c.args);
    EXPECT_EQ(result.status, c.status) << c.args.back() << result.err;
    if (!c.message.empty()) {
      EXPECT_EQ(result.err, c.message);
    }
    EXPECT_FALSE(fs::exists(dir_ / "a.svg"));
  }
  // An existing picture stays without --force.
  std::ofstream(dir_ / "old.svg") << "old";
  const RunResult kept = Run({"plot", job, "old.svg"});
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(Written("old.svg"), "old");
}

}  // namespace
