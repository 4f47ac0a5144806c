#include "exchange/coordinate_export.h"

#include "exchange/dxf_writer.h"
#include "files/text_lines.h"
#include "model/data_kind.h"
#include "model/table_ops.h"

namespace quorvane {

const std::string& FieldOf(const PointTexts& point, CoordField field) {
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
  for (int r = 1; r < table.RowCount(); ++r) {
    points.push_back({table.Cell(0, r), table.Cell(1, r), table.Cell(2, r), table.Cell(3, r), table.Cell(4, r),
                      table.Cell(5, r)});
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
    points.push_back(std::move(point));
  }
  return points;
}

std::string PointLine(const PointTexts& point, int layout, char separator) {
  const CoordinateLayout* fields = LayoutAt(layout);
  std::string line;
  if (!fields) return line;
  for (int k = 0; k < fields->fieldCount; ++k) {
    if (k > 0) line += separator;
    line += FieldOf(point, fields->fields[static_cast<std::size_t>(k)]);
  }
  return line;
}

Result<std::string> ExportFileBytes(const Table& table, int kind, int layout, char separator) {
  std::vector<PointTexts> points;
  if (kind == dkMeasure) {
    points = MeasurePoints(table);
  } else if (kind == dkCoordinate) {
    points = CoordinatePoints(table);
  }
  if (layout == kDxfItemIndex) {
    auto drawing = DxfLines(points);
    if (!drawing) return drawing.Error();
    return JoinCrLf(drawing.Value());
  }
  std::vector<std::string> lines;
  lines.reserve(points.size());
  for (const auto& point : points) lines.push_back(PointLine(point, layout, separator));
  return JoinCrLf(lines);
}

}  // namespace quorvane
