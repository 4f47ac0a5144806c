#include "survey/job_sights.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace quorvane::survey {

SightCorrections SightCorrectionsOf(const Job& job, const ReduceOptions& options) {
  return SightCorrections{options.scale ? *options.scale : job.scaleFactor.value_or(1.0), options.refraction};
}

SightInput SightOfRecord(const JobRecord& record, bool heights) {
  SightInput sight;
  sight.target = record.name;
  sight.row = record.row;
  sight.horizontal = record.Horizontal();
  const std::optional<double> height = record.Height();
  sight.targetHeight = height && std::isfinite(*height) ? *height : 0;
  if (heights) {
    sight.zenith = record.Zenith();
    sight.slopeDistance = record.Slope();
  } else if (const std::optional<double> slope = record.Slope()) {
    sight.horizontalDistance = *slope * std::sin(record.Zenith() * std::numbers::pi / 180);
  }
  return sight;
}

JobSights SightsOfJob(const Job& job, std::span<const KnownPoint> control, const ReduceOptions& options) {
  JobSights out;
  const SightCorrections corrections = SightCorrectionsOf(job, options);
  // The last of a name in the control list counts, as in the reduction.
  std::unordered_map<std::string_view, const KnownPoint*> controlled;
  for (const KnownPoint& point : control) controlled.insert_or_assign(point.name, &point);
  std::unordered_set<std::string> listed;
  auto list = [&](const KnownPoint& point) {
    if (listed.insert(point.name).second) out.known.push_back(point);
  };
  bool heights = true;
  for (const JobRecord& record : job.records) {
    switch (record.kind) {
      case RecordKind::Station: {
        SetupInput setup;
        setup.station = record.name;
        setup.row = record.row;
        setup.corrections = corrections;
        const std::optional<double> height = record.Height();
        heights = !(height && std::isnan(*height));
        setup.instrumentHeight = heights && height ? *height : 0;
        out.setups.push_back(std::move(setup));
        break;
      }
      case RecordKind::Observation:
        if (out.setups.empty()) {
          out.orphans.push_back(WarningAt(record.row, TextId::SurveyNoStation, record.name));
        } else {
          out.setups.back().sights.push_back(SightOfRecord(record, heights));
        }
        break;
      case RecordKind::Backsight:
      case RecordKind::Coordinates: break;
    }
    // A station's recorded coordinates make it known as much as a backsight's or a coordinate record's.
    const std::optional<Position> at = record.Coordinates();
    if (!at || listed.contains(record.name)) continue;
    if (const auto it = controlled.find(record.name); it != controlled.end()) {
      list(*it->second);
    } else {
      list(KnownPoint{record.name, at->n, at->e, at->z, at->hasZ});
    }
  }
  for (const KnownPoint& point : control) list(*controlled.at(point.name));
  return out;
}

Result<std::vector<SetupInput>> ChainOfStations(std::span<const SetupInput> setups,
                                                std::span<const std::string> stations) {
  std::vector<SetupInput> chain;
  std::vector<bool> taken(setups.size(), false);
  for (std::size_t i = 0; i < stations.size(); ++i) {
    std::size_t at = 0;
    while (at < setups.size() && (taken[at] || setups[at].station != stations[i])) ++at;
    if (at == setups.size()) {
      if (i > 0 && i + 1 == stations.size() && stations[i] == stations.front()) break;
      return Failure{TextId::TraverseNoSetup, {stations[i]}};
    }
    taken[at] = true;
    chain.push_back(setups[at]);
  }
  return chain;
}

TraverseKind LikelyTraverseKind(std::span<const SetupInput> chain, std::span<const KnownPoint> known) {
  if (chain.size() < 2 || chain.front().station == chain.back().station) return TraverseKind::Loop;
  auto isKnown = [&](const std::string& name) {
    return std::any_of(known.begin(), known.end(), [&](const KnownPoint& point) { return point.name == name; });
  };
  return isKnown(chain.front().station) && isKnown(chain.back().station) ? TraverseKind::Link : TraverseKind::Loop;
}

}  // namespace quorvane::survey
