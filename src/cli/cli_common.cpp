#include "cli/cli_common.h"

#include <QString>

#include "cli/cli.h"
#include "files/file_probe.h"
#include "files/gts7_writer.h"
#include "files/record_reader.h"
#include "platform/code_page.h"

namespace quorvane::cli {

Stop InputFailure(const std::string& input, const Failure& failure, Lang lang) {
  return {kExitFailed, (failure.file.empty() ? input + ": " : std::string()) + failure.Message(lang)};
}

std::optional<Stop> CoordinateImportStop(const std::string& input, const CoordinateImport& import, Lang lang) {
  const std::string where = input + ": ";
  if (import.probe < 0) return Stop{kExitFailed, where + std::string(ProbeErrorText(import.probe, lang))};
  if (import.readResult != rrOk) return Stop{kExitFailed, where + std::string(LoadErrorText(import.readResult, lang))};
  // The read error names the file already.
  if (import.readError) return Stop{kExitFailed, import.readError->Message(lang)};
  if (import.parseError) return InputFailure(input, *import.parseError, lang);
  return std::nullopt;
}

std::optional<Stop> CodeListStop(const std::string& input, const CodeListLoad& load, Lang lang) {
  if (load.readError) return Stop{kExitFailed, load.readError->Message(lang)};
  if (load.refusal) return InputFailure(input, *load.refusal, lang);
  return std::nullopt;
}

std::optional<std::uint32_t> KeepMaskOf(std::string_view list) {
  std::uint32_t mask = 0;
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string_view word = list.substr(0, comma);
    if (word == "angle") {
      mask |= smAngle;
    } else if (word == "distance") {
      mask |= smDistance;
    } else if (word == "coordinate") {
      mask |= smCoordinate;
    } else {
      return std::nullopt;
    }
    if (comma == std::string_view::npos) return mask;
    list.remove_prefix(comma + 1);
  }
}

std::string JobNameCells(const std::string& output, const CodePage& codePage) {
  const std::string job = JobNameOf(output);
  auto cells = codePage.Encode(QString::fromLocal8Bit(job.data(), static_cast<qsizetype>(job.size())));
  return cells ? *cells : job;
}

}  // namespace quorvane::cli
