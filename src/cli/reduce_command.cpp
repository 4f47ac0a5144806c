#include "cli/reduce_command.h"

#include <QString>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <utility>

#include "cli/cli.h"
#include "cli/cli_common.h"
#include "cli/format_commands.h"
#include "exchange/coordinate_export.h"
#include "exchange/coordinate_import.h"
#include "exchange/coordinate_layouts.h"
#include "files/file_probe.h"
#include "files/measure_file.h"
#include "files/record_reader.h"
#include "model/table_ops.h"
#include "model/text_formats.h"
#include "platform/atomic_file.h"
#include "platform/code_page.h"
#include "survey/reduce.h"

namespace quorvane::cli {
namespace {

constexpr std::string_view kWithValue[] = {
    "--lang",  "--known",     "--known-layout", "--known-sep",   "--refraction", "--report",
    "--to",    "--layout",    "--sep",          "--code-page",   "--orient",     "--origin",
    "--scale", "--tolerance", "--units",        "--known-units", "--to-units",   "--repeated"};
// The computations of a name computed more than once that are written, as --repeated names them.
constexpr std::pair<std::string_view, survey::RepeatedRule> kRepeatedRules[] = {{"all", survey::RepeatedRule::All},
                                                                                {"mean", survey::RepeatedRule::Mean},
                                                                                {"first", survey::RepeatedRule::First},
                                                                                {"last", survey::RepeatedRule::Last}};
// The repeated names the summary lists; the report has them all.
constexpr std::size_t kRepeatedNamesShown = 10;

// What the options ask for, checked before anything is read.
struct Request {
  std::string input;
  std::string output;
  std::string known;
  int knownLayout = 0;
  char knownSeparator = ',';
  bool drawing = false;
  int layout = 0;
  char separator = ',';
  survey::ReduceOptions reduce;
  formats::ReadOptions read;  // --units
  LengthUnit knownUnit = LengthUnit::Metres;
  LengthUnit toUnit = LengthUnit::Metres;
  survey::RepeatedRule repeated = survey::RepeatedRule::All;
};

std::optional<Stop> Invalid(const CommandOptions& options, std::string_view name) {
  return Usage(options.lang, TextId::CliInvalidValue, {name, ValueOf(options, name)});
}

// Layouts are numbered 1..6 as the window lists them.
std::optional<Stop> LayoutOption(const CommandOptions& options, std::string_view name, int& layout) {
  if (!options.values.contains(name)) return std::nullopt;
  const Result<std::int32_t> number = ParseInt32(ValueOf(options, name));
  if (!number || number.Value() < 1 || number.Value() > kLayoutCount) return Invalid(options, name);
  layout = number.Value() - 1;
  return std::nullopt;
}

std::optional<Stop> SeparatorOption(const CommandOptions& options, std::string_view name, char& separator) {
  if (!options.values.contains(name)) return std::nullopt;
  const std::optional<Separator> named = SeparatorNamed(ValueOf(options, name));
  if (!named) return Invalid(options, name);
  separator = SeparatorChar(*named);
  return std::nullopt;
}

std::optional<Stop> ParseRequest(const CommandOptions& options, Request& request) {
  if (auto stop =
          OnlyOptions(options, {"--known", "--known-layout", "--known-sep", "--refraction", "--report", "--to",
                                "--layout", "--sep", "--code-page", "--force", "--orient", "--origin", "--scale",
                                "--tolerance", "--units", "--known-units", "--to-units", "--repeated"}))
    return stop;
  if (const auto bad = ReduceOptionsFrom(options, request.reduce)) return Invalid(options, *bad);
  if (options.operands.size() != 2) return Usage(options.lang, TextId::CliExpectedOperands, {"reduce", "INPUT OUTPUT"});
  request.input = options.operands[0];
  request.output = options.operands[1];
  request.known = ValueOf(options, "--known");
  if (auto stop = LayoutOption(options, "--known-layout", request.knownLayout)) return stop;
  if (auto stop = SeparatorOption(options, "--known-sep", request.knownSeparator)) return stop;
  request.layout = LayoutIndexForPath(request.output).value_or(0);
  if (auto stop = LayoutOption(options, "--layout", request.layout)) return stop;
  if (auto stop = SeparatorOption(options, "--sep", request.separator)) return stop;
  const std::string to = ValueOf(options, "--to");
  if (to.empty()) {
    const std::string_view output = request.output;
    request.drawing = output.size() >= 4 && (output.ends_with(".dxf") || output.ends_with(".DXF"));
  } else if (to == "dxf" || to == "coordinate") {
    request.drawing = to == "dxf";
  } else {
    return Invalid(options, "--to");
  }
  for (const auto& [name, unit] :
       {std::pair{"--units", &request.read.assumedLength}, std::pair{"--known-units", &request.knownUnit},
        std::pair{"--to-units", &request.toUnit}}) {
    if (!LengthUnitOption(options, name, *unit)) return Invalid(options, name);
  }
  if (options.values.contains("--repeated")) {
    const std::string rule = ValueOf(options, "--repeated");
    const auto named = std::find_if(std::begin(kRepeatedRules), std::end(kRepeatedRules),
                                    [&](const auto& entry) { return entry.first == rule; });
    if (named == std::end(kRepeatedRules)) return Invalid(options, "--repeated");
    request.repeated = named->second;
  }
  if (options.values.contains("--refraction")) {
    const Result<double> k = ParseDouble(ValueOf(options, "--refraction"));
    // The coefficient of refraction is a small fraction; 1 and over would turn the correction round.
    if (!k || k.Value() < 0 || k.Value() >= 1) return Invalid(options, "--refraction");
    request.reduce.refraction = k.Value();
  }
  return std::nullopt;
}

// "2 names computed more than once: 4 (2x), 6 (3x)", the first names of a long list only.
std::string RepeatedSummary(const std::vector<survey::Repeated>& repeated, Lang lang, const survey::ToUtf8& toUtf8) {
  std::string names;
  for (std::size_t i = 0; i < repeated.size() && i < kRepeatedNamesShown; ++i) {
    if (i > 0) names += ", ";
    names +=
        FormatText(TextId::SurveyRepeatedName, lang, {toUtf8(repeated[i].name), std::to_string(repeated[i].count)});
  }
  if (repeated.size() > kRepeatedNamesShown) names += ", \xE2\x80\xA6";
  return FormatText(TextId::SurveyRepeatedSummary, lang, {std::to_string(repeated.size()), names});
}

std::optional<Stop> RefuseOutputs(const CommandOptions& options, const Request& request) {
  std::error_code ignored;
  const std::string report = ValueOf(options, "--report");
  for (const std::string& path : {request.output, report}) {
    if (path.empty()) continue;
    // Replacing the job or the control list with a result would lose it, --force or not.
    for (const std::string& source : {request.input, request.known}) {
      if (!source.empty() && std::filesystem::equivalent(source, path, ignored))
        return Stop{kExitFailed, FormatText(TextId::CliSameFile, options.lang, {path})};
    }
    if (auto stop = RefuseExisting(options, path)) return stop;
  }
  return std::nullopt;
}

Stop Reduce(const CommandOptions& options, std::ostream& err) {
  const Lang lang = options.lang;
  Request request;
  if (auto stop = ParseRequest(options, request)) return *stop;
  std::optional<CodePage> named;
  if (auto stop = CodePageOption(options, named)) return *stop;
  const CodePage& codePage = *named;
  if (auto stop = RefuseOutputs(options, request)) return *stop;

  const survey::ToUtf8 toUtf8 = [&codePage](std::string_view cells) { return codePage.Decode(cells).toStdString(); };
  std::vector<survey::KnownPoint> control;
  if (auto stop = LoadControlList(request.known, request.knownLayout, request.knownSeparator, request.knownUnit, lang,
                                  control, err))
    return *stop;
  survey::Job job;
  // Another instrument's file is read by the format its content shows.
  if (auto stop = LoadJobInput(request.input, {{}, true, nullptr, &err, request.read}, lang, job)) return *stop;

  const survey::Reduction reduction = survey::Reduce(job, control, request.reduce);
  for (const survey::Warning& warning : reduction.warnings)
    err << kProgram
        << FormatText(TextId::SurveyRowWarning, lang,
                      {std::to_string(warning.row), survey::WarningText(warning.what, lang, toUtf8)})
        << '\n';
  err << kProgram
      << FormatText(TextId::SurveySummary, lang,
                    {std::to_string(reduction.setups.size()), std::to_string(reduction.points.size()),
                     std::to_string(reduction.warnings.size())})
      << '\n';
  if (!reduction.repeated.empty()) err << kProgram << RepeatedSummary(reduction.repeated, lang, toUtf8) << '\n';

  if (const std::string report = ValueOf(options, "--report"); !report.empty()) {
    if (auto failure = WriteFileAtomically(report, survey::ReportJson(reduction, lang, toUtf8, request.toUnit)))
      return Stop{kExitFailed, failure->Message(lang)};
  }
  if (reduction.points.empty()) return Stop{kExitFailed, std::string(Text(TextId::SurveyNothingComputed, lang))};
  // Every computation is the reduction's own list: no copy of a million points.
  const std::vector<survey::ReducedPoint> chosen = request.repeated == survey::RepeatedRule::All
                                                       ? std::vector<survey::ReducedPoint>()
                                                       : survey::PointsToWrite(reduction, request.repeated);
  const std::span<const survey::ReducedPoint> points =
      request.repeated == survey::RepeatedRule::All ? std::span<const survey::ReducedPoint>(reduction.points) : chosen;
  if (auto failure = WriteComputedPoints(request.output, points, request.drawing, request.layout, request.separator,
                                         request.toUnit))
    return Stop{kExitFailed, failure->Message(lang)};
  return {kExitOk, {}};
}

}  // namespace

bool IsReduceCommand(const std::vector<std::string>& args) { return CommandWord(args) == "reduce"; }

int RunReduceCommand(const std::vector<std::string>& args, std::ostream& err) {
  return RunCommand(
      args, kWithValue, {}, [&](CommandOptions& options) { return Reduce(options, err); }, err);
}

}  // namespace quorvane::cli
