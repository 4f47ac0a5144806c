#include "link/send_records.h"

#include "model/table_ops.h"

namespace quorvane {

std::optional<TextId> CheckUpload(const Table& table, TDataKind kind) {
  if (table.Cell(1, 1).empty()) return TextId::LinkEmptyUpload;
  if (kind != dkCoordinate && kind != dkCode) return TextId::LinkUploadKinds;
  return std::nullopt;
}

std::vector<std::string> BuildSendQueue(Table& table, TDataKind kind) {
  std::vector<std::string> queue;
  for (int r = 1; r < table.RowCount(); ++r) {
    std::string line;
    if (kind == dkCoordinate) {
      // The cleaned cells stay in the table: the user sees what was sent.
      line.assign(table.Cell(1, r));
      for (int c = 2; c <= 5; ++c) {
        std::string_view cell = TrimBlanks(table.Cell(c, r));
        if (cell.empty()) cell = c == 5 ? "X" : "0";
        line += ',';
        line += cell;
        // Last: the view may be of the very cell being rewritten.
        table.SetCell(c, r, cell);
      }
    } else {
      line.assign(table.Cell(1, r));
    }
    if (!line.empty()) queue.push_back(std::move(line));
  }
  return queue;
}

std::string FormatCoordinateLine(std::string_view queueLine) {
  std::string_view rest = TrimBlanks(queueLine);
  std::string_view f[5];
  for (auto& field : f) {
    const std::size_t comma = rest.find(',');
    field = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  std::string record;
  for (std::string_view part : {f[0], std::string_view(" "), f[4], std::string_view(" 0 "), f[1], std::string_view(" "),
                                f[2], std::string_view(" "), f[3], std::string_view(" 0\r\n")}) {
    record += part;
  }
  return record;
}

std::string FormatCodeLine(std::string_view queueLine) { return std::string(TrimBlanks(queueLine)) + "\r\n"; }

}  // namespace quorvane
