// Start coordinates of an adjustment, from the observations alone where the job gives none.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "survey/adjustment_network.h"
#include "survey/resection.h"

namespace quorvane::survey::network {

std::optional<double> Orient(const Network& network, const std::vector<PlanObservation>& observations,
                             const std::vector<std::vector<int>>& bySetup, int s) {
  double sin = 0;
  double cos = 0;
  int count = 0;
  for (const int o : bySetup[static_cast<std::size_t>(s)]) {
    const PlanObservation& obs = observations[static_cast<std::size_t>(o)];
    if (obs.kind != ObservationKind::Direction) continue;
    const Point& from = network.points[static_cast<std::size_t>(obs.station)];
    const Point& to = network.points[static_cast<std::size_t>(obs.target)];
    if (!from.located || !to.located) continue;
    const double w = std::atan2(to.e - from.e, to.n - from.n) - obs.value;
    sin += std::sin(w);
    cos += std::cos(w);
    ++count;
  }
  if (!count) return std::nullopt;
  return std::atan2(sin, cos);
}

std::optional<int> Locate(Network& network, std::span<const SetupInput> setups,
                          const std::vector<PlanObservation>& observations,
                          const std::vector<std::vector<int>>& bySetup, const std::vector<int>& stationOf) {
  struct Ray {
    double n, e, azimuth;
  };
  const std::size_t count = setups.size();
  std::vector<std::vector<int>> involving(network.points.size());
  for (std::size_t s = 0; s < count; ++s) {
    involving[static_cast<std::size_t>(stationOf[s])].push_back(static_cast<int>(s));
    for (const int o : bySetup[s]) {
      auto& list = involving[static_cast<std::size_t>(observations[static_cast<std::size_t>(o)].target)];
      if (list.empty() || list.back() != static_cast<int>(s)) list.push_back(static_cast<int>(s));
    }
  }
  std::vector<int> queue;
  std::vector<bool> queued(count, true);
  std::vector<bool> done(count, false);  // oriented, its sights followed
  for (std::size_t s = count; s-- > 0;) queue.push_back(static_cast<int>(s));
  std::unordered_map<int, std::vector<Ray>> rays;
  auto place = [&](int index, double n, double e) {
    Point& p = network.points[static_cast<std::size_t>(index)];
    p.n = n;
    p.e = e;
    p.located = true;
    for (const int s : involving[static_cast<std::size_t>(index)]) {
      if (!done[static_cast<std::size_t>(s)] && !queued[static_cast<std::size_t>(s)]) {
        queued[static_cast<std::size_t>(s)] = true;
        queue.push_back(s);
      }
    }
  };
  // A new ray to an unplaced target, crossed with those before it at a usable angle.
  auto cross = [&](int target, const Ray& ray) {
    std::vector<Ray>& list = rays[target];
    for (const Ray& other : list) {
      const double sin = std::sin(ray.azimuth - other.azimuth);
      if (std::abs(sin) < 0.02) continue;
      // other + t·u1 = ray + s·u2, solved for t.
      const double t = ((ray.n - other.n) * std::sin(ray.azimuth) - (ray.e - other.e) * std::cos(ray.azimuth)) / sin;
      if (t <= 0) continue;
      place(target, other.n + t * std::cos(other.azimuth), other.e + t * std::sin(other.azimuth));
      return;
    }
    list.push_back(ray);
  };
  while (!queue.empty()) {
    const std::size_t s = static_cast<std::size_t>(queue.back());
    queue.pop_back();
    queued[s] = false;
    if (done[s]) continue;
    const int stationIndex = stationOf[s];
    if (!network.points[static_cast<std::size_t>(stationIndex)].located) {
      std::vector<KnownPoint> sighted;
      for (const int o : bySetup[s]) {
        const Point& target =
            network.points[static_cast<std::size_t>(observations[static_cast<std::size_t>(o)].target)];
        if (target.located &&
            std::none_of(sighted.begin(), sighted.end(), [&](const KnownPoint& k) { return k.name == target.name; })) {
          sighted.push_back({target.name, target.n, target.e, 0, false});
        }
      }
      if (sighted.size() < 2) continue;
      const Result<Resection> placed = Resect(setups[s], sighted);
      if (!placed) continue;
      place(stationIndex, placed.Value().n, placed.Value().e);
    }
    const auto orientation = Orient(network, observations, bySetup, static_cast<int>(s));
    if (!orientation) continue;
    done[s] = true;
    const Point station = network.points[static_cast<std::size_t>(stationIndex)];
    std::unordered_map<int, double> distances;
    for (const int o : bySetup[s]) {
      const PlanObservation& obs = observations[static_cast<std::size_t>(o)];
      if (obs.kind == ObservationKind::Distance) distances.try_emplace(obs.target, obs.value);
    }
    for (const int o : bySetup[s]) {
      const PlanObservation& obs = observations[static_cast<std::size_t>(o)];
      if (obs.kind != ObservationKind::Direction || network.points[static_cast<std::size_t>(obs.target)].located)
        continue;
      const double azimuth = obs.value + *orientation;
      if (const auto d = distances.find(obs.target); d != distances.end()) {
        place(obs.target, station.n + d->second * std::cos(azimuth), station.e + d->second * std::sin(azimuth));
      } else {
        cross(obs.target, {station.n, station.e, azimuth});
      }
    }
  }
  for (std::size_t i = 0; i < network.points.size(); ++i) {
    if (!network.points[i].located) return static_cast<int>(i);
  }
  return std::nullopt;
}

}  // namespace quorvane::survey::network
