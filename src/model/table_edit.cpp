#include "model/table_edit.h"

#include <charconv>
#include <string>

namespace quorvane {
namespace {

constexpr std::size_t kNameBytes = 8;
constexpr std::size_t kPositiveNumberBytes = 13;
constexpr std::size_t kNegativeNumberBytes = 14;
constexpr double kNumberLimit = 100000000.0;

void ClearRow(Table& table, int row) {
  for (int c = 0; c < table.ColCount(); ++c) table.SetCell(c, row, {});
}

void MoveRow(Table& table, int from, int to) {
  for (int c = 1; c < table.ColCount(); ++c) table.SetCell(c, to, table.Cell(c, from));
  table.SetCell(0, to, std::to_string(to));
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

void AppendRow(Table& table) {
  const int row = table.RowCount();
  table.SetRowCount(row + 1);
  ClearRow(table, row);
  table.SetCell(0, row, std::to_string(row));
  table.SetRow(row);
}

void InsertRow(Table& table) {
  const int k = table.Row();
  table.SetRowCount(table.RowCount() + 1);
  for (int i = table.RowCount() - 2; i >= k; --i) MoveRow(table, i, i + 1);
  ClearRow(table, k);
  table.SetCell(0, k, std::to_string(k));
}

bool DeleteRow(Table& table) {
  if (table.RowCount() <= 2) {
    ClearRow(table, 1);
    return false;
  }
  const int k = table.Row();
  for (int i = k; i <= table.RowCount() - 2; ++i) MoveRow(table, i + 1, i);
  table.SetRowCount(table.RowCount() - 1);
  if (k > table.RowCount() - 1) table.SetRow(table.RowCount() - 1);
  return true;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size();) {
    // A trail byte may look like an ASCII letter: a double-byte character must match exactly.
    if (static_cast<unsigned char>(a[i]) >= 0x81 && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      i += 2;
      continue;
    }
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    ++i;
  }
  return true;
}

std::optional<int> FindRow(const Table& table, std::string_view text) {
  for (int r = 1; r < table.RowCount(); ++r) {
    if (EqualsIgnoringCase(table.Cell(1, r), text)) return r;
  }
  return std::nullopt;
}

std::optional<double> CellNumber(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  // from_chars also reads "inf", "nan" and hexadecimal: only digits, a point, signs and exponents are numbers here.
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E')) return std::nullopt;
  }
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-') || text.starts_with('+')) return std::nullopt;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::optional<TextId> CheckCellText(int col, std::string_view text, CellEntry entry) {
  if (text.empty()) return std::nullopt;
  if (col == 1 || col == 5) {
    if (text.size() > kNameBytes) return TextId::TooManyChar;
    return std::nullopt;
  }
  const auto number = CellNumber(text);
  if (!number) {
    // A sign or a point typed first is the start of a number, not a wrong one.
    const bool unfinished = text == "-" || text == "+" || text == "." || text == "-." || text == "+.";
    if (entry == CellEntry::Typing && unfinished) return std::nullopt;
    return TextId::IllegalDataType;
  }
  if (*number >= kNumberLimit || *number <= -kNumberLimit) return TextId::OversizeOrUndersize;
  if (text.size() > (*number < 0 ? kNegativeNumberBytes : kPositiveNumberBytes)) return TextId::TooManyData;
  return std::nullopt;
}

}  // namespace quorvane
