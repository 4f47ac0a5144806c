#include "files/measure_text_writer.h"

namespace quorvane {

std::string RowText(const Table& table, int row) {
  std::string text = table.Cell(1, row);
  if (!text.empty() && text.size() < 8) text.resize(8, ' ');
  text += ',';
  for (int c = 2; c <= 4; ++c) {
    text += table.Cell(c, row);
    text += ',';
  }
  text += table.Cell(5, row);
  return text;
}

std::vector<std::string> MeasureTextLines(const Table& table) {
  std::vector<std::string> lines;
  lines.reserve(table.RowCount() > 1 ? table.RowCount() - 1 : 0);
  for (int r = 1; r < table.RowCount(); ++r) lines.push_back(RowText(table, r));
  return lines;
}

}  // namespace quorvane
