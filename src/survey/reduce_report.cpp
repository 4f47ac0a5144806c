#include <array>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "model/data_kind.h"
#include "model/table_ops.h"
#include "model/text_formats.h"
#include "survey/json_writer.h"
#include "survey/reduce.h"

namespace quorvane::survey {

std::vector<ReducedPoint> PointsToWrite(const Reduction& reduction, RepeatedRule rule) {
  const std::vector<ReducedPoint>& points = reduction.points;
  if (rule == RepeatedRule::All || reduction.repeated.empty()) return points;
  std::unordered_map<std::string_view, std::vector<std::size_t>> computations;
  for (const Repeated& repeated : reduction.repeated) {
    // Different points under one name are never meaned into a point that is neither.
    if (rule != RepeatedRule::Mean || !repeated.apart) computations.try_emplace(repeated.name);
  }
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
  table.SetRowCount(static_cast<int>(points.size()) + 1);
  int row = 1;
  ForEachCoordinateRow(points, missingZ, unit, [&](CoordinateCells cells) {
    table.SetRow(row++, cells);
    return true;
  });
  return table;
}

void ForEachCoordinateRow(std::span<const ReducedPoint> points, std::string_view missingZ, LengthUnit unit,
                          const std::function<bool(CoordinateCells)>& onRow) {
  const double metres = MetresPer(unit);
  std::size_t row = 0;
  for (const ReducedPoint& point : points) {
    const std::string number = std::to_string(++row);
    const std::string n = FormatFixed4(point.n / metres);
    const std::string e = FormatFixed4(point.e / metres);
    const std::string z = point.hasZ ? FormatFixed4(point.z / metres) : std::string(missingZ);
    const std::array<std::string_view, 6> cells = {number, point.name, n, e, z, point.code};
    if (!onRow(cells)) return;
  }
}

Table CoordinateTable(const Reduction& reduction, Lang lang, std::string_view missingZ, LengthUnit unit) {
  return CoordinateTable(std::span<const ReducedPoint>(reduction.points), lang, missingZ, unit);
}

namespace {

using json::Members;

// A backsight, or with `check` a check: the backsight's keys, then where the shot landed.
void AppendSighting(std::string& out, const Backsight& backsight, const ToUtf8& toUtf8, bool check) {
  Members members(out);
  members.String("name", toUtf8(backsight.name));
  members.Integer("row", backsight.row);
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
    case PositionFrom::Resection: return "resection";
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

// A free station's fit: its precision when redundant, and every known point's residuals.
void AppendResection(Members& position, const Resection& resection, const ToUtf8& toUtf8) {
  position.Integer("redundancy", resection.redundancy);
  position.Number("m0", resection.m0, 2);
  position.Number("sigma_n", resection.sigmaN, 4);
  position.Number("sigma_e", resection.sigmaE, 4);
  // On the station's line, as its backsights are.
  std::string& list = position.Key("residuals");
  list += '[';
  for (std::size_t i = 0; i < resection.residuals.size(); ++i) {
    const ResectionResidual& residual = resection.residuals[i];
    if (i) list += ", ";
    Members members(list);
    members.String("name", toUtf8(residual.target));
    members.Integer("row", residual.row);
    members.Number("direction_seconds", residual.directionSeconds, 1);
    members.Number("distance", residual.distanceMetres, 4);
  }
  list += ']';
}

void AppendSetup(std::string& out, const Setup& setup, const ToUtf8& toUtf8) {
  Members members(out);
  members.String("name", toUtf8(setup.name));
  members.Integer("row", setup.row);
  members.Number("N", setup.n, 4);
  members.Number("E", setup.e, 4);
  members.Number("Z", setup.hasZ ? std::optional<double>(setup.z) : std::nullopt, 4);
  members.Number("height", setup.height, 4);
  {
    Members position(members.Key("position"));
    position.String("from", PositionName(setup.positionFrom));
    if (setup.positionFrom == PositionFrom::Chained) position.Integer("row", setup.positionRow);
    if (setup.resection) AppendResection(position, *setup.resection, toUtf8);
  }
  {
    Members orientation(members.Key("orientation"));
    orientation.String("from", OrientationName(setup.orientationFrom));
    orientation.Number("degrees", setup.orientationDegrees, 6);
    orientation.String("dms", FormatAzimuth(setup.orientationDegrees, 0));
    AppendSightings(orientation.Key("backsights"), setup.backsights, toUtf8, false);
    AppendSightings(orientation.Key("checks"), setup.checks, toUtf8, true);
  }
  members.Integer("points", setup.points);
}

}  // namespace

std::string ReportJson(const Reduction& reduction, Lang lang, const ToUtf8& cellsToUtf8, LengthUnit output) {
  const ToUtf8 toUtf8 = cellsToUtf8 ? cellsToUtf8 : [](std::string_view cells) { return std::string(cells); };
  std::string out;
  {
    // One member a line, and one station, repeated name or warning a line, for people reading it too.
    Members report(out, ",\n ");
    json::AppendUnits(report, output, &reduction.units);
    json::AppendList(report.Key("stations"), reduction.setups,
                     [&](std::string& to, const Setup& setup) { AppendSetup(to, setup, toUtf8); });
    report.Integer("points", static_cast<long long>(reduction.points.size()));
    json::AppendList(report.Key("repeated"), reduction.repeated, [&](std::string& to, const Repeated& repeated) {
      Members members(to);
      members.String("name", toUtf8(repeated.name));
      members.Integer("count", repeated.count);
      members.Number("spread_horizontal", repeated.spreadHorizontal, 4);
      members.Number("spread_vertical", repeated.spreadVertical, 4);
    });
    json::AppendWarnings(report.Key("warnings"), reduction.warnings, lang, cellsToUtf8);
  }
  out += '\n';
  return out;
}

}  // namespace quorvane::survey
