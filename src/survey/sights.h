#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/texts.h"
#include "survey/observations.h"

namespace quorvane::survey {

// The plain inputs of the free station, the traverse and the network
// adjustment: one set-up on a station and what it sighted, as numbers.
struct SightInput {
  std::string target;
  std::optional<double> horizontal;  // circle reading, degrees
  std::optional<double> zenith;      // degrees; over 180 is face two
  std::optional<double> slopeDistance;
  std::optional<double> horizontalDistance;  // used when there is no slope distance with a zenith angle
  double targetHeight = 0;
  int row = 0;  // the source row, for residuals and warnings
};

struct SetupInput {
  std::string station;
  double instrumentHeight = 0;
  int row = 0;
  std::vector<SightInput> sights;
};

// One sight as face one: the circle reading brought into [0, 360) (face two
// turned by 180 degrees), the horizontal distance and the height difference
// from station mark to target mark when the sight carries them.
struct ReducedSight {
  std::string target;
  int row = 0;
  std::optional<double> direction;
  std::optional<double> horizontalDistance;
  std::optional<double> heightDifference;
  double slopeOrHorizontal = 0;  // the measured length, for its standard deviation
};
ReducedSight ReduceSight(const SightInput& sight, double instrumentHeight);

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
