#include "exchange/code_list.h"

#include "files/text_lines.h"
#include "model/gbk.h"
#include "model/table_ops.h"

namespace quorvane {
namespace {

constexpr std::size_t kCodeBytes = 8;
constexpr int kCodeColumn = 1;

}  // namespace

std::string CodeOfLine(std::string_view line) {
  const std::string_view trimmed = TrimBlanks(line);
  std::string_view code = trimmed.substr(0, GbkPrefixLength(trimmed, kCodeBytes));
  // Trimming may take the second byte of a broken character, and dropping the lead byte left alone
  // may bare a control byte: repeat until neither happens, so a written list reads back the same.
  for (;;) {
    std::string_view next = TrimBlanks(code);
    next = next.substr(0, GbkPrefixLength(next, next.size()));
    if (next.size() == code.size()) break;
    code = next;
  }
  return std::string(code);
}

std::optional<Failure> LoadCodeLines(Table& table, const std::vector<std::string>& lines) {
  if (lines.empty()) return Failure{TextId::EmptyFileOpen, {}};
  ResetTable(table);
  table.SetRowCount(static_cast<int>(lines.size()) + 1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    SetRowNumber(table, row);
    table.SetCell(kCodeColumn, row, CodeOfLine(lines[i]));
  }
  return std::nullopt;
}

std::vector<std::string> CodeListLines(const Table& table) {
  std::vector<std::string> lines;
  for (int r = 1; r < table.RowCount(); ++r) lines.emplace_back(table.Cell(kCodeColumn, r));
  return lines;
}

std::string CodeListBytes(const Table& table) {
  std::string bytes;
  for (int r = 1; r < table.RowCount(); ++r) {
    bytes += table.Cell(kCodeColumn, r);
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace quorvane
