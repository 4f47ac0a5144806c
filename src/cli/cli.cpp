#include "cli/cli.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "cli/transfer_commands.h"
#include "files/file_probe.h"
#include "files/gts7_writer.h"
#include "files/measure_file.h"
#include "files/measure_text_writer.h"
#include "files/record_reader.h"
#include "files/text_lines.h"
#include "model/table_ops.h"
#include "model/texts.h"
#include "platform/atomic_file.h"
#include "platform/code_page.h"

namespace quorvane::cli {
namespace {

constexpr std::string_view kProgram = "quorvane-cli: ";

// A message for stderr with its exit status.
struct Stop {
  int status;
  std::string message;
};

enum class Output { Measure, Gts7 };

struct Options {
  Lang lang = Lang::English;
  std::string command;
  std::vector<std::string> operands;
  std::optional<Output> to;
  std::uint32_t keep = smAngle | smDistance | smCoordinate;
  bool force = false;
  bool help = false;
  bool version = false;
  std::optional<Stop> unknownOption;
};

Stop Usage(Lang lang, TextId id, std::initializer_list<std::string_view> args) {
  return {kExitUsage, FormatText(id, lang, args)};
}

// Record types and the tags of the lines they give.
constexpr std::string_view kRecordTags[] = {"",      "STA/NEZ", "SA/HV",  "SD/HVD", "SS/NEZ",
                                            "SA/HV", "SD/HVD",  "SD/HVD", "SC/NEZ"};

// The language must be known before any message, wherever --lang stands.
std::optional<Stop> FindLanguage(const std::vector<std::string>& args, Lang& lang) {
  for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
    std::string_view value;
    if (args[i] == "--lang") {
      if (i + 1 == args.size()) return Usage(lang, TextId::CliMissingValue, {"--lang"});
      value = args[i + 1];
    } else if (args[i].starts_with("--lang=")) {
      value = std::string_view(args[i]).substr(7);
    } else {
      continue;
    }
    if (value == "en") {
      lang = Lang::English;
    } else if (value == "zh") {
      lang = Lang::Chinese;
    } else {
      return Usage(lang, TextId::CliInvalidValue, {"--lang", value});
    }
  }
  return std::nullopt;
}

std::optional<Stop> ParseKeep(std::string_view list, Options& options) {
  std::uint32_t mask = 0;
  std::string_view rest = list;
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::string_view word = rest.substr(0, comma);
    if (word == "angle") {
      mask |= smAngle;
    } else if (word == "distance") {
      mask |= smDistance;
    } else if (word == "coordinate") {
      mask |= smCoordinate;
    } else {
      return Usage(options.lang, TextId::CliInvalidValue, {"--keep", list});
    }
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  options.keep = mask;
  return std::nullopt;
}

std::optional<Stop> ApplyOption(std::string_view name, std::string_view value, Options& options) {
  const auto notSupported = [&](std::string_view what) {
    return Stop{kExitUsage, FormatText(TextId::CliNotSupported, options.lang, {what})};
  };
  if (name == "--from") {
    if (value == "measure") return std::nullopt;
    if (value == "coordinate" || value == "code") return notSupported("--from " + std::string(value));
  } else if (name == "--to") {
    if (value == "measure") {
      options.to = Output::Measure;
      return std::nullopt;
    }
    if (value == "gts7") {
      options.to = Output::Gts7;
      return std::nullopt;
    }
    if (value == "coordinate" || value == "dxf" || value == "code") return notSupported("--to " + std::string(value));
  } else if (name == "--keep") {
    return ParseKeep(value, options);
  } else if (name == "--lang") {
    return std::nullopt;  // already taken by FindLanguage
  } else {
    return notSupported(name);  // --in-layout, --in-sep, --layout, --sep
  }
  return Usage(options.lang, TextId::CliInvalidValue, {name, value});
}

std::optional<Stop> ParseArguments(const std::vector<std::string>& args, Options& options) {
  static constexpr std::string_view kWithValue[] = {"--from",      "--to",     "--keep",   "--lang",
                                                    "--in-layout", "--in-sep", "--layout", "--sep"};
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (optionsEnded || !arg.starts_with("--") || arg == "--") {
      if (arg == "--" && !optionsEnded) {
        optionsEnded = true;
      } else if (options.command.empty()) {
        options.command = arg;
      } else {
        options.operands.emplace_back(arg);
      }
      continue;
    }
    if (arg == "--force" || arg == "--help" || arg == "--version") {
      (arg == "--force" ? options.force : arg == "--help" ? options.help : options.version) = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    if (std::find(std::begin(kWithValue), std::end(kWithValue), name) == std::end(kWithValue)) {
      // Reported after the command is known: the commands still to come have options of their own.
      if (!options.unknownOption) options.unknownOption = Usage(options.lang, TextId::CliUnknownOption, {arg});
      continue;
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return Usage(options.lang, TextId::CliMissingValue, {name});
    }
    if (auto stop = ApplyOption(name, value, options)) return stop;
  }
  return std::nullopt;
}

// What Open loaded, or why it loaded nothing.
std::optional<Stop> LoadFailure(const std::string& path, const MeasureFileLoad& load, Lang lang) {
  const std::string where = path + ": ";
  if (load.probe < 0) return Stop{kExitFailed, where + std::string(ProbeErrorText(load.probe, lang))};
  if (load.readResult != rrOk) return Stop{kExitFailed, where + std::string(LoadErrorText(load.readResult, lang))};
  if (load.textError) return Stop{kExitFailed, load.textError->Message(lang)};
  return std::nullopt;
}

Stop Info(const Options& options, std::ostream& out) {
  const Lang lang = options.lang;
  if (options.operands.size() != 1) return Usage(lang, TextId::CliExpectedOperands, {"info", "FILE"});
  const std::string& path = options.operands[0];
  const MeasureFileLoad load = LoadMeasureFile(path);
  if (load.probe < 0) return *LoadFailure(path, load, lang);

  out << FormatText(TextId::CliInfoFile, lang, {path}) << '\n';
  const bool binary = load.probe == pkBinary;
  out << FormatText(TextId::CliInfoKind, lang, {Text(binary ? TextId::CliInfoBinary : TextId::CliInfoText, lang)})
      << '\n';
  if (auto failure = LoadFailure(path, load, lang)) return *failure;
  if (binary) {
    const RecordCensus census = CountRecordsInFile(path);
    if (census.result != rrOk) return Stop{kExitFailed, path + ": " + std::string(LoadErrorText(census.result, lang))};
    out << FormatText(TextId::CliInfoRecords, lang, {std::to_string(census.Records())}) << '\n';
    for (int type = 1; type <= 8; ++type) {
      if (census.byType[type] == 0) continue;
      out << FormatText(TextId::CliInfoRecordType, lang,
                        {std::to_string(type), kRecordTags[type], std::to_string(census.byType[type])})
          << '\n';
    }
  }
  out << FormatText(TextId::CliInfoLines, lang, {std::to_string(load.lines.size())}) << '\n';
  return {kExitOk, {}};
}

// The output format by --to, else by the output name as Save chooses it.
std::optional<Stop> ResolveOutput(Options& options, const std::string& output) {
  if (options.to) return std::nullopt;
  if (IsGts7Path(output)) {
    options.to = Output::Gts7;
    return std::nullopt;
  }
  static constexpr std::pair<std::string_view, std::string_view> kLater[] = {
      {".dxf", "--to dxf"}, {".cod", "--to code"}, {".ncn", "--to coordinate"}, {".dat", "--to coordinate"}};
  for (const auto& [extension, format] : kLater) {
    if (output.ends_with(extension))
      return Stop{kExitUsage, FormatText(TextId::CliNotSupported, options.lang, {format})};
  }
  options.to = Output::Measure;
  return std::nullopt;
}

// The job name goes into the file in the table's code page, as the window writes it (GBK, its
// default); a name the code page cannot hold keeps its bytes, as in the window.
std::string JobNameCells(const std::string& output) {
  const std::string job = JobNameOf(output);
  const CodePage codePage(QStringLiteral("GBK"));
  auto cells = codePage.Encode(QString::fromLocal8Bit(job.data(), static_cast<qsizetype>(job.size())));
  return cells ? *cells : job;
}

Stop Convert(Options& options) {
  const Lang lang = options.lang;
  if (options.operands.size() != 2) return Usage(lang, TextId::CliExpectedOperands, {"convert", "INPUT OUTPUT"});
  const std::string& input = options.operands[0];
  const std::string& output = options.operands[1];
  if (auto stop = ResolveOutput(options, output)) return *stop;

  std::error_code ignored;
  if (!options.force && std::filesystem::exists(std::filesystem::symlink_status(output, ignored))) {
    return Stop{kExitFailed, FormatText(TextId::CliOutputExists, lang, {output})};
  }

  const MeasureFileLoad load = LoadMeasureFile(input);
  if (auto failure = LoadFailure(input, load, lang)) return *failure;
  Table table;
  LoadMeasureLines(table, dkMeasure, load.lines, Lang::English);

  const std::vector<std::string> lines =
      *options.to == Output::Gts7 ? Gts7Lines(table, options.keep, JobNameCells(output)) : MeasureTextLines(table);
  if (auto failure = WriteFileAtomically(output, JoinCrLf(lines))) return Stop{kExitFailed, failure->Message(lang)};
  return {kExitOk, {}};
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (IsTransferCommand(args)) return RunTransferCommand(args, out, err);
  Options options;
  Stop stop{kExitOk, {}};
  if (auto bad = FindLanguage(args, options.lang)) {
    stop = *bad;
  } else if (auto bad = ParseArguments(args, options)) {
    stop = *bad;
  } else if (options.help) {
    out << Text(TextId::CliUsage, options.lang);
    return kExitOk;
  } else if (options.version) {
    out << "quorvane-cli " << QUORVANE_VERSION_TEXT << '\n';
    return kExitOk;
  } else if (options.command.empty()) {
    err << Text(TextId::CliUsage, options.lang);
    return kExitUsage;
  } else if (options.unknownOption) {
    stop = *options.unknownOption;
  } else if (options.command == "info") {
    stop = Info(options, out);
  } else if (options.command == "convert") {
    stop = Convert(options);
  } else {
    stop = Usage(options.lang, TextId::CliUnknownCommand, {options.command});
  }
  if (!stop.message.empty()) err << kProgram << stop.message << '\n';
  return stop.status;
}

}  // namespace quorvane::cli
