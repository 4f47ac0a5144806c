#include "link/instrument_lines.h"

#include <charconv>
#include <cstdint>

#include "model/table_ops.h"

namespace quorvane {
namespace {

bool ParseDigits(std::string_view text, std::int64_t& value) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && text.front() != '-' && text.front() != '+';
}

}  // namespace

std::optional<std::string> AngleTextSeconds(std::string_view angle) {
  std::string_view text = angle;
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  std::int64_t degrees = 0;
  std::int64_t minutes = 0;
  std::int64_t seconds = 0;
  if (!ParseDigits(text.substr(0, point), degrees) || degrees > 1'000'000) return std::nullopt;
  if (point != std::string_view::npos) {
    const std::string_view fraction = text.substr(point + 1);
    if (fraction.size() != 4 || !ParseDigits(fraction.substr(0, 2), minutes) ||
        !ParseDigits(fraction.substr(2), seconds)) {
      return std::nullopt;
    }
  }
  const std::int64_t total = degrees * 3600 + minutes * 60 + seconds;
  return std::to_string(negative ? -total : total);
}

std::string InstrumentLine(const Table& table, int row) {
  const std::string_view tag = TrimBlanks(table.Cell(1, row));
  std::string wireTag(tag);
  std::string fields[3] = {std::string(table.Cell(2, row)), std::string(table.Cell(3, row)),
                           std::string(table.Cell(4, row))};
  if (tag == "STA") {
    wireTag = "EST";
  } else if (tag == "SD") {
    wireTag = "DI";
  } else if (tag == "SS") {
    wireTag = "RE";
  } else if (tag == "NEZ") {
    wireTag = "ENZ";
    std::swap(fields[0], fields[1]);
  } else if (tag == "HV" || tag == "HVD") {
    for (int i = 0; i < 2; ++i) {
      // An angle that is no D.MMSS text goes out as it is.
      if (auto seconds = AngleTextSeconds(fields[i])) fields[i] = *seconds;
    }
  }
  if (wireTag.size() < 8) wireTag.resize(8, ' ');
  int count = 3;
  while (count > 0 && fields[count - 1].empty()) --count;
  std::string line = wireTag;
  for (int i = 0; i < count; ++i) {
    if (i > 0) line += ',';
    line += fields[i];
  }
  return line + "\r\n";
}

std::vector<std::string> InstrumentLines(const Table& table) {
  std::vector<std::string> lines;
  for (int r = 1; r < table.RowCount(); ++r) lines.push_back(InstrumentLine(table, r));
  return lines;
}

std::optional<std::string> TakeRecordLine(std::string& buffer) {
  const std::size_t end = buffer.find("\r\n");
  if (end == std::string::npos) return std::nullopt;
  std::string line = buffer.substr(0, end);
  buffer.erase(0, end + 2);
  return line;
}

std::optional<CoordinateRecord> ParseCoordinateRecord(std::string_view line) {
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t blank = line.find(' ');
    parts.push_back(line.substr(0, blank));
    if (blank == std::string_view::npos) break;
    line.remove_prefix(blank + 1);
  }
  if (parts.size() != 7 || parts[2] != "0" || parts[6] != "0") return std::nullopt;
  return CoordinateRecord{std::string(parts[0]), std::string(parts[1]), std::string(parts[3]), std::string(parts[4]),
                          std::string(parts[5])};
}

}  // namespace quorvane
