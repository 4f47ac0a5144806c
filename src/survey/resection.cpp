#include "survey/resection.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "survey/angles.h"

namespace quorvane::survey {

namespace {

constexpr double kRadians = std::numbers::pi / 180;
constexpr double kSecondsPerRadian = 180 * 3600 / std::numbers::pi;

struct Target {
  std::string name;
  int row = 0;
  double n = 0;
  double e = 0;
  std::optional<double> z;
  std::optional<double> direction;  // radians
  std::optional<double> distance;
  std::optional<double> height;
  int directions = 0;
  int distances = 0;
};

struct PlanePosition {
  double n = 0;
  double e = 0;
};

double Azimuth(PlanePosition from, const Target& to) { return std::atan2(to.e - from.e, to.n - from.n); }

double Wrap(double radians) { return std::remainder(radians, 2 * std::numbers::pi); }

// The orientation that best fits the directions from `p`: their circular mean.
double Orientation(PlanePosition p, std::span<const Target> targets) {
  double s = 0;
  double c = 0;
  for (const Target& t : targets) {
    if (!t.direction) continue;
    const double w = Azimuth(p, t) - *t.direction;
    s += std::sin(w);
    c += std::cos(w);
  }
  return std::atan2(s, c);
}

// How far the observations are from fitting `p`, in metres: directions as offsets at their distance.
double Misfit(PlanePosition p, std::span<const Target> targets) {
  const double w = Orientation(p, targets);
  double sum = 0;
  int count = 0;
  for (const Target& t : targets) {
    const double d = std::hypot(t.n - p.n, t.e - p.e);
    if (t.direction) {
      sum += std::pow(Wrap(Azimuth(p, t) - w - *t.direction) * d, 2);
      ++count;
    }
    if (t.distance) {
      sum += std::pow(d - *t.distance, 2);
      ++count;
    }
  }
  return count ? std::sqrt(sum / count) : 0;
}

// The centre of the circle of points from which `b` is seen `theta` clockwise of `a`.
// In the (N, E) plane azimuths turn counter-clockwise, so the usual inscribed-angle rule holds.
std::optional<PlanePosition> CircleCentre(const Target& a, const Target& b, double theta) {
  const double s = std::sin(theta);
  if (std::abs(s) < 1e-6) return std::nullopt;
  const double dn = b.n - a.n;
  const double de = b.e - a.e;
  const double h = std::cos(theta) / s / 2;  // (c/2)·cot θ along the unit normal; c cancels
  return PlanePosition{(a.n + b.n) / 2 - de * h, (a.e + b.e) / 2 + dn * h};
}

// Three directions: the station is the second intersection of the two circles
// through the shared point, its mirror image across the line of their centres.
std::optional<PlanePosition> FromDirections(const Target& a, const Target& b, const Target& c) {
  const auto o1 = CircleCentre(a, b, *b.direction - *a.direction);
  const auto o2 = CircleCentre(b, c, *c.direction - *b.direction);
  if (!o1 || !o2) return std::nullopt;
  const double un = o2->n - o1->n;
  const double ue = o2->e - o1->e;
  const double length2 = un * un + ue * ue;
  const double scale = std::hypot(b.n - o1->n, b.e - o1->e) + std::hypot(b.n - o2->n, b.e - o2->e);
  // Centres that (nearly) coincide: one circle through all, the danger circle.
  if (length2 < std::pow(1e-9 * scale, 2)) return std::nullopt;
  const double t = ((b.n - o1->n) * un + (b.e - o1->e) * ue) / length2;
  const PlanePosition foot{o1->n + t * un, o1->e + t * ue};
  return PlanePosition{2 * foot.n - b.n, 2 * foot.e - b.e};
}

// Two distance circles: both intersections. Circles that miss each other by more than
// measuring noise set `apart`.
std::vector<PlanePosition> FromDistances(const Target& a, const Target& b, bool& apart) {
  const double dn = b.n - a.n;
  const double de = b.e - a.e;
  const double c = std::hypot(dn, de);
  if (c == 0) return {};
  const double ra = *a.distance;
  const double rb = *b.distance;
  if (std::max(c - ra - rb, std::abs(ra - rb) - c) > 0.05) {
    apart = true;
    return {};
  }
  const double along = (ra * ra - rb * rb + c * c) / (2 * c);
  // Circles that miss each other by measuring noise touch: take the point between them.
  const double across = std::sqrt(std::max(0.0, ra * ra - along * along));
  const PlanePosition foot{a.n + along * dn / c, a.e + along * de / c};
  return {{foot.n - across * de / c, foot.e + across * dn / c}, {foot.n + across * de / c, foot.e - across * dn / c}};
}

// One distance and direction to `a`, a direction to `b`: the distance to `b`
// from the cosine rule, both roots.
std::vector<PlanePosition> FromDistanceAndDirection(const Target& a, const Target& b) {
  const double d = *a.distance;
  const double alpha = *b.direction - *a.direction;
  const double c = std::hypot(b.n - a.n, b.e - a.e);
  const double root = std::sqrt(std::max(0.0, c * c - std::pow(d * std::sin(alpha), 2)));
  std::vector<PlanePosition> positions;
  for (const double s : {d * std::cos(alpha) + root, d * std::cos(alpha) - root}) {
    if (s <= 0) continue;
    // The vector a->b in the instrument's frame; its turn onto the grid is the orientation.
    const double vn = s * std::cos(*b.direction) - d * std::cos(*a.direction);
    const double ve = s * std::sin(*b.direction) - d * std::sin(*a.direction);
    const double w = std::atan2(b.e - a.e, b.n - a.n) - std::atan2(ve, vn);
    positions.push_back({a.n - d * std::cos(*a.direction + w), a.e - d * std::sin(*a.direction + w)});
  }
  return positions;
}

Failure StationFailure(TextId id, const SetupInput& setup) { return Failure{id, setup.station, {}, setup.row}; }

}  // namespace

Result<Resection> Resect(const SetupInput& setup, std::span<const KnownPoint> known, const ResectionOptions& options) {
  if (!(options.sigmaDirectionSeconds > 0)) return Failure{TextId::AdjustBadSigma, "direction"};
  if (!(options.sigmaDistanceMm + options.sigmaDistancePpm > 0) || options.sigmaDistanceMm < 0 ||
      options.sigmaDistancePpm < 0) {
    return Failure{TextId::AdjustBadSigma, "distance"};
  }
  std::vector<Target> targets;
  for (const MeanSight& sight : MeanSights(setup)) {
    if (sight.target == setup.station) continue;
    const auto point =
        std::find_if(known.begin(), known.end(), [&](const KnownPoint& k) { return k.name == sight.target; });
    if (point == known.end()) continue;
    Target t{sight.target, sight.row, point->n, point->e, {}, {}, {}, {}, sight.directions, sight.distances};
    if (point->hasZ) t.z = point->z;
    if (sight.direction) t.direction = *sight.direction * kRadians;
    if (sight.horizontalDistance && *sight.horizontalDistance > 0) t.distance = sight.horizontalDistance;
    t.height = sight.heightDifference;
    if (t.direction || t.distance) targets.push_back(std::move(t));
  }

  std::vector<const Target*> withDirection;
  std::vector<const Target*> withDistance;
  for (const Target& t : targets) {
    if (t.direction) withDirection.push_back(&t);
    if (t.distance) withDistance.push_back(&t);
  }
  const int observations = static_cast<int>(withDirection.size() + withDistance.size());

  // Every direct solution the sights allow; the observations then choose among them.
  std::vector<PlanePosition> candidates;
  bool directionsOnly = false;
  bool apart = false;
  for (std::size_t i = 0; i < withDistance.size() && i < 6; ++i) {
    for (std::size_t j = i + 1; j < withDistance.size() && j < 6; ++j) {
      for (const PlanePosition p : FromDistances(*withDistance[i], *withDistance[j], apart)) candidates.push_back(p);
    }
  }
  for (const Target* a : withDistance) {
    if (!a->direction) continue;
    for (const Target* b : withDirection) {
      if (b == a) continue;
      for (const PlanePosition p : FromDistanceAndDirection(*a, *b)) candidates.push_back(p);
    }
    if (candidates.size() > 64) break;
  }
  const bool enough = !withDirection.empty() && observations >= 3 && (withDirection.size() >= 3 || !candidates.empty());
  if (!enough) return StationFailure(apart ? TextId::ResectionCirclesApart : TextId::ResectionTooFew, setup);
  if (candidates.empty()) {
    directionsOnly = true;
    const std::size_t count = std::min<std::size_t>(withDirection.size(), 8);
    for (std::size_t i = 0; i < count; ++i) {
      for (std::size_t j = i + 1; j < count; ++j) {
        for (std::size_t k = j + 1; k < count; ++k) {
          const Target* trio[] = {withDirection[i], withDirection[j], withDirection[k]};
          // Each of the three as the shared point, in case one pair's angle is near 0 or 180 degrees.
          for (int shared = 0; shared < 3; ++shared) {
            if (auto p = FromDirections(*trio[(shared + 2) % 3], *trio[shared], *trio[(shared + 1) % 3])) {
              candidates.push_back(*p);
            }
          }
        }
      }
    }
    if (candidates.empty()) return StationFailure(TextId::ResectionDangerCircle, setup);
  }

  std::vector<std::pair<double, PlanePosition>> ranked;
  for (const PlanePosition p : candidates) {
    if (std::isfinite(p.n) && std::isfinite(p.e)) ranked.push_back({Misfit(p, targets), p});
  }
  if (ranked.empty()) return StationFailure(TextId::ResectionDangerCircle, setup);
  std::sort(ranked.begin(), ranked.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  const PlanePosition start = ranked.front().second;
  if (!directionsOnly) {
    for (const auto& [misfit, p] : ranked) {
      const bool distinct = std::hypot(p.n - start.n, p.e - start.e) > 0.05;
      if (distinct && misfit <= 3 * ranked.front().first + 0.01) {
        return StationFailure(TextId::ResectionAmbiguous, setup);
      }
    }
  }

  // Gauss-Newton over N, E and the orientation, weighted by the a priori deviations.
  const double sigmaDirection = options.sigmaDirectionSeconds / kSecondsPerRadian;
  auto sigmaDistance = [&](double d) { return (options.sigmaDistanceMm + options.sigmaDistancePpm * d * 1e-3) * 1e-3; };
  PlanePosition p = start;
  double w = Orientation(p, targets);
  Eigen::Matrix3d normal;
  bool converged = false;
  for (int iteration = 0; iteration < 30 && !converged; ++iteration) {
    normal.setZero();
    Eigen::Vector3d rhs = Eigen::Vector3d::Zero();
    for (const Target& t : targets) {
      const double dn = t.n - p.n;
      const double de = t.e - p.e;
      const double d2 = dn * dn + de * de;
      const double d = std::sqrt(d2);
      if (t.direction) {
        const Eigen::Vector3d a(de / d2, -dn / d2, -1);
        const double misclosure = Wrap(*t.direction - (std::atan2(de, dn) - w));
        const double weight = t.directions / (sigmaDirection * sigmaDirection);
        normal += weight * a * a.transpose();
        rhs += weight * a * misclosure;
      }
      if (t.distance) {
        const Eigen::Vector3d a(-dn / d, -de / d, 0);
        const double misclosure = *t.distance - d;
        const double weight = t.distances / std::pow(sigmaDistance(*t.distance), 2);
        normal += weight * a * a.transpose();
        rhs += weight * a * misclosure;
      }
    }
    const Eigen::Vector3d step = normal.ldlt().solve(rhs);
    if (!step.allFinite()) return StationFailure(TextId::ResectionDangerCircle, setup);
    p.n += step(0);
    p.e += step(1);
    w += step(2);
    converged = std::abs(step(0)) + std::abs(step(1)) < 1e-7 && std::abs(step(2)) < 1e-11;
  }
  if (!converged) return StationFailure(TextId::ResectionNoConvergence, setup);

  Resection result;
  result.n = p.n;
  result.e = p.e;
  result.orientationDegrees = NormalizeDegrees(w / kRadians);
  result.redundancy = observations - 3;

  const Eigen::Matrix3d cofactor = normal.inverse();
  double meanDistance = 0;
  for (const Target& t : targets) meanDistance += std::hypot(t.n - p.n, t.e - p.e);
  meanDistance /= static_cast<double>(targets.size());
  const double positional = std::sqrt(std::max(0.0, cofactor(0, 0) + cofactor(1, 1)));
  result.weakness = cofactor.allFinite() ? positional / (meanDistance * sigmaDirection) : HUGE_VAL;
  if (!(result.weakness <= kDangerCircleFailure)) return StationFailure(TextId::ResectionDangerCircle, setup);
  if (result.weakness > kDangerCircleWarning) {
    result.warnings.push_back(WarningAt(setup.row, TextId::ResectionDangerWarning, {setup.station}));
  }

  double weightedSquares = 0;
  double heightSum = 0;
  int heights = 0;
  for (const Target& t : targets) {
    ResectionResidual residual{t.name, t.row, {}, {}};
    const double d = std::hypot(t.n - p.n, t.e - p.e);
    if (t.direction) {
      const double v = Wrap(std::atan2(t.e - p.e, t.n - p.n) - w - *t.direction);
      residual.directionSeconds = v * kSecondsPerRadian;
      weightedSquares += v * v * t.directions / (sigmaDirection * sigmaDirection);
    }
    if (t.distance) {
      const double v = d - *t.distance;
      residual.distanceMetres = v;
      weightedSquares += v * v * t.distances / std::pow(sigmaDistance(*t.distance), 2);
    }
    result.residuals.push_back(std::move(residual));
    if (t.z && t.height) {
      heightSum += *t.z - *t.height;
      ++heights;
    }
  }
  if (heights) result.z = heightSum / heights;
  if (result.redundancy > 0) {
    result.m0 = std::sqrt(weightedSquares / result.redundancy);
    result.sigmaN = *result.m0 * std::sqrt(cofactor(0, 0));
    result.sigmaE = *result.m0 * std::sqrt(cofactor(1, 1));
  }
  return result;
}

}  // namespace quorvane::survey
