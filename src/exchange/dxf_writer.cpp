#include "exchange/dxf_writer.h"

#include "model/text_formats.h"

namespace quorvane {

std::string_view DxfHead() { return "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0"; }

std::string_view DxfEnd() { return "ENDSEC\r\n  0\r\nEOF"; }

Result<std::string> DxfPointBlock(const PointTexts& point) {
  const auto e = ParseDouble(point.e);
  if (!e) return e.Error();
  const auto n = ParseDouble(point.n);
  if (!n) return n.Error();

  std::string block;
  // Upper case: strict readers skip an entity named "Circle", and the drawing then shows no points.
  block += "CIRCLE\r\n8\r\nMain\r\n10\r\n" + point.e + "\r\n20\r\n" + point.n + "\r\n30\r\n" + point.z +
           "\r\n40\r\n0.07\r\n";
  block += "0\r\nTEXT\r\n8\r\nMain_NO\r\n10\r\n" + FormatFixed3(e.Value() + 1) + "\r\n20\r\n" +
           FormatFixed3(n.Value() - 1) + "\r\n30\r\n" + point.z + "\r\n40\r\n1\r\n1\r\n " + point.code;
  block += "\r\n50\r\n0\r\n0\r\nTEXT\r\n8\r\nMain_H\r\n10\r\n" + FormatFixed3(e.Value() - 1) + "\r\n20\r\n" +
           FormatFixed3(n.Value() + 1) + "\r\n30\r\n" + point.z + "\r\n40\r\n1\r\n1\r\n " + point.name +
           "\r\n50\r\n0\r\n0";
  return block;
}

Result<std::vector<std::string>> DxfLines(const std::vector<PointTexts>& points) {
  std::vector<std::string> lines;
  lines.reserve(points.size() + 2);
  lines.emplace_back(DxfHead());
  for (const auto& point : points) {
    auto block = DxfPointBlock(point);
    if (!block) return block.Error();
    lines.push_back(std::move(block.Value()));
  }
  lines.emplace_back(DxfEnd());
  return lines;
}

}  // namespace quorvane
