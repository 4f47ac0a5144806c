#include "cli/cli_common.h"

#include <QString>

#include "files/gts7_writer.h"
#include "platform/code_page.h"

namespace quorvane::cli {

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
