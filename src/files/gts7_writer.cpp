#include "files/gts7_writer.h"

#include <array>

#include "model/table_ops.h"

namespace quorvane {
namespace {

// A GTS-7 keyword blank-filled to 8 characters, then the values after commas.
std::string Record(std::string_view keyword, std::initializer_list<std::string_view> values) {
  std::string line(keyword);
  line.resize(8, ' ');
  bool first = true;
  for (std::string_view value : values) {
    if (!first) line += ',';
    line += value;
    first = false;
  }
  return line;
}

}  // namespace

std::string JobNameOf(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/:");
  std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  return std::string(name);
}

bool IsGts7Path(std::string_view path) { return path.size() > 5 && path.ends_with(".gt7"); }

std::vector<std::string> Gts7Lines(const Table& table, std::uint32_t mask, std::string_view jobName) {
  std::vector<std::string> lines{"JOB     " + std::string(jobName) + ",", "INST    TotalStation", "UNITS   M,D"};
  std::string_view previousKey;
  for (int r = 1; r < table.RowCount(); ++r) {
    std::array<std::string_view, 4> item;
    for (int i = 0; i < 4; ++i) item[i] = TrimBlanks(table.Cell(i + 1, r));
    const std::string_view key = item[0];
    if (key.empty()) continue;

    if (key == "STA") {
      lines.push_back(Record("STN", {item[1], item[2], item[3]}));
    } else if (key == "SS") {
      lines.push_back(Record("BS", {item[1], item[2]}));
    } else if ((key == "SA" && (mask & smAngle)) || (key == "SD" && (mask & smDistance)) ||
               (key == "SC" && (mask & smCoordinate))) {
      lines.push_back(Record("SS", {item[1], item[2], item[3]}));
    } else if (key == "NEZ" || key == "ENZ") {
      // The coordinates of an observed point go with it; those of stations
      // and backsights are always written.
      if (previousKey != "SC" || (mask & smCoordinate)) {
        lines.push_back(key == "NEZ" ? Record("XYZ", {item[2], item[1], item[3]})
                                     : Record("XYZ", {item[1], item[2], item[3]}));
      }
    } else if (key == "HVD" && (mask & smDistance)) {
      lines.push_back(Record("SD", {item[1], item[2], item[3]}));
    } else if (key == "HV" && (mask & smAngle)) {
      lines.push_back(Record("HV", {item[1], item[2]}));
    }
    previousKey = key;
  }
  return lines;
}

}  // namespace quorvane
