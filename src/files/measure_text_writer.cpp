#include "files/measure_text_writer.h"

#include <array>

namespace quorvane {

void AppendRowText(std::string& out, const Table& table, int row) {
  std::array<std::string_view, 6> cells;
  table.RowCells(row, cells);
  const std::string_view tag = cells[1];
  out += tag;
  if (!tag.empty() && tag.size() < 8) out.append(8 - tag.size(), ' ');
  out += ',';
  for (int c = 2; c <= 4; ++c) {
    out += cells[c];
    out += ',';
  }
  out += cells[5];
}

std::string RowText(const Table& table, int row) {
  std::string text;
  AppendRowText(text, table, row);
  return text;
}

std::vector<std::string> MeasureTextLines(const Table& table) {
  std::vector<std::string> lines;
  lines.reserve(table.RowCount() > 1 ? table.RowCount() - 1 : 0);
  for (int r = 1; r < table.RowCount(); ++r) lines.push_back(RowText(table, r));
  return lines;
}

void WriteMeasureText(const Table& table, ByteSink& sink) {
  for (int r = 1; r < table.RowCount(); ++r) {
    AppendRowText(sink.Buffer(), table, r);
    sink.Buffer() += "\r\n";
    sink.Spill();
  }
}

std::string MeasureTextBytes(const Table& table) {
  ByteSink sink;
  sink.Buffer().reserve(table.RowCount() > 1 ? static_cast<std::size_t>(table.RowCount() - 1) * 40 : 0);
  WriteMeasureText(table, sink);
  return std::move(sink.Buffer());
}

}  // namespace quorvane
