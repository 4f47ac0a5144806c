#include "model/clipboard_text.h"

#include <array>
#include <vector>

#include "model/line_breaks.h"
#include "model/table_edit.h"
#include "model/table_ops.h"

namespace quorvane {
namespace {

constexpr int kCopiedColumns = 5;
// N, E and Z of coordinate data.
constexpr int kFirstNumberColumn = 2;
constexpr int kLastNumberColumn = 4;
using Fields = std::array<std::string_view, kCopiedColumns>;

// Split as Import splits a file: a spreadsheet or an editor may end lines with CR alone.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  ForEachLine(text, [&lines](std::string_view line) { lines.push_back(line); });
  return lines;
}

std::string_view TrimLineEnds(std::string_view line) {
  auto trimmed = [](char c) { return c == '\r' || c == '\n' || c == ' '; };
  while (!line.empty() && trimmed(line.front())) line.remove_prefix(1);
  while (!line.empty() && trimmed(line.back())) line.remove_suffix(1);
  return line;
}

Fields SplitFields(std::string_view line) {
  Fields fields{};
  for (std::size_t n = 0; n < fields.size(); ++n) {
    const auto tab = line.find('\t');
    fields[n] = line.substr(0, tab);
    if (tab == std::string_view::npos) break;
    line.remove_prefix(tab + 1);
  }
  return fields;
}

bool LineIsValid(TDataKind kind, const Fields& f) {
  if (kind == dkCode) return !CheckCellText(1, f[0]);
  bool empty = true;
  for (auto field : f) empty = empty && field.empty();
  if (empty) return true;
  for (int col = 1; col <= kCopiedColumns; ++col) {
    if (CheckCellText(col, f[col - 1])) return false;
  }
  return !f[1].empty() && !f[2].empty();
}

}  // namespace

std::string CopyLines(const Table& table) {
  std::string text;
  for (int r = 1; r < table.RowCount(); ++r) {
    for (int c = 1; c <= kCopiedColumns; ++c) {
      if (c > 1) text += '\t';
      text += table.Cell(c, r);
    }
    text += "\r\n";
  }
  return text;
}

PasteOutcome PasteLines(Table& table, TDataKind kind, std::string_view text) {
  const auto lines = SplitLines(text);
  if (lines.empty()) return PasteOutcome::NoData;

  ResetTable(table);
  table.SetRowCount(static_cast<int>(lines.size()) + 1);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const int row = static_cast<int>(n) + 1;
    const Fields fields = SplitFields(TrimLineEnds(lines[n]));
    table.SetCell(0, row, std::to_string(row));
    for (int col = 1; col < table.ColCount() && col <= kCopiedColumns; ++col) {
      table.SetCell(col, row, std::string(fields[col - 1]));
    }
    if (!LineIsValid(kind, fields)) {
      ResetTable(table);
      return PasteOutcome::InputError;
    }
  }
  return PasteOutcome::Pasted;
}

}  // namespace quorvane
