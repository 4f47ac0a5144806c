#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/texts.h"
#include "survey/observations.h"

namespace quorvane::survey {

// How a sight's measurements become plane values, the same for the
// reduction, the free station, the traverse and the adjustment: horizontal
// distances scaled from the ground to the grid, heights corrected for the
// earth's curvature and refraction.
struct SightCorrections {
  double scale = 1;
  // The coefficient of refraction k; no correction when unset, as most
  // instruments apply it themselves.
  std::optional<double> refraction;
};

// A measured slope distance and zenith angle (degrees, face one) as the
// grid horizontal distance, and as the rise from the instrument's axis to
// the target, curvature and refraction included. The scale is horizontal
// only: the rise and the curvature take the measured lengths.
double GridDistance(double slope, double zenithDegrees, const SightCorrections& corrections);
double Rise(double slope, double zenithDegrees, const SightCorrections& corrections);
// How much the earth's curvature, less refraction, lowers a target seen at a
// ground horizontal distance of `horizontal`.
double CurvatureAndRefraction(double horizontal, const SightCorrections& corrections);

// The plain inputs of the free station, the traverse and the network
// adjustment: one set-up on a station and what it sighted, as numbers.
struct SightInput {
  std::string target;
  std::optional<double> horizontal;  // circle reading, degrees
  std::optional<double> zenith;      // degrees; over 180 is face two
  std::optional<double> slopeDistance;
  // Measured on the ground; used when there is no slope distance with a zenith angle.
  std::optional<double> horizontalDistance;
  double targetHeight = 0;
  int row = 0;  // the source row, for residuals and warnings
};

struct SetupInput {
  std::string station;
  double instrumentHeight = 0;
  int row = 0;
  std::vector<SightInput> sights;
  // How its sights are reduced: the same for every set-up of a job.
  SightCorrections corrections{};
};

// One sight as face one: the circle reading brought into [0, 360) (face two
// turned by 180 degrees), the grid horizontal distance and the height
// difference from station mark to target mark when the sight carries them.
struct ReducedSight {
  std::string target;
  int row = 0;
  std::optional<double> direction;
  std::optional<double> horizontalDistance;
  std::optional<double> heightDifference;
  double slopeOrHorizontal = 0;  // the measured length, for its standard deviation
};
ReducedSight ReduceSight(const SightInput& sight, double instrumentHeight, const SightCorrections& corrections);

// All sights of one target from one set-up meaned: face pairs and repeated
// rounds. Directions are meaned about the first reading, so 359° 59' and
// 0° 01' mean to 0°. An angle formed from two means is the mean of the
// rounds' angles when both targets are sighted in every round, whatever the
// circle's setting in each. Targets in the order of their first sight.
struct MeanSight {
  std::string target;
  int row = 0;  // the first sight's row
  std::optional<double> direction;
  std::optional<double> horizontalDistance;
  std::optional<double> heightDifference;
  int directions = 0;
  int distances = 0;
};
std::vector<MeanSight> MeanSights(const SetupInput& setup);

// Azimuth from (n1, e1) to (n2, e2) in degrees, [0, 360).
double AzimuthDegrees(double n1, double e1, double n2, double e2);

// The angle brought into (-180, 180].
double SignedDegrees(double degrees);

}  // namespace quorvane::survey
