#include "exchange/coordinate_import.h"

#include <array>
#include <charconv>
#include <string_view>

#include "exchange/coordinate_layouts.h"
#include "files/file_probe.h"
#include "files/measure_file.h"
#include "files/record_reader.h"
#include "files/text_lines.h"
#include "model/table_ops.h"
#include "model/text_formats.h"

namespace quorvane {
namespace {

constexpr std::size_t kMaxFields = 6;

std::array<std::string_view, kMaxFields> SplitFields(std::string_view s, char separator) {
  std::array<std::string_view, kMaxFields> fields;
  for (auto& field : fields) {
    const std::size_t at = s.find(separator);
    if (at == std::string_view::npos) {
      field = s;
      s = {};
    } else {
      field = s.substr(0, at);
      s = s.substr(at + 1);
    }
  }
  return fields;
}

}  // namespace

std::optional<Failure> ParseCoordinateLines(Table& table, const std::vector<std::string>& lines, int layout,
                                            char separator) {
  const std::vector<std::string_view> views(lines.begin(), lines.end());
  return ParseCoordinateLines(table, std::span<const std::string_view>(views), layout, separator);
}

std::optional<Failure> ParseCoordinateLines(Table& table, std::span<const std::string_view> lines, int layout,
                                            char separator) {
  const int lineCount = static_cast<int>(lines.size());
  table.SetRowCount(lineCount + 1);
  const CoordinateLayout* fieldsOf = LayoutAt(layout);
  // A row's cells are gathered and stored in one go rather than cell by cell.
  std::vector<std::string_view> cells(static_cast<std::size_t>(table.ColCount()));
  for (int i = 0; i < lineCount; ++i) {
    const int ownRow = i + 1;
    if (!fieldsOf) {
      SetRowNumber(table, ownRow);
      continue;
    }
    const auto fields = SplitFields(TrimBlanks(lines[static_cast<std::size_t>(i)]), separator);

    int row = ownRow;
    bool named = false;
    for (int k = 0; k < fieldsOf->fieldCount; ++k) {
      if (fieldsOf->fields[static_cast<std::size_t>(k)] != CoordField::Num) continue;
      auto number = ParseInt32(fields[static_cast<std::size_t>(k)]);
      if (!number) {
        SetRowNumber(table, ownRow);
        return number.Error();
      }
      // A number that names no row keeps the line in its own row rather than losing it.
      named = number.Value() >= 1 && number.Value() <= lineCount;
      if (named) row = number.Value();
    }
    if (row != ownRow) SetRowNumber(table, ownRow);
    table.RowCells(row, cells);
    char digits[16];
    if (row == ownRow && !cells.empty()) {
      cells[0] = std::string_view(
          digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, ownRow).ptr - digits));
    }
    for (int k = 0; k < fieldsOf->fieldCount; ++k) {
      const auto index = static_cast<std::size_t>(k);
      // The number cell of a row always holds that row's number; only a number naming the row may stand there.
      if (fieldsOf->fields[index] == CoordField::Num && !named) continue;
      const auto col = static_cast<std::size_t>(ColumnOf(fieldsOf->fields[index]));
      if (col < cells.size()) cells[col] = fields[index];
    }
    table.SetRow(row, cells);
  }
  return std::nullopt;
}

bool CoordinateImport::TextRead() const { return probe == pkText && !readError; }

CoordinateImport ImportCoordinateFile(Table& table, const std::string& path, int layout, char separator) {
  CoordinateImport import;
  import.probe = ProbeFileKind(path);
  std::vector<std::string> lines;
  if (import.probe == pkBinary) {
    import.readResult = LoadCoordBinary(path, lines);
    if (import.readResult != rrOk) return import;
    import.parseError = ParseCoordinateLines(table, lines, kBinaryLinesLayout, ',');
  } else if (import.probe == pkText) {
    // Lines are views into the file's bytes: a large file is not copied line by line.
    std::string bytes;
    import.readError = ReadTextBytes(path, bytes);
    if (import.readError) return import;
    std::vector<std::string_view> views;
    ForEachTextLine(bytes, [&](std::string_view line) { views.push_back(line); });
    ResetTable(table);
    import.parseError = ParseCoordinateLines(table, std::span<const std::string_view>(views), layout, separator);
  }
  return import;
}

}  // namespace quorvane
