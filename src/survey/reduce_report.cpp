#include <charconv>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "model/data_kind.h"
#include "model/table_ops.h"
#include "model/text_formats.h"
#include "survey/reduce.h"

namespace quorvane::survey {

std::vector<ReducedPoint> PointsToWrite(const Reduction& reduction, RepeatedRule rule) {
  const std::vector<ReducedPoint>& points = reduction.points;
  if (rule == RepeatedRule::All || reduction.repeated.empty()) return points;
  std::unordered_map<std::string_view, std::vector<std::size_t>> computations;
  for (const Repeated& repeated : reduction.repeated) computations.try_emplace(repeated.name);
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (points[i].kind != PointKind::Shot) continue;
    if (const auto it = computations.find(points[i].name); it != computations.end()) it->second.push_back(i);
  }
  std::vector<bool> dropped(points.size(), false);
  std::unordered_map<std::size_t, ReducedPoint> meaned;
  for (const auto& [name, at] : computations) {
    if (at.size() < 2) continue;
    const std::size_t kept = rule == RepeatedRule::Last ? at.back() : at.front();
    for (const std::size_t i : at) dropped[i] = i != kept;
    if (rule != RepeatedRule::Mean) continue;
    ReducedPoint mean = points[kept];
    double n = 0, e = 0, z = 0;
    int heights = 0;
    for (const std::size_t i : at) {
      n += points[i].n;
      e += points[i].e;
      if (!points[i].hasZ) continue;
      z += points[i].z;
      ++heights;
    }
    mean.n = n / static_cast<double>(at.size());
    mean.e = e / static_cast<double>(at.size());
    mean.hasZ = heights > 0;
    mean.z = heights > 0 ? z / heights : 0;
    meaned.emplace(kept, std::move(mean));
  }
  std::vector<ReducedPoint> written;
  written.reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (dropped[i]) continue;
    const auto mean = meaned.find(i);
    written.push_back(mean != meaned.end() ? mean->second : points[i]);
  }
  return written;
}

Table CoordinateTable(std::span<const ReducedPoint> points, Lang lang, std::string_view missingZ, LengthUnit unit) {
  Table table;
  ApplyTableLayout(table, dkCoordinate, lang);
  if (points.empty()) {
    ResetTable(table);
    return table;
  }
  const double metres = MetresPer(unit);
  table.SetRowCount(static_cast<int>(points.size()) + 1);
  int row = 1;
  for (const ReducedPoint& point : points) {
    const std::string number = std::to_string(row);
    const std::string n = FormatFixed4(point.n / metres);
    const std::string e = FormatFixed4(point.e / metres);
    const std::string z = point.hasZ ? FormatFixed4(point.z / metres) : std::string(missingZ);
    const std::string_view cells[] = {number, point.name, n, e, z, point.code};
    table.SetRow(row++, cells);
  }
  return table;
}

Table CoordinateTable(const Reduction& reduction, Lang lang, std::string_view missingZ, LengthUnit unit) {
  return CoordinateTable(std::span<const ReducedPoint>(reduction.points), lang, missingZ, unit);
}

namespace {

// A JSON number with `decimals` decimals; a value that rounds to zero has no sign. JSON has no
// infinity, and a value too long to write is no coordinate: both are null.
void AppendNumber(std::string& out, double value, int decimals) {
  char buffer[64];
  const auto [end, ec] = std::isfinite(value)
                             ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals)
                             : std::to_chars_result{buffer, std::errc::value_too_large};
  if (ec != std::errc()) {
    out += "null";
    return;
  }
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string_view::npos) text.remove_prefix(1);
  out += text;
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

// The members of one JSON object, written in order: `{"key": value, ...}`.
class Members {
 public:
  explicit Members(std::string& out, std::string_view separator = ", ") : out_(out), separator_(separator) {
    out_ += '{';
  }
  ~Members() { out_ += '}'; }
  Members(const Members&) = delete;
  Members& operator=(const Members&) = delete;

  // The key; the caller writes the value.
  std::string& Key(std::string_view key) {
    if (!first_) out_ += separator_;
    first_ = false;
    AppendString(out_, key);
    out_ += ": ";
    return out_;
  }
  void Number(std::string_view key, std::optional<double> value, int decimals) {
    if (value) {
      AppendNumber(Key(key), *value, decimals);
    } else {
      Key(key) += "null";
    }
  }
  void Count(std::string_view key, std::size_t value) { Key(key) += std::to_string(value); }
  void String(std::string_view key, std::string_view text) { AppendString(Key(key), text); }

 private:
  std::string& out_;
  std::string_view separator_;
  bool first_ = true;
};

// A backsight, or with `check` a check: the backsight's keys, then where the shot landed.
void AppendSighting(std::string& out, const Backsight& backsight, const ToUtf8& toUtf8, bool check) {
  Members members(out);
  members.String("name", toUtf8(backsight.name));
  members.Count("row", static_cast<std::size_t>(backsight.row));
  members.Number("distance", backsight.distance, 4);
  members.Number("degrees", backsight.degrees, 6);
  members.Number("residual_seconds", backsight.residualSeconds, 1);
  members.Number("residual_metres", backsight.residualMetres, 4);
  members.Number("check_distance", backsight.checkDistance, 4);
  members.Number("check_height", backsight.checkHeight, 4);
  if (!check) return;
  members.Number("offset", backsight.offset, 4);
  members.Number("height_difference", backsight.heightDifference, 4);
}

std::string_view OrientationName(OrientationFrom from) {
  switch (from) {
    case OrientationFrom::Backsights: return "backsights";
    case OrientationFrom::Stated: return "stated";
    case OrientationFrom::Known: return "known";
    case OrientationFrom::Circle: return "circle";
  }
  return "circle";
}

std::string_view PositionName(PositionFrom from) {
  switch (from) {
    case PositionFrom::Given: return "given";
    case PositionFrom::Chained: return "chained";
    case PositionFrom::Origin: return "origin";
  }
  return "given";
}

void AppendSightings(std::string& list, const std::vector<Backsight>& sightings, const ToUtf8& toUtf8, bool check) {
  list += '[';
  for (std::size_t i = 0; i < sightings.size(); ++i) {
    if (i) list += ", ";
    AppendSighting(list, sightings[i], toUtf8, check);
  }
  list += ']';
}

void AppendSetup(std::string& out, const Setup& setup, const ToUtf8& toUtf8) {
  Members members(out);
  members.String("name", toUtf8(setup.name));
  members.Count("row", static_cast<std::size_t>(setup.row));
  members.Number("N", setup.n, 4);
  members.Number("E", setup.e, 4);
  members.Number("Z", setup.hasZ ? std::optional<double>(setup.z) : std::nullopt, 4);
  members.Number("height", setup.height, 4);
  {
    Members position(members.Key("position"));
    position.String("from", PositionName(setup.positionFrom));
    if (setup.positionFrom == PositionFrom::Chained) position.Count("row", static_cast<std::size_t>(setup.positionRow));
  }
  {
    Members orientation(members.Key("orientation"));
    orientation.String("from", OrientationName(setup.orientationFrom));
    orientation.Number("degrees", setup.orientationDegrees, 6);
    orientation.String("dms", FormatAzimuth(setup.orientationDegrees, 0));
    AppendSightings(orientation.Key("backsights"), setup.backsights, toUtf8, false);
    AppendSightings(orientation.Key("checks"), setup.checks, toUtf8, true);
  }
  members.Count("points", static_cast<std::size_t>(setup.points));
}

// A list of objects, one a line.
template <class Item, class Append>
void AppendList(std::string& out, const std::vector<Item>& items, Append append) {
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += i ? ",\n  " : "\n  ";
    append(out, items[i]);
  }
  out += items.empty() ? "]" : "\n ]";
}

}  // namespace

std::string ReportJson(const Reduction& reduction, Lang lang, const ToUtf8& cellsToUtf8, LengthUnit output) {
  const ToUtf8 toUtf8 = cellsToUtf8 ? cellsToUtf8 : [](std::string_view cells) { return std::string(cells); };
  std::string out;
  {
    // One member a line, and one station, repeated name or warning a line, for people reading it too.
    Members report(out, ",\n ");
    {
      Members units(report.Key("units"));
      units.String("lengths", UnitSymbol(LengthUnit::Metres));
      units.String("output", UnitSymbol(output));
    }
    AppendList(report.Key("stations"), reduction.setups,
               [&](std::string& to, const Setup& setup) { AppendSetup(to, setup, toUtf8); });
    report.Count("points", reduction.points.size());
    AppendList(report.Key("repeated"), reduction.repeated, [&](std::string& to, const Repeated& repeated) {
      Members members(to);
      members.String("name", toUtf8(repeated.name));
      members.Count("count", static_cast<std::size_t>(repeated.count));
      members.Number("spread_horizontal", repeated.spreadHorizontal, 4);
      members.Number("spread_vertical", repeated.spreadVertical, 4);
    });
    AppendList(report.Key("warnings"), reduction.warnings, [&](std::string& to, const Warning& warning) {
      Members members(to);
      members.Count("row", static_cast<std::size_t>(warning.row));
      members.String("text", WarningText(warning.what, lang, cellsToUtf8));
    });
  }
  out += '\n';
  return out;
}

}  // namespace quorvane::survey
