#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/result.h"
#include "survey/observations.h"
#include "survey/sights.h"

namespace quorvane::survey {

// A priori standard deviations of one sight (a meaned face pair or round
// counts as its number of sights); each must be positive, else AdjustBadSigma.
struct ResectionOptions {
  double sigmaDirectionSeconds = 3;
  double sigmaDistanceMm = 3;
  double sigmaDistancePpm = 2;
};

// Adjusted minus observed, for every known target used (meaned per target).
struct ResectionResidual {
  std::string target;
  int row = 0;
  std::optional<double> directionSeconds;
  std::optional<double> distanceMetres;
};

struct Resection {
  double n = 0;
  double e = 0;
  std::optional<double> z;        // mean of the height differences to known points with a height
  double orientationDegrees = 0;  // azimuth = circle reading + orientation
  int redundancy = 0;             // 0: the direct solution of exactly enough observations
  std::optional<double> m0;       // a posteriori, when redundant
  std::optional<double> sigmaN;
  std::optional<double> sigmaE;
  std::vector<ResectionResidual> residuals;
  // The position's a priori standard deviation over that of one direction at
  // the mean distance: near 1 for a sound figure, large near the danger circle.
  double weakness = 0;
  std::vector<Warning> warnings;
};

// Places and orients the set-up from its sights of known points (those of
// `known` with coordinates, other than its own station): three or more
// directions, two distances with a direction, or one distance and a second
// direction. Least squares when redundant, else the direct solution. Two
// positions that fit equally (two distance circles and nothing to choose
// between them) give ResectionAmbiguous; the danger circle gives
// ResectionDangerCircle, or a warning while the position is still determined.
Result<Resection> Resect(const SetupInput& setup, std::span<const KnownPoint> known,
                         const ResectionOptions& options = {});

// Weakness above which a resection is reported as unstable, and above which it is refused: with
// three points on a circle, about 20 % and 2 % of its radius away from it. At 100 a 1 cm error
// of one direction moves the station by a metre.
inline constexpr double kDangerCircleWarning = 10;
inline constexpr double kDangerCircleFailure = 100;

}  // namespace quorvane::survey
