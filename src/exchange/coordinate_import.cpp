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

// The rows of `lineCount` lines, taken in order from `nextLine`, which the
// callers make without keeping the lines: a file of empty lines costs its
// rows and nothing besides.
template <class NextLine>
std::optional<Failure> ParseLines(Table& table, int lineCount, NextLine&& nextLine, int layout, char separator) {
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
    const auto fields = SplitFields(TrimBlanks(nextLine()), separator);

    int row = ownRow;
    bool named = false;
    for (int k = 0; k < fieldsOf->fieldCount; ++k) {
      if (fieldsOf->fields[static_cast<std::size_t>(k)] != CoordField::Num) continue;
      auto number = ParseInt32(fields[static_cast<std::size_t>(k)]);
      if (!number) {
        SetRowNumber(table, ownRow);
        Failure failure = number.Error();
        failure.line = ownRow;
        return failure;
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

}  // namespace

std::optional<Failure> ParseCoordinateLines(Table& table, const std::vector<std::string>& lines, int layout,
                                            char separator) {
  std::size_t next = 0;
  return ParseLines(
      table, static_cast<int>(lines.size()), [&]() -> std::string_view { return lines[next++]; }, layout, separator);
}

std::optional<Failure> ParseCoordinateLines(Table& table, std::span<const std::string_view> lines, int layout,
                                            char separator) {
  std::size_t next = 0;
  return ParseLines(
      table, static_cast<int>(lines.size()), [&] { return lines[next++]; }, layout, separator);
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
    // Counted first, then each row made from its line as a view into the file's bytes: no line is kept.
    std::string bytes;
    import.readError = ReadTextBytes(path, bytes);
    if (import.readError) return import;
    const std::size_t lineCount = CountTextLines(bytes);
    if (lineCount > kMaxTextLines) {
      import.readError = Failure{TextId::FileTooLarge, { path }};
      return import;
    }
    ResetTable(table);
    TextLineCursor cursor(bytes);
    const auto nextLine = [&] {
      std::string_view line;
      cursor.Next(line);
      return line;
    };
    import.parseError = ParseLines(table, static_cast<int>(lineCount), nextLine, layout, separator);
    if (import.parseError) import.parseError->file = path;
  }
  return import;
}

}  // namespace quorvane
