#include <charconv>
#include <cmath>

#include "model/data_kind.h"
#include "model/table_ops.h"
#include "model/text_formats.h"
#include "survey/reduce.h"

namespace quorvane::survey {

Table CoordinateTable(const Reduction& reduction, Lang lang, std::string_view missingZ) {
  Table table;
  ApplyTableLayout(table, dkCoordinate, lang);
  if (reduction.points.empty()) {
    ResetTable(table);
    return table;
  }
  table.SetRowCount(static_cast<int>(reduction.points.size()) + 1);
  int row = 1;
  for (const ReducedPoint& point : reduction.points) {
    const std::string number = std::to_string(row);
    const std::string n = FormatFixed4(point.n);
    const std::string e = FormatFixed4(point.e);
    const std::string z = point.hasZ ? FormatFixed4(point.z) : std::string(missingZ);
    const std::string_view cells[] = {number, point.name, n, e, z, point.code};
    table.SetRow(row++, cells);
  }
  return table;
}

namespace {

// A JSON number with `decimals` decimals; a value that rounds to zero has no sign.
void AppendNumber(std::string& out, double value, int decimals) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string_view text(buffer, ec == std::errc() ? static_cast<std::size_t>(end - buffer) : 0);
  if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string_view::npos) text.remove_prefix(1);
  out += text;
}

void AppendOptional(std::string& out, const std::optional<double>& value, int decimals) {
  if (value) {
    AppendNumber(out, *value, decimals);
  } else {
    out += "null";
  }
}

void AppendString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static constexpr char kHex[] = "0123456789abcdef";
          out += "\\u00";
          out += kHex[(c >> 4) & 0xf];
          out += kHex[c & 0xf];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void AppendKey(std::string& out, std::string_view key) {
  AppendString(out, key);
  out += ": ";
}

void AppendBacksight(std::string& out, const Backsight& backsight, const ToUtf8& toUtf8) {
  out += "{";
  AppendKey(out, "name");
  AppendString(out, toUtf8(backsight.name));
  out += ", ";
  AppendKey(out, "row");
  out += std::to_string(backsight.row);
  out += ", ";
  AppendKey(out, "distance");
  AppendNumber(out, backsight.distance, 4);
  out += ", ";
  AppendKey(out, "degrees");
  AppendNumber(out, backsight.degrees, 6);
  out += ", ";
  AppendKey(out, "residual_seconds");
  AppendNumber(out, backsight.residualSeconds, 1);
  out += ", ";
  AppendKey(out, "residual_metres");
  AppendNumber(out, backsight.residualMetres, 4);
  out += ", ";
  AppendKey(out, "check_distance");
  AppendOptional(out, backsight.checkDistance, 4);
  out += ", ";
  AppendKey(out, "check_height");
  AppendOptional(out, backsight.checkHeight, 4);
  out += "}";
}

void AppendSetup(std::string& out, const Setup& setup, const ToUtf8& toUtf8) {
  out += "{";
  AppendKey(out, "name");
  AppendString(out, toUtf8(setup.name));
  out += ", ";
  AppendKey(out, "row");
  out += std::to_string(setup.row);
  for (const auto& [key, value] : {std::pair<std::string_view, double>{"N", setup.n}, {"E", setup.e}}) {
    out += ", ";
    AppendKey(out, key);
    AppendNumber(out, value, 4);
  }
  out += ", ";
  AppendKey(out, "Z");
  AppendOptional(out, setup.hasZ ? std::optional<double>(setup.z) : std::nullopt, 4);
  out += ", ";
  AppendKey(out, "height");
  AppendNumber(out, setup.height, 4);
  out += ", ";
  AppendKey(out, "orientation");
  out += "{";
  AppendKey(out, "from");
  AppendString(out, setup.orientationFromBacksights ? "backsights" : "circle");
  out += ", ";
  AppendKey(out, "degrees");
  AppendNumber(out, setup.orientationDegrees, 6);
  out += ", ";
  AppendKey(out, "dms");
  AppendString(out, FormatAzimuth(setup.orientationDegrees, 0));
  out += ", ";
  AppendKey(out, "backsights");
  out += "[";
  for (std::size_t i = 0; i < setup.backsights.size(); ++i) {
    if (i) out += ", ";
    AppendBacksight(out, setup.backsights[i], toUtf8);
  }
  out += "]}, ";
  AppendKey(out, "points");
  out += std::to_string(setup.points);
  out += "}";
}

}  // namespace

std::string ReportJson(const Reduction& reduction, const ToUtf8& cellsToUtf8) {
  const ToUtf8 toUtf8 = cellsToUtf8 ? cellsToUtf8 : [](std::string_view cells) { return std::string(cells); };
  std::string out = "{";
  AppendKey(out, "stations");
  out += "[";
  for (std::size_t i = 0; i < reduction.setups.size(); ++i) {
    out += i ? ",\n  " : "\n  ";
    AppendSetup(out, reduction.setups[i], toUtf8);
  }
  out += reduction.setups.empty() ? "],\n " : "\n ],\n ";
  AppendKey(out, "points");
  out += std::to_string(reduction.points.size());
  out += ",\n ";
  AppendKey(out, "repeated");
  out += "[";
  for (std::size_t i = 0; i < reduction.repeated.size(); ++i) {
    const Repeated& repeated = reduction.repeated[i];
    out += i ? ",\n  {" : "\n  {";
    AppendKey(out, "name");
    AppendString(out, toUtf8(repeated.name));
    out += ", ";
    AppendKey(out, "count");
    out += std::to_string(repeated.count);
    out += ", ";
    AppendKey(out, "spread_horizontal");
    AppendNumber(out, repeated.spreadHorizontal, 4);
    out += ", ";
    AppendKey(out, "spread_vertical");
    AppendNumber(out, repeated.spreadVertical, 4);
    out += "}";
  }
  out += reduction.repeated.empty() ? "],\n " : "\n ],\n ";
  AppendKey(out, "warnings");
  out += "[";
  for (std::size_t i = 0; i < reduction.warnings.size(); ++i) {
    out += i ? ",\n  {" : "\n  {";
    AppendKey(out, "row");
    out += std::to_string(reduction.warnings[i].row);
    out += ", ";
    AppendKey(out, "text");
    AppendString(out, reduction.warnings[i].text);
    out += "}";
  }
  out += reduction.warnings.empty() ? "]" : "\n ]";
  out += "}\n";
  return out;
}

}  // namespace quorvane::survey
