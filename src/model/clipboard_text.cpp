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
  // The byte limits of names and numbers bind typing only: an import holds longer names, more digits
  // and empty coordinates, and a copied table must paste back. What is not a number stays refused.
  for (int col = kFirstNumberColumn; col <= kLastNumberColumn; ++col) {
    const std::string_view field = f[static_cast<std::size_t>(col - 1)];
    if (!TrimBlanks(field).empty() && !CellNumber(field)) return false;
  }
  return true;
}

void AppendCopyLine(std::string& text, const Table& table, int row) {
  for (int c = 1; c <= kCopiedColumns; ++c) {
    if (c > 1) text += '\t';
    text += table.Cell(c, row);
  }
  text += "\r\n";
}

}  // namespace

std::string CopyLines(const Table& table) {
  std::string text;
  for (int r = 1; r < table.RowCount(); ++r) AppendCopyLine(text, table, r);
  return text;
}

std::string CopyLine(const Table& table, int row) {
  std::string line;
  AppendCopyLine(line, table, row);
  return line;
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
