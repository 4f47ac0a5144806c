#include "cli/transfer_commands.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string_view>
#include <thread>

#include "cli/cli.h"
#include "exchange/code_list.h"
#include "exchange/coordinate_import.h"
#include "exchange/coordinate_layouts.h"
#include "files/file_probe.h"
#include "files/gts7_writer.h"
#include "files/record_reader.h"
#include "files/measure_file.h"
#include "files/measure_text_writer.h"
#include "files/text_lines.h"
#include "link/baud_rates.h"
#include "link/instrument_lines.h"
#include "link/send_records.h"
#include "link/transfer.h"
#include "model/table_ops.h"
#include "platform/atomic_file.h"
#include "platform/code_page.h"
#include "platform/pseudo_terminal.h"
#include "platform/serial_link.h"

namespace quorvane::cli {
namespace {

constexpr std::string_view kProgram = "quorvane-cli: ";

struct Stop {
  int status;
  std::string message;
};

struct Options {
  Lang lang = Lang::English;
  std::string command;
  std::vector<std::string> operands;
  std::map<std::string, std::string, std::less<>> values;
  bool force = false;
};

constexpr std::string_view kWithValue[] = {"--lang",      "--port",   "--baud",   "--keep",  "--from",
                                           "--in-layout", "--in-sep", "--export", "--import", "--delay",
                                           "--code-page"};

Stop Usage(Lang lang, TextId id, std::initializer_list<std::string_view> args) {
  return {kExitUsage, FormatText(id, lang, args)};
}

std::optional<Stop> Parse(const std::vector<std::string>& args, Options& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!arg.starts_with("--")) {
      (options.command.empty() ? options.command : options.operands.emplace_back()) = arg;
      continue;
    }
    if (arg == "--force") {
      options.force = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    if (std::find(std::begin(kWithValue), std::end(kWithValue), name) == std::end(kWithValue)) {
      return Usage(options.lang, TextId::CliUnknownOption, {arg});
    }
    if (equals != std::string_view::npos) {
      options.values[std::string(name)] = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      options.values[std::string(name)] = args[++i];
    } else {
      return Usage(options.lang, TextId::CliMissingValue, {name});
    }
  }
  if (auto lang = options.values.find("--lang"); lang != options.values.end()) {
    if (lang->second == "zh") {
      options.lang = Lang::Chinese;
    } else if (lang->second != "en") {
      return Usage(Lang::English, TextId::CliInvalidValue, {"--lang", lang->second});
    }
  }
  return std::nullopt;
}

// Options a command does not take are refused by name.
std::optional<Stop> OnlyOptions(const Options& options, std::initializer_list<std::string_view> allowed) {
  for (const auto& [name, value] : options.values) {
    if (name == "--lang") continue;
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
      return Usage(options.lang, TextId::CliUnknownOption, {name});
  }
  if (options.force && std::find(allowed.begin(), allowed.end(), "--force") == allowed.end())
    return Usage(options.lang, TextId::CliUnknownOption, {"--force"});
  return std::nullopt;
}

std::string ValueOf(const Options& options, std::string_view name, std::string_view fallback = {}) {
  const auto it = options.values.find(name);
  return it == options.values.end() ? std::string(fallback) : it->second;
}

// --baud takes a rate of the chooser's list ("115200"), not a code.
std::optional<Stop> BaudCode(const Options& options, int& code) {
  const std::string rate = ValueOf(options, "--baud", "115200");
  for (std::size_t i = 1; i < kBaudTexts.size(); ++i) {
    if (kBaudTexts[i] == rate) {
      code = static_cast<int>(i);
      return std::nullopt;
    }
  }
  return Usage(options.lang, TextId::CliInvalidValue, {"--baud", rate});
}

std::optional<Stop> RefuseExisting(const Options& options, const std::string& path) {
  std::error_code ignored;
  if (!options.force && std::filesystem::exists(std::filesystem::symlink_status(path, ignored)))
    return Stop{kExitFailed, FormatText(TextId::CliOutputExists, options.lang, {path})};
  return std::nullopt;
}

void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "quorvane-cli";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
}

// One transfer over the port until the stop procedure has run: the same
// steps the window takes, with the counter on a terminal's stderr.
class Session {
 public:
  Session(SerialLink& serial, Table& table, Lang lang) : serial_(serial), table_(table), lang_(lang) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Apply(link_.TimerFired()); });
    QObject::connect(&serial_, &SerialLink::BytesArrived, [this] { Apply(link_.Feed(table_, serial_.ReadAll())); });
    QObject::connect(&serial_, &SerialLink::Faulted, [this](PortFault fault) {
      fault_ = fault;
      Apply(link_.PortFailed(FaultText(fault)));
    });
  }

  Transfer& Link() { return link_; }

  void Run(const LinkOutput& start) {
    Apply(start);
    if (!ended_) loop_.exec();
    if (counted_) std::cerr << '\n';
  }

  std::optional<PortFault> Fault() const { return fault_; }

 private:
  void Apply(const LinkOutput& out) {
    if (auto fault = ApplyLinkOutput(out, serial_, timer_)) {
      fault_ = fault;
      Apply(link_.PortFailed(FaultText(*fault)));
      return;
    }
    if (out.panel1 && isatty(STDERR_FILENO)) {
      std::cerr << '\r' << out.panel1->Text(lang_) << std::flush;
      counted_ = true;
    }
    if (out.ended) {
      ended_ = true;
      timer_.stop();
      loop_.quit();
    }
  }

  SerialLink& serial_;
  Table& table_;
  Lang lang_;
  Transfer link_;
  QTimer timer_;
  QEventLoop loop_;
  std::optional<PortFault> fault_;
  bool ended_ = false;
  bool counted_ = false;
};

std::optional<Stop> OpenPort(const Options& options, SerialLink& serial) {
  int code = kDefaultBaudCode;
  if (auto stop = BaudCode(options, code)) return stop;
  serial.SetPortName(QString::fromLocal8Bit(ValueOf(options, "--port")));
  serial.SetBaudCode(code);
  if (auto failure = serial.Open()) return Stop{kExitFailed, failure->Message(options.lang)};
  return std::nullopt;
}

// The job name in the table's code page, as the window writes it.
std::string JobNameCells(const std::string& output, const CodePage& codePage) {
  const std::string job = JobNameOf(output);
  auto cells = codePage.Encode(QString::fromLocal8Bit(job.data(), static_cast<qsizetype>(job.size())));
  return cells ? *cells : job;
}

std::optional<Stop> ParseKeep(const Options& options, std::uint32_t& mask) {
  const std::string list = ValueOf(options, "--keep", "angle,distance,coordinate");
  mask = 0;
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
    if (comma == std::string_view::npos) return std::nullopt;
    rest = rest.substr(comma + 1);
  }
}

Stop Receive(const Options& options) {
  const Lang lang = options.lang;
  if (auto stop = OnlyOptions(options, {"--port", "--baud", "--keep", "--force", "--code-page"})) return *stop;
  if (options.operands.size() != 1 || !options.values.contains("--port"))
    return Usage(lang, TextId::CliExpectedOperands, {"receive", "--port DEV OUTPUT"});
  const std::string& output = options.operands[0];
  std::uint32_t keep = 0;
  if (auto stop = ParseKeep(options, keep)) return *stop;
  const std::string codePageName = ValueOf(options, "--code-page", "GBK");
  const CodePage codePage(QString::fromStdString(codePageName));
  if (!codePage.IsValid()) return Usage(lang, TextId::CliInvalidValue, {"--code-page", codePageName});
  // Refused before the instrument sends anything, not after.
  if (auto stop = RefuseExisting(options, output)) return *stop;

  EnsureApplication();
  SerialLink serial;
  if (auto stop = OpenPort(options, serial)) return *stop;
  Table table;
  Session session(serial, table, lang);
  session.Run(session.Link().StartReceive(table, Lang::English));

  const int lines = session.Link().LinesReceived();
  const std::string port = ValueOf(options, "--port");
  if (lines == 0) {
    if (auto fault = session.Fault()) return Stop{kExitFailed, port + ": " + std::string(Text(FaultText(*fault), lang))};
    return Stop{kExitFailed, FormatText(TextId::CliNothingReceived, lang, {port})};
  }
  // What arrived before a port fault is saved too; the status still says the transfer broke off.
  const std::vector<std::string> rows =
      IsGts7Path(output) ? Gts7Lines(table, keep, JobNameCells(output, codePage)) : MeasureTextLines(table);
  if (auto failure = WriteFileAtomically(output, JoinCrLf(rows))) return Stop{kExitFailed, failure->Message(lang)};
  if (auto fault = session.Fault()) return Stop{kExitFailed, port + ": " + std::string(Text(FaultText(*fault), lang))};
  return {kExitOk, {}};
}

Stop Send(const Options& options) {
  const Lang lang = options.lang;
  if (auto stop = OnlyOptions(options, {"--port", "--baud", "--from", "--in-layout", "--in-sep"})) return *stop;
  if (options.operands.size() != 1 || !options.values.contains("--port"))
    return Usage(lang, TextId::CliExpectedOperands, {"send", "--port DEV INPUT"});
  const std::string& input = options.operands[0];
  const std::string from = ValueOf(options, "--from", input.ends_with(".cod") ? "code" : "coordinate");
  if (from != "coordinate" && from != "code") return Usage(lang, TextId::CliInvalidValue, {"--from", from});
  const std::string layoutName = ValueOf(options, "--in-layout", "1");
  const int layout = layoutName.size() == 1 && layoutName[0] >= '1' && layoutName[0] <= '6' ? layoutName[0] - '1' : -1;
  if (layout < 0) return Usage(lang, TextId::CliInvalidValue, {"--in-layout", layoutName});
  const std::string sepName = ValueOf(options, "--in-sep", "comma");
  const auto separator = SeparatorNamed(sepName);
  if (!separator) return Usage(lang, TextId::CliInvalidValue, {"--in-sep", sepName});

  // The file is read as the window's Import and Input read it.
  Table table;
  const TDataKind kind = from == "code" ? dkCode : dkCoordinate;
  ApplyTableLayout(table, kind, Lang::English);
  if (kind == dkCoordinate) {
    const CoordinateImport import = ImportCoordinateFile(table, input, layout, SeparatorChar(*separator));
    if (import.probe < 0) return Stop{kExitFailed, input + ": " + std::string(ProbeErrorText(import.probe, lang))};
    if (import.readResult != 0) return Stop{kExitFailed, input + ": " + std::string(LoadErrorText(import.readResult, lang))};
    if (import.readError) return Stop{kExitFailed, import.readError->Message(lang)};
    if (import.parseError) return Stop{kExitFailed, input + ": " + import.parseError->Message(lang)};
  } else {
    auto lines = ReadTextLines(input);
    if (!lines) return Stop{kExitFailed, lines.Error().Message(lang)};
    if (auto failure = LoadCodeLines(table, lines.Value())) return Stop{kExitFailed, input + ": " + failure->Message(lang)};
  }
  if (auto refused = CheckUpload(table, kind)) return Stop{kExitFailed, input + ": " + std::string(Text(*refused, lang))};

  EnsureApplication();
  SerialLink serial;
  if (auto stop = OpenPort(options, serial)) return *stop;
  Session session(serial, table, lang);
  session.Run(session.Link().StartSend(table, kind));

  const LinkState& state = session.Link().State();
  const std::string port = ValueOf(options, "--port");
  const auto total = static_cast<std::int32_t>(state.sendQueue.size());
  if (auto fault = session.Fault()) return Stop{kExitFailed, port + ": " + std::string(Text(FaultText(*fault), lang))};
  if (state.FTransferRow == 0) return Stop{kExitFailed, FormatText(TextId::CliNoRequest, lang, {port})};
  if (state.FTransferRow < total) {
    return Stop{kExitFailed, FormatText(TextId::CliSendIncomplete, lang,
                                        {port, std::to_string(state.FTransferRow), std::to_string(total)})};
  }
  return {kExitOk, {}};
}

// The instrument's own pauses: requests are answered within this, and this much silence ends an upload.
constexpr int kInstrumentSilenceMs = 2500;

Stop Simulate(const Options& options, std::ostream& out, std::ostream& err) {
  const Lang lang = options.lang;
  if (auto stop = OnlyOptions(options, {"--baud", "--export", "--import", "--delay", "--force"})) return *stop;
  const bool exporting = options.values.contains("--export");
  if (exporting == options.values.contains("--import") || !options.operands.empty())
    return Usage(lang, TextId::CliExpectedOperands, {"simulate", "--export FILE | --import OUTPUT"});
  int code = kDefaultBaudCode;
  if (auto stop = BaudCode(options, code)) return *stop;
  std::optional<double> delay;
  if (options.values.contains("--delay")) {
    const std::string text = ValueOf(options, "--delay");
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(seconds >= 0 && seconds <= 3600))
      return Usage(lang, TextId::CliInvalidValue, {"--delay", text});
    delay = seconds;
  }

  std::vector<std::string> exportLines;
  const std::string target = ValueOf(options, exporting ? "--export" : "--import");
  if (exporting) {
    const MeasureFileLoad load = LoadMeasureFile(target);
    if (load.probe < 0) return Stop{kExitFailed, target + ": " + std::string(ProbeErrorText(load.probe, lang))};
    if (load.readResult != rrOk) return Stop{kExitFailed, target + ": " + std::string(LoadErrorText(load.readResult, lang))};
    if (load.textError) return Stop{kExitFailed, load.textError->Message(lang)};
    Table table;
    LoadMeasureLines(table, dkMeasure, load.lines, Lang::English);
    exportLines = InstrumentLines(table);
  } else if (auto stop = RefuseExisting(options, target)) {
    return *stop;
  }

  auto opened = PseudoTerminal::Open();
  if (!opened) return Stop{kExitFailed, opened.Error().Message(lang)};
  PseudoTerminal pty = std::move(opened.Value());
  if (!pty.HoldSlave()) return Stop{kExitFailed, FormatText(TextId::PtyCannotOpen, lang, {pty.SlavePath()})};
  out << pty.SlavePath() << std::endl;

  if (delay) {
    std::this_thread::sleep_for(std::chrono::duration<double>(*delay));
  } else {
    if (exporting) err << Text(TextId::CliSimulatePressEnter, lang) << std::endl;
    std::string ignored;
    std::getline(std::cin, ignored);
  }

  if (exporting) {
    // Ten bit times a byte (start, eight data bits, stop) at the chosen rate.
    const double secondsPerByte = 10.0 / BaudRateOfCode(code);
    for (const auto& line : exportLines) {
      if (!pty.Write(line)) return Stop{kExitFailed, Text(TextId::LinkDeviceLost, lang).data()};
      std::this_thread::sleep_for(std::chrono::duration<double>(secondsPerByte * static_cast<double>(line.size())));
    }
    err << FormatText(TextId::CliSimulateExported, lang, {std::to_string(exportLines.size())}) << std::endl;
    // Stay until the program has read it all and ended the transfer by its silence.
    std::this_thread::sleep_for(std::chrono::milliseconds(kInstrumentSilenceMs + 500));
    return {kExitOk, {}};
  }

  std::vector<std::string> records;
  std::string buffer;
  while (true) {
    if (!pty.Write("OK\r")) break;
    std::optional<std::string> record;
    while (!(record = TakeRecordLine(buffer))) {
      auto bytes = pty.Read(kInstrumentSilenceMs);
      if (!bytes) break;
      buffer += *bytes;
    }
    if (!record) break;
    records.push_back(*record);
  }
  if (auto failure = WriteFileAtomically(target, JoinCrLf(records))) return Stop{kExitFailed, failure->Message(lang)};
  err << FormatText(TextId::CliSimulateImported, lang, {std::to_string(records.size())}) << std::endl;
  return {kExitOk, {}};
}

}  // namespace

bool IsTransferCommand(const std::vector<std::string>& args) {
  for (const auto& arg : args) {
    if (arg == "--help" || arg == "--version") return false;
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--lang") {
      ++i;
      continue;
    }
    if (args[i].starts_with("--")) continue;
    return args[i] == "receive" || args[i] == "send" || args[i] == "simulate";
  }
  return false;
}

int RunTransferCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options;
  Stop stop{kExitOk, {}};
  if (auto bad = Parse(args, options)) {
    stop = *bad;
  } else if (options.command == "receive") {
    stop = Receive(options);
  } else if (options.command == "send") {
    stop = Send(options);
  } else {
    stop = Simulate(options, out, err);
  }
  if (!stop.message.empty()) err << kProgram << stop.message << '\n';
  return stop.status;
}

}  // namespace quorvane::cli
