#include "exchange/dxf_writer.h"

#include <optional>
#include <string>

#include "model/table_ops.h"
#include "model/text_formats.h"

namespace quorvane {
namespace {

void AppendFixed3(std::string& out, double value) { out += FormatFixed3(value); }

// $INSUNITS codes. US survey feet have 21 only in newer readers; an older one takes an unknown code
// for a drawing without units and leaves its values alone. Claiming international feet (2) instead
// would be wrong by 2 ppm, several feet at state plane coordinates, once a reader scales the drawing.
int InsUnits(LengthUnit unit) {
  switch (unit) {
    case LengthUnit::Metres: return 6;
    case LengthUnit::Feet: return 2;
    case LengthUnit::UsFeet: return 21;
  }
  return 6;
}

}  // namespace

std::optional<Failure> AppendDxfPointBlock(std::string& out, const PointTexts& point) {
  if (TrimBlanks(point.e).empty() || TrimBlanks(point.n).empty()) {
    return Failure{TextId::DxfNoPosition, {std::to_string(point.row)}};
  }
  const auto e = ParseDouble(point.e);
  if (!e) return e.Error();
  const auto n = ParseDouble(point.n);
  if (!n) return n.Error();
  // An empty group value is no number to a reader: a point without elevation stands at 0, the value
  // DXF readers take for a missing one.
  const std::string_view z = TrimBlanks(point.z).empty() ? std::string_view("0") : point.z;

  // Upper case: strict readers skip an entity named "Circle", and the drawing then shows no points.
  out += "CIRCLE\r\n8\r\nMain\r\n10\r\n";
  out += point.e;
  out += "\r\n20\r\n";
  out += point.n;
  out += "\r\n30\r\n";
  out += z;
  out += "\r\n40\r\n0.07\r\n";
  out += "0\r\nTEXT\r\n8\r\nMain_NO\r\n10\r\n";
  AppendFixed3(out, e.Value() + 1);
  out += "\r\n20\r\n";
  AppendFixed3(out, n.Value() - 1);
  out += "\r\n30\r\n";
  out += z;
  out += "\r\n40\r\n1\r\n1\r\n ";
  out += point.code;
  out += "\r\n50\r\n0\r\n0\r\nTEXT\r\n8\r\nMain_H\r\n10\r\n";
  AppendFixed3(out, e.Value() - 1);
  out += "\r\n20\r\n";
  AppendFixed3(out, n.Value() + 1);
  out += "\r\n30\r\n";
  out += z;
  out += "\r\n40\r\n1\r\n1\r\n ";
  out += point.name;
  out += "\r\n50\r\n0\r\n0";
  return std::nullopt;
}

std::string DxfHead(std::optional<LengthUnit> unit) {
  return "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$INSUNITS\r\n 70\r\n" + std::to_string(unit ? InsUnits(*unit) : 0) +
         "\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0";
}

std::string_view DxfEnd() { return "ENDSEC\r\n  0\r\nEOF"; }

Result<std::string> DxfPointBlock(const PointTexts& point) {
  std::string block;
  if (auto failure = AppendDxfPointBlock(block, point)) return *failure;
  return block;
}

Result<std::vector<std::string>> DxfLines(const std::vector<PointTexts>& points, LengthUnit unit) {
  std::vector<std::string> lines;
  lines.reserve(points.size() + 2);
  lines.emplace_back(DxfHead(unit));
  for (const auto& point : points) {
    auto block = DxfPointBlock(point);
    if (!block) return block.Error();
    lines.push_back(std::move(block.Value()));
  }
  lines.emplace_back(DxfEnd());
  return lines;
}

Result<std::string> DxfBytes(const std::vector<PointTexts>& points, LengthUnit unit) {
  std::string bytes;
  bytes.reserve(points.size() * 240 + 128);
  bytes += DxfHead(unit);
  bytes += "\r\n";
  for (const auto& point : points) {
    if (auto failure = AppendDxfPointBlock(bytes, point)) return *failure;
    bytes += "\r\n";
  }
  bytes += DxfEnd();
  bytes += "\r\n";
  return bytes;
}

}  // namespace quorvane
