#include "exchange/coordinate_export.h"

#include <array>

#include "exchange/dxf_writer.h"
#include "model/data_kind.h"
#include "model/table_ops.h"

namespace quorvane {

std::string_view FieldOf(const PointTexts& point, CoordField field) {
  switch (field) {
    case CoordField::Num: return point.num;
    case CoordField::Name: return point.name;
    case CoordField::N: return point.n;
    case CoordField::E: return point.e;
    case CoordField::Z: return point.z;
    case CoordField::Code: return point.code;
  }
  return point.name;
}

std::vector<PointTexts> CoordinatePoints(const Table& table) {
  std::vector<PointTexts> points;
  points.reserve(static_cast<std::size_t>(std::max(table.RowCount() - 1, 0)));
  for (int r = 1; r < table.RowCount(); ++r) {
    points.push_back(
        {table.Cell(0, r), table.Cell(1, r), table.Cell(2, r), table.Cell(3, r), table.Cell(4, r), table.Cell(5, r)});
  }
  return points;
}

std::vector<PointTexts> MeasurePoints(const Table& table) {
  std::vector<PointTexts> points;
  for (int r = 1; r < table.RowCount(); r += 2) {
    const std::string_view tag = TrimBlanks(table.Cell(1, r)).substr(0, 2);
    if (tag != "ST" && tag != "SS" && tag != "SC") continue;
    // Cells past the last row read empty, so a record without its value row has empty values.
    const int values = r + 1;
    const bool northFirst = TrimBlanks(table.Cell(1, values)) == "NEZ";
    PointTexts point;
    point.num = table.Cell(0, r);
    point.name = table.Cell(2, r);
    point.code = table.Cell(4, r);
    point.n = table.Cell(northFirst ? 2 : 3, values);
    point.e = table.Cell(northFirst ? 3 : 2, values);
    point.z = table.Cell(4, values);
    points.push_back(point);
  }
  return points;
}

void AppendPointLine(std::string& out, const PointTexts& point, int layout, char separator) {
  const CoordinateLayout* fields = LayoutAt(layout);
  if (!fields) return;
  for (int k = 0; k < fields->fieldCount; ++k) {
    if (k > 0) out += separator;
    out += FieldOf(point, fields->fields[static_cast<std::size_t>(k)]);
  }
}

std::string PointLine(const PointTexts& point, int layout, char separator) {
  std::string line;
  AppendPointLine(line, point, layout, separator);
  return line;
}

Result<std::string> ExportFileBytes(const Table& table, int kind, int layout, char separator) {
  if (kind == dkCoordinate && layout != kDxfItemIndex) {
    // Row by row: a large table is written without a list of its points beside it.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(std::max(table.RowCount() - 1, 0)) * 48);
    std::array<std::string_view, 6> cells;
    for (int r = 1; r < table.RowCount(); ++r) {
      table.RowCells(r, cells);
      AppendPointLine(bytes, {cells[0], cells[1], cells[2], cells[3], cells[4], cells[5]}, layout, separator);
      bytes += "\r\n";
    }
    return bytes;
  }
  std::vector<PointTexts> points;
  if (kind == dkMeasure) {
    points = MeasurePoints(table);
  } else if (kind == dkCoordinate) {
    points = CoordinatePoints(table);
  }
  if (layout == kDxfItemIndex) return DxfBytes(points);
  std::string bytes;
  bytes.reserve(points.size() * 48);
  for (const auto& point : points) {
    AppendPointLine(bytes, point, layout, separator);
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace quorvane
