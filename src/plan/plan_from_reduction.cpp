#include "plan/plan_from_reduction.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace quorvane::plan {
namespace {

PlanKind KindOf(survey::PointKind kind) {
  switch (kind) {
    case survey::PointKind::Station: return PlanKind::Station;
    case survey::PointKind::Backsight: return PlanKind::Backsight;
    case survey::PointKind::Shot: return PlanKind::Shot;
    case survey::PointKind::Point: return PlanKind::Point;
  }
  return PlanKind::Point;
}

void AddWarning(PlanPoint& point, const std::string& text) {
  if (!point.warning.empty()) point.warning += "; ";
  point.warning += text;
}

}  // namespace

Plan PlanFromReduction(const survey::Reduction& reduction, std::span<const survey::KnownPoint> control, Lang lang,
                       const DecodeCells& decode) {
  Plan plan;
  plan.points.reserve(reduction.points.size());
  std::vector<int> stationOf(reduction.setups.size(), -1);
  // Known points of the job by name (cell bytes): the first record of each name.
  std::unordered_map<std::string, int> known;
  // Shots by the row of their observation, where a check's warning belongs.
  std::unordered_map<int, int> shotAt;
  for (const survey::ReducedPoint& reduced : reduction.points) {
    const int index = static_cast<int>(plan.points.size());
    plan.points.push_back(PlanPoint{decode(reduced.name), decode(reduced.code), reduced.n, reduced.e,
                                    KindOf(reduced.kind), reduced.row, std::string()});
    if (reduced.kind == survey::PointKind::Station && reduced.setup >= 0 &&
        static_cast<std::size_t>(reduced.setup) < stationOf.size() &&
        stationOf[static_cast<std::size_t>(reduced.setup)] < 0) {
      stationOf[static_cast<std::size_t>(reduced.setup)] = index;
    }
    if (reduced.kind == survey::PointKind::Shot) {
      shotAt.emplace(reduced.row, index);
    } else {
      known.emplace(reduced.name, index);
    }
  }
  for (std::size_t i = 0; i < reduction.points.size(); ++i) {
    const survey::ReducedPoint& reduced = reduction.points[i];
    if (reduced.kind != survey::PointKind::Shot || reduced.setup < 0) continue;
    const int station = stationOf.at(static_cast<std::size_t>(reduced.setup));
    if (station >= 0) plan.links.push_back(PlanLink{station, static_cast<int>(i), PlanKind::Shot});
  }

  // The reduction's words for a sighting beyond the tolerance, found by the sighting's row.
  std::unordered_map<int, const Failure*> warningAt;
  for (const survey::Warning& warning : reduction.warnings) warningAt.emplace(warning.row, &warning.what);
  auto warn = [&](int point, int row) {
    const auto it = warningAt.find(row);
    if (point >= 0 && it != warningAt.end()) {
      AddWarning(plan.points[static_cast<std::size_t>(point)], survey::WarningText(*it->second, lang, decode));
    }
  };
  for (std::size_t s = 0; s < reduction.setups.size(); ++s) {
    const int station = stationOf[s];
    for (const survey::Backsight& backsight : reduction.setups[s].backsights) {
      int target = -1;
      if (const auto it = known.find(backsight.name); it != known.end()) {
        target = it->second;
      } else {
        for (const survey::KnownPoint& point : control) {
          if (point.name != backsight.name) continue;
          target = static_cast<int>(plan.points.size());
          plan.points.push_back(PlanPoint{decode(point.name), std::string(), point.n, point.e, PlanKind::Backsight,
                                          backsight.row, std::string()});
          known.emplace(point.name, target);
          break;
        }
      }
      if (target < 0) continue;
      PlanPoint& point = plan.points[static_cast<std::size_t>(target)];
      if (point.kind == PlanKind::Point) point.kind = PlanKind::Backsight;
      if (backsight.beyondTolerance) warn(target, backsight.row);
      if (station >= 0 && station != target) plan.links.push_back(PlanLink{station, target, PlanKind::Backsight});
    }
    for (const survey::Backsight& check : reduction.setups[s].checks) {
      if (!check.beyondTolerance) continue;
      if (const auto it = shotAt.find(check.row); it != shotAt.end()) warn(it->second, check.row);
    }
  }
  // Every other warning still counts, once each.
  const auto coloured =
      std::count_if(plan.points.begin(), plan.points.end(), [](const PlanPoint& p) { return !p.warning.empty(); });
  plan.otherWarnings = std::max(0, static_cast<int>(reduction.warnings.size()) - static_cast<int>(coloured));
  LeaveOutUndrawable(plan);
  return plan;
}

}  // namespace quorvane::plan
