#include "cli/plot_command.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "cli/cli.h"
#include "cli/cli_common.h"
#include "exchange/coordinate_layouts.h"
#include "model/table.h"
#include "model/text_formats.h"
#include "plan/plan.h"
#include "plan/plan_drawing.h"
#include "plan/plan_index.h"
#include "plan/svg_writer.h"
#include "platform/atomic_file.h"
#include "platform/code_page.h"
#include "platform/plan_painter.h"

namespace quorvane::cli {
namespace {

constexpr std::string_view kWithValue[] = {"--from",      "--in-layout",    "--in-sep",    "--code-page",
                                           "--labels",    "--size",         "--lang",      "--known",
                                           "--tolerance", "--known-layout", "--known-sep", "--refraction"};
// The picture's side in pixels: small enough for any image, large enough to be seen.
constexpr int kMinSide = 16;
constexpr int kMaxSide = 20000;
constexpr double kMarginPx = 30;

struct PlotOptions {
  Lang lang = Lang::English;
  std::vector<std::string> operands;
  std::optional<InputKind> from;
  std::optional<int> inLayout;
  std::optional<char> inSeparator;
  std::string codePage = "GBK";
  plan::Labels labels = plan::Labels::Names;
  int width = 800;
  int height = 600;
  bool shots = false;
  bool force = false;
};

Stop Usage(Lang lang, TextId id, std::initializer_list<std::string_view> args) {
  return {kExitUsage, FormatText(id, lang, args)};
}

bool TakesValue(std::string_view name) {
  return std::find(std::begin(kWithValue), std::end(kWithValue), name) != std::end(kWithValue);
}

// "WxH" with both sides within the limits.
bool ParseSize(std::string_view value, PlotOptions& options) {
  const std::size_t x = value.find('x');
  if (x == std::string_view::npos) return false;
  const auto width = ParseInt32(value.substr(0, x));
  const auto height = ParseInt32(value.substr(x + 1));
  if (!width || !height) return false;
  for (const int side : {width.Value(), height.Value()}) {
    if (side < kMinSide || side > kMaxSide) return false;
  }
  options.width = width.Value();
  options.height = height.Value();
  return true;
}

bool ApplyOption(std::string_view name, std::string_view value, PlotOptions& options) {
  if (name == "--from") {
    if (value == "measure") options.from = InputKind::Measure;
    if (value == "coordinate") options.from = InputKind::Coordinate;
    return value == "measure" || value == "coordinate";
  }
  if (name == "--in-layout") return (options.inLayout = LayoutNumbered(value)).has_value();
  if (name == "--in-sep") return (options.inSeparator = SeparatorOf(value)).has_value();
  if (name == "--code-page") {
    options.codePage = value;
    return true;
  }
  if (name == "--labels") {
    constexpr std::pair<std::string_view, plan::Labels> kLabels[] = {
        {"names", plan::Labels::Names}, {"codes", plan::Labels::Codes}, {"none", plan::Labels::None}};
    for (const auto& [word, labels] : kLabels) {
      if (value == word) options.labels = labels;
    }
    return value == "names" || value == "codes" || value == "none";
  }
  if (name == "--size") return ParseSize(value, options);
  return true;  // --lang was taken before
}

std::optional<Stop> ParsePlotArguments(const std::vector<std::string>& args, PlotOptions& options) {
  bool optionsEnded = false;
  bool commandSeen = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (optionsEnded || !arg.starts_with("--")) {
      if (commandSeen) {
        options.operands.emplace_back(arg);
      } else {
        commandSeen = true;
      }
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--force" || arg == "--shots") {
      (arg == "--force" ? options.force : options.shots) = true;
    } else {
      const std::size_t equals = arg.find('=');
      const std::string_view name = arg.substr(0, equals);
      if (!TakesValue(name)) return Usage(options.lang, TextId::CliUnknownOption, {arg});
      std::string_view value;
      if (equals != std::string_view::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return Usage(options.lang, TextId::CliMissingValue, {name});
      }
      if (name == "--lang") {
        if (value != "en" && value != "zh") return Usage(options.lang, TextId::CliInvalidValue, {name, value});
        options.lang = value == "zh" ? Lang::Chinese : Lang::English;
      } else if (!ApplyOption(name, value, options)) {
        return Usage(options.lang, TextId::CliInvalidValue, {name, value});
      }
    }
  }
  return std::nullopt;
}

// Text needs fonts, and Qt's fonts need a GUI application; no display is used.
std::unique_ptr<QGuiApplication> GuiForImages() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "quorvane-cli";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

std::string PngBytes(const plan::Drawing& drawing) {
  const auto gui = GuiForImages();
  return PlanPngBytes(drawing);
}

Stop Plot(PlotOptions& options) {
  const Lang lang = options.lang;
  if (options.operands.size() != 2) return Usage(lang, TextId::CliExpectedOperands, {"plot", "INPUT OUTPUT"});
  const std::string& input = options.operands[0];
  const std::string& output = options.operands[1];
  const bool png = EndsWithNoCase(output, ".png");
  if (!png && !EndsWithNoCase(output, ".svg")) return Usage(lang, TextId::CliPlotOutputType, {output});
  const CodePage codePage(QString::fromStdString(options.codePage));
  if (!codePage.IsValid()) return Usage(lang, TextId::CliInvalidValue, {"--code-page", options.codePage});
  if (!options.from)
    options.from = options.inLayout || options.inSeparator ? InputKind::Coordinate : InputKind::Measure;

  std::error_code ignored;
  if (std::filesystem::equivalent(input, output, ignored)) {
    return Stop{kExitFailed, FormatText(TextId::CliSameFile, lang, {output})};
  }
  if (!options.force && std::filesystem::exists(std::filesystem::symlink_status(output, ignored))) {
    return Stop{kExitFailed, FormatText(TextId::CliOutputExists, lang, {output})};
  }

  Table table;
  if (auto stop = LoadInputTable(*options.from, options.inLayout.value_or(0), options.inSeparator.value_or(','), input,
                                 table, lang)) {
    return *stop;
  }
  const auto decode = [&](std::string_view cells) { return codePage.Decode(cells).toStdString(); };
  const plan::Plan plan = plan::PlanFromCoordinates(table, decode);
  if (plan.points.empty()) return Stop{kExitFailed, FormatText(TextId::CliPlotNothing, lang, {input})};

  const plan::PlanIndex index(plan);
  plan::DrawOptions draw;
  draw.labels = options.labels;
  draw.shotLinks = options.shots;
  draw.everyPoint = true;  // a file keeps every point, each its own element
  const plan::Drawing drawing =
      plan::Draw(plan, index, plan::FitView(index.Extent(), options.width, options.height, kMarginPx), draw);
  const std::string bytes = png ? PngBytes(drawing) : plan::SvgOf(drawing, plan);
  if (auto failure = WriteFileAtomically(output, bytes)) return Stop{kExitFailed, failure->Message(lang)};
  return {kExitOk, {}};
}

}  // namespace

bool IsPlotCommand(const std::vector<std::string>& args) {
  for (const auto& arg : args) {
    if (arg == "--help" || arg == "--version") return false;
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") return i + 1 < args.size() && args[i + 1] == "plot";
    if (args[i].starts_with("--")) {
      if (TakesValue(args[i]) && args[i].find('=') == std::string::npos) ++i;
      continue;
    }
    return args[i] == "plot";
  }
  return false;
}

int RunPlotCommand(const std::vector<std::string>& args, std::ostream& err) {
  PlotOptions options;
  Stop stop = ParsePlotArguments(args, options).value_or(Stop{kExitOk, {}});
  if (stop.status == kExitOk) stop = Plot(options);
  if (!stop.message.empty()) err << kProgram << stop.message << '\n';
  return stop.status;
}

}  // namespace quorvane::cli
