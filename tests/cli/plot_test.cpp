#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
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

TEST_F(PlotTest, OnlyTheReductionsToleranceWarningsAreRed) {
  // B1 and B2 are 15" (7 mm at 100 m) off: within reduce's 30", beyond 10".
  struct Case {
    std::vector<std::string> options;
    std::size_t warned;
  };
  const Case cases[] = {{{}, 0}, {{"--tolerance", "20,0.005"}, 0}, {{"--tolerance", "10"}, 2}};
  for (const Case& c : cases) {
    std::vector<std::string> args = {"plot", "--force"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(DataFile("plan_job.txt"));
    args.push_back("job.svg");
    const RunResult result = Run(args);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string svg = Written("job.svg");
    EXPECT_EQ(Count(svg, "class=\"warning\""), c.warned) << (c.options.empty() ? "" : c.options[1]);
    if (c.warned) {
      EXPECT_NE(svg.find("data-name=\"B2\" data-kind=\"backsight\" class=\"warning\"><title>B2: backsight residual "),
                std::string::npos);
    }
  }
}

TEST_F(PlotTest, ALegendNamesTheSymbolsInTheLanguageAsked) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {{"plot", "--force", DataFile("plan_job.txt"), "legend.svg"},
       {">station</text>", ">backsight, known point</text>", ">shot</text>"},
       {">point</text>", ">beyond tolerance</text>"}},
      {{"plot", "--force", "--tolerance", "10,0.005", DataFile("plan_job.txt"), "legend.svg"},
       {">beyond tolerance</text>"},
       {}},
      {{"--lang", "zh", "plot", "--force", DataFile("plan_job.txt"), "legend.svg"},
       {">测站</text>", ">碎部点</text>"},
       {}},
      {{"plot", "--force", "--in-layout", "1", DataFile("points_layout1_comma.txt"), "legend.svg"},
       {">point</text>"},
       {">station</text>"}},
  };
  for (const Case& c : cases) {
    const RunResult result = Run(c.args);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string svg = Written("legend.svg");
    const std::size_t legend = svg.find("<g class=\"legend\"");
    ASSERT_NE(legend, std::string::npos);
    const std::string inside = svg.substr(legend, svg.find("</g>", legend) - legend);
    for (const std::string& text : c.present) EXPECT_NE(inside.find(text), std::string::npos) << text;
    for (const std::string& text : c.absent) EXPECT_EQ(inside.find(text), std::string::npos) << text;
  }
}

double NumberAt(const std::string& text, std::size_t at) {
  double value = 0;
  std::from_chars(text.data() + at, text.data() + text.size(), value);
  return value;
}

// The scale bar's length in pixels and its text.
std::pair<double, std::string> ScaleBarOf(const std::string& svg) {
  const std::size_t group = svg.find("<g class=\"scale\"");
  if (group == std::string::npos) return {0, ""};
  auto attribute = [&](const std::string& name) {
    return NumberAt(svg, svg.find(name + "=\"", group) + name.size() + 2);
  };
  const std::size_t text = svg.find('>', svg.find("<text", group)) + 1;
  return {attribute("x2") - attribute("x1"), svg.substr(text, svg.find('<', text) - text)};
}

TEST_F(PlotTest, TheScaleBarInTheUnitAsked) {
  struct Case {
    std::string unit;
    double metres;
    std::string symbol;
  };
  const Case cases[] = {{"m", 1, " m"}, {"ft", 0.3048, " ft"}, {"usft", 1200.0 / 3937, " US ft"}};
  std::optional<double> pixelsPerMetre;
  std::string points;
  for (const Case& c : cases) {
    const RunResult result = Run({"plot", "--force", "--to-units", c.unit, DataFile("plan_job.txt"), "unit.svg"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string svg = Written("unit.svg");
    const auto [length, text] = ScaleBarOf(svg);
    ASSERT_GT(text.size(), c.symbol.size()) << c.unit;
    EXPECT_EQ(text.substr(text.size() - c.symbol.size()), c.symbol) << text;
    // A round number of the unit, drawn at the picture's one scale.
    const double units = NumberAt(text, 0);
    const double leading = units / std::pow(10.0, std::floor(std::log10(units)));
    EXPECT_TRUE(leading == 1 || leading == 2 || leading == 5) << text;
    if (!pixelsPerMetre) pixelsPerMetre = length / units;
    // The file gives pixels to a hundredth.
    EXPECT_NEAR(length / (units * c.metres), *pixelsPerMetre, *pixelsPerMetre * 1e-4) << text;
    // Only the scale bar changes.
    const std::size_t from = svg.find("<g class=\"points\">");
    const std::string drawn = svg.substr(from, svg.find("<g class=\"labels\"") - from);
    if (points.empty()) points = drawn;
    EXPECT_EQ(drawn, points) << c.unit;
  }
  const RunResult bad = Run({"plot", "--force", "--to-units", "yd", DataFile("plan_job.txt"), "unit.svg"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "quorvane-cli: --to-units: invalid value 'yd'\n");
}

// plan_huge_job.txt and plan_huge_points.txt, written for these tests: a small job (a backsight B1,
// station S1, shots P1 and P2) and three coordinates A, B, C, each with one more point, FAR, at N, E
// (1e200, 1e200). The rest is drawn; FAR is left out and counted.
TEST_F(PlotTest, APointTooFarToDrawIsLeftOutAndCounted) {
  struct Case {
    std::vector<std::string> options;
    std::string input;
    std::size_t drawn;
  };
  const Case cases[] = {
      {{}, "plan_huge_job.txt", 4},
      {{"--in-layout", "1"}, "plan_huge_points.txt", 3},
      {{"--size", "64x48", "--in-layout", "1"}, "plan_huge_points.txt", 3},
  };
  for (const Case& c : cases) {
    for (const std::string output : {"huge.svg", "huge.png"}) {
      std::vector<std::string> args = {"plot", "--force"};
      args.insert(args.end(), c.options.begin(), c.options.end());
      args.push_back(DataFile(c.input));
      args.push_back(output);
      const RunResult result = Run(args);
      ASSERT_EQ(result.status, 0) << c.input << ' ' << output << result.err;
      EXPECT_NE(result.err.find("1 point(s) could not be drawn"), std::string::npos) << result.err;
      if (output == "huge.svg") {
        const std::string svg = Written(output);
        EXPECT_EQ(Count(svg, "data-name="), c.drawn) << c.input;
        EXPECT_EQ(svg.find("data-name=\"FAR\""), std::string::npos) << c.input;
      }
    }
  }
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
