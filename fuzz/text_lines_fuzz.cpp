#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "files/gts7_writer.h"
#include "files/measure_text_writer.h"
#include "files/text_lines.h"
#include "model/table_ops.h"

// Any text: its lines survive a save and a second split, and loading them
// into a table and writing it out again never fails.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = quorvane::SplitTextLines(bytes);
  // A second byte order mark at the start would be skipped on the second split.
  if (lines.empty() || !lines.front().starts_with("\xEF\xBB\xBF")) {
    if (quorvane::SplitTextLines(quorvane::JoinCrLf(lines)) != lines) std::abort();
  }
  for (const auto& line : lines) {
    if (line.find_first_of("\r\n") != std::string::npos) std::abort();
  }
  if (quorvane::CountTextLines(bytes) != lines.size()) std::abort();

  quorvane::Table table;
  quorvane::LoadMeasureLines(table, quorvane::dkMeasure, lines, quorvane::Lang::English);
  if (quorvane::MeasureTextLines(table).size() != lines.size()) std::abort();
  quorvane::Gts7Lines(table, quorvane::smAngle | quorvane::smDistance | quorvane::smCoordinate, "fuzz");
  return 0;
}
