#include "model/table_ops.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>

#include "model/gbk.h"

namespace quorvane {

std::string Utf8Cells(std::string_view utf8) { return std::string(utf8); }

std::string_view TrimBlanks(std::string_view text) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> HeaderTexts(TDataKind kind, Lang lang) {
  switch (NormalizeKind(kind)) {
    case dkCoordinate: return {"NUM", "PT#", "N", "E", "Z", "PCODE"};
    case dkCode: return {"NUM", "PCODE"};
    default:
      return {Text(TextId::HeadNum, lang),     Text(TextId::HeadLogo, lang),        Text(TextId::HeadPtNHa, lang),
              Text(TextId::HeadPhEHdVa, lang), Text(TextId::HeadAttrZElevSd, lang), Text(TextId::HeadOther, lang)};
  }
}

void ApplyTableLayout(Table& table, int kind, Lang lang, const CellEncoder& encode) {
  for (int r = 0; r < table.RowCount(); ++r) {
    for (int c = 0; c < table.ColCount(); ++c) table.SetCell(c, r, {});
  }
  const TDataKind k = NormalizeKind(kind);
  table.SetColCount(ColCountOf(k));
  table.SetCell(0, 1, "1");
  const auto headers = HeaderTexts(k, lang);
  for (std::size_t c = 0; c < headers.size(); ++c) table.SetCell(static_cast<int>(c), 0, encode(headers[c]));
}

void SetRowNumber(Table& table, int row) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, row).ptr;
  table.SetCell(0, row, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void ResetTable(Table& table) {
  table.SetRowCount(2);
  for (int c = 0; c < table.ColCount(); ++c) table.SetCell(c, 1, {});
  table.SetCell(0, 1, "1");
}

namespace {

constexpr std::size_t kTagField = 8;

}  // namespace

void SetMeasureRow(Table& table, int r, std::string_view line) { SetMeasureRow(table, r, line, r); }

void SplitMeasureLine(std::string_view line, std::span<std::string_view> cells) {
  if (cells.size() < 2) return;
  std::string_view s = TrimBlanks(line);

  const std::string_view field = s.substr(0, GbkPrefixLength(s, kTagField));
  std::string_view rest;
  if (auto comma = field.find(','); comma != std::string_view::npos) {
    // A tag not blank-filled to 8 bytes ("STA,P1,...") ends at its comma.
    cells[1] = TrimBlanks(field.substr(0, comma));
    rest = s.substr(comma + 1);
  } else {
    // The 8-byte tag field and one separator byte, whatever it is.
    cells[1] = TrimBlanks(field);
    rest = s.substr(GbkBoundaryAtOrAfter(s, kTagField + 1));
  }

  for (std::size_t c = 2; c < cells.size(); ++c) {
    const auto comma = rest.find(',');
    if (comma == std::string_view::npos) {
      cells[c] = rest;
      rest = {};
    } else {
      cells[c] = rest.substr(0, comma);
      rest = rest.substr(comma + 1);
    }
  }
}

void SetMeasureRow(Table& table, int r, std::string_view line, int number) {
  // Cut into views first and stored in one go, so a row is written once.
  std::array<std::string_view, 16> small;
  std::vector<std::string_view> large;
  const auto count = static_cast<std::size_t>(std::max(table.ColCount(), 2));
  const std::span<std::string_view> cells =
      count <= small.size() ? std::span(small).first(count) : std::span((large.resize(count), large));

  char digits[16];
  cells[0] = std::string_view(
      digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, number).ptr - digits));
  SplitMeasureLine(line, cells);
  table.SetRow(r, cells);
}

void StartMeasureRows(Table& table, TDataKind kind, int lineCount, Lang lang, const CellEncoder& encode) {
  ResetTable(table);
  ApplyTableLayout(table, kind, lang, encode);
  table.SetRowCount(lineCount + 1);
}

void LoadMeasureLines(Table& table, TDataKind kind, const std::vector<std::string>& lines, Lang lang,
                      const CellEncoder& encode) {
  StartMeasureRows(table, kind, static_cast<int>(lines.size()), lang, encode);
  for (std::size_t i = 0; i < lines.size(); ++i) SetMeasureRow(table, static_cast<int>(i) + 1, lines[i]);
}

void LoadMeasureLines(Table& table, TDataKind kind, std::vector<std::string>&& lines, Lang lang,
                      const CellEncoder& encode) {
  StartMeasureRows(table, kind, static_cast<int>(lines.size()), lang, encode);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SetMeasureRow(table, static_cast<int>(i) + 1, lines[i]);
    std::string().swap(lines[i]);
  }
  std::vector<std::string>().swap(lines);
}

std::string RowTotalText(int count, Lang lang) {
  return std::string(Text(TextId::TotalPrefix, lang)) + std::to_string(count);
}

std::string ZeroTotalText(ZeroTotal which, Lang lang) {
  return std::string(Text(which == ZeroTotal::Cleared ? TextId::ZeroTotalCleared : TextId::ZeroTotalLoaded, lang));
}

}  // namespace quorvane
