#include "survey/result_points.h"

#include <map>
#include <optional>
#include <string>

namespace quorvane::survey {
namespace {

ReducedPoint PointAt(const std::string& name, double n, double e, std::optional<double> z, int row) {
  ReducedPoint point;
  point.name = name;
  point.n = n;
  point.e = e;
  point.z = z.value_or(0);
  point.hasZ = z.has_value();
  point.row = row;
  return point;
}

}  // namespace

std::vector<ReducedPoint> PointsOf(const Traverse& traverse) {
  std::vector<ReducedPoint> points;
  points.reserve(traverse.stations.size() + traverse.points.size());
  for (const TraverseStation& station : traverse.stations)
    points.push_back(PointAt(station.name, station.n, station.e, station.z, station.row));
  for (const TraversePoint& point : traverse.points)
    points.push_back(PointAt(point.name, point.n, point.e, point.z, point.row));
  return points;
}

std::vector<ReducedPoint> PointsOf(const Adjustment& adjustment) {
  std::vector<ReducedPoint> points;
  points.reserve(adjustment.points.size());
  for (const AdjustedPoint& point : adjustment.points)
    points.push_back(PointAt(point.name, point.n, point.e, point.z, 0));
  return points;
}

void TakeCodes(std::vector<ReducedPoint>& points, const Job& job) {
  std::map<std::string, std::string, std::less<>> codes;
  // emplace keeps the first code of a name.
  for (const JobRecord& record : job.records) {
    if (!record.code.empty()) codes.emplace(record.name, record.code);
  }
  for (ReducedPoint& point : points) {
    if (const auto it = codes.find(point.name); it != codes.end()) point.code = it->second;
  }
}

}  // namespace quorvane::survey
