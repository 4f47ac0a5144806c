#include "survey/sights.h"

#include <cmath>
#include <numbers>

#include "survey/angles.h"

namespace quorvane::survey {

namespace {
constexpr double kRadians = std::numbers::pi / 180;
constexpr double kEarthRadius = 6371000.0;

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
}  // namespace

double CurvatureAndRefraction(double horizontal, const SightCorrections& corrections) {
  if (!corrections.refraction) return 0;
  return (1.0 - *corrections.refraction) * horizontal * horizontal / (2.0 * kEarthRadius);
}

double GridDistance(double slope, double zenithDegrees, const SightCorrections& corrections) {
  return slope * std::sin(Radians(zenithDegrees)) * corrections.scale;
}

double Rise(double slope, double zenithDegrees, const SightCorrections& corrections) {
  const double rise = slope * std::cos(Radians(zenithDegrees));
  if (!corrections.refraction) return rise;
  return rise + CurvatureAndRefraction(slope * std::sin(Radians(zenithDegrees)), corrections);
}

double AzimuthDegrees(double n1, double e1, double n2, double e2) {
  return NormalizeDegrees(std::atan2(e2 - e1, n2 - n1) / kRadians);
}

double SignedDegrees(double degrees) {
  const double d = NormalizeDegrees(degrees);
  return d > 180 ? d - 360 : d;
}

ReducedSight ReduceSight(const SightInput& sight, double instrumentHeight, const SightCorrections& corrections) {
  ReducedSight reduced;
  reduced.target = sight.target;
  reduced.row = sight.row;
  const bool faceTwo = sight.zenith && NormalizeDegrees(*sight.zenith) > 180;
  if (sight.horizontal) reduced.direction = NormalizeDegrees(*sight.horizontal + (faceTwo ? 180 : 0));
  std::optional<double> zenith;
  if (sight.zenith) zenith = faceTwo ? 360 - NormalizeDegrees(*sight.zenith) : NormalizeDegrees(*sight.zenith);
  if (sight.slopeDistance && zenith) {
    reduced.horizontalDistance = GridDistance(*sight.slopeDistance, *zenith, corrections);
    reduced.heightDifference = instrumentHeight + Rise(*sight.slopeDistance, *zenith, corrections) - sight.targetHeight;
    reduced.slopeOrHorizontal = *sight.slopeDistance;
  } else if (sight.horizontalDistance) {
    reduced.horizontalDistance = *sight.horizontalDistance * corrections.scale;
    reduced.slopeOrHorizontal = *sight.horizontalDistance;
    // A zenith angle of 0 or 180 with a horizontal distance is no height difference.
    if (zenith && std::abs(std::sin(*zenith * kRadians)) > 1e-9) {
      reduced.heightDifference = instrumentHeight + *sight.horizontalDistance / std::tan(*zenith * kRadians) +
                                 CurvatureAndRefraction(*sight.horizontalDistance, corrections) - sight.targetHeight;
    }
  }
  return reduced;
}

std::vector<MeanSight> MeanSights(const SetupInput& setup) {
  struct Sum {
    MeanSight mean;
    double firstDirection = 0;
    double directionOffsets = 0;
    double distances = 0;
    double heights = 0;
    int heightCount = 0;
  };
  std::vector<Sum> sums;
  for (const SightInput& sight : setup.sights) {
    const ReducedSight reduced = ReduceSight(sight, setup.instrumentHeight, setup.corrections);
    Sum* sum = nullptr;
    for (Sum& s : sums) {
      if (s.mean.target == sight.target) sum = &s;
    }
    if (!sum) {
      sums.push_back({});
      sum = &sums.back();
      sum->mean.target = sight.target;
      sum->mean.row = sight.row;
    }
    if (reduced.direction) {
      if (sum->mean.directions == 0) sum->firstDirection = *reduced.direction;
      sum->directionOffsets += SignedDegrees(*reduced.direction - sum->firstDirection);
      ++sum->mean.directions;
    }
    if (reduced.horizontalDistance) {
      sum->distances += *reduced.horizontalDistance;
      ++sum->mean.distances;
    }
    if (reduced.heightDifference) {
      sum->heights += *reduced.heightDifference;
      ++sum->heightCount;
    }
  }
  std::vector<MeanSight> means;
  means.reserve(sums.size());
  for (Sum& sum : sums) {
    if (sum.mean.directions) {
      sum.mean.direction = NormalizeDegrees(sum.firstDirection + sum.directionOffsets / sum.mean.directions);
    }
    if (sum.mean.distances) sum.mean.horizontalDistance = sum.distances / sum.mean.distances;
    if (sum.heightCount) sum.mean.heightDifference = sum.heights / sum.heightCount;
    means.push_back(std::move(sum.mean));
  }
  return means;
}

}  // namespace quorvane::survey
