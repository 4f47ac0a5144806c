#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/result.h"
#include "survey/reduce.h"
#include "survey/sights.h"

namespace quorvane::survey {

// A priori standard deviations of one observation; each must be positive (the distance's millimetres
// and parts per million together), else AdjustBadSigma.
struct AdjustOptions {
  double sigmaDirectionSeconds = 3;
  double sigmaDistanceMm = 3;
  double sigmaDistancePpm = 2;
  double sigmaZenithSeconds = 5;
  // Known points adjusted like the others, their coordinates only a start.
  std::vector<std::string> freed;
  int maxIterations = 10;
  // Standard deviations, ellipses and standardised residuals. They come from
  // the entries of the inverse on the factor's pattern (Takahashi's
  // recurrence), which costs about as much as the factorisation again.
  bool precision = true;
};

struct ErrorEllipse {
  double major = 0;  // semi-axes, metres, at one standard deviation
  double minor = 0;
  double bearingDegrees = 0;  // of the major axis, clockwise from north, [0, 180)
};

struct AdjustedPoint {
  std::string name;
  double n = 0;
  double e = 0;
  std::optional<double> z;
  bool fixed = false;   // plan position held
  bool fixedZ = false;  // height held
  std::optional<double> sigmaN;
  std::optional<double> sigmaE;
  std::optional<double> sigmaZ;
  std::optional<ErrorEllipse> ellipse;
};

struct AdjustedSetup {
  std::string station;
  int row = 0;
  std::optional<double> orientationDegrees;  // none for a set-up without directions
  std::optional<double> sigmaOrientationSeconds;
};

enum class ObservationKind { Direction, Distance, HeightDifference };

struct AdjustedObservation {
  ObservationKind kind = ObservationKind::Direction;
  int row = 0;
  int setup = 0;  // index into the input set-ups
  std::string target;
  double observed = 0;  // face-one direction in degrees, horizontal distance or height difference in metres
  double sigma = 0;     // a priori: seconds for directions, metres otherwise
  double residual = 0;  // adjusted minus observed, seconds for directions
  // Residual over its own standard deviation (a priori unit weight); none
  // for an observation nothing else checks.
  std::optional<double> standardised;
};

// The test of m0 against the a priori unit weight, two-sided at 95 %.
struct ChiSquareTest {
  double lower = 0;  // the bounds for m0: sqrt(chi2(0.025, f) / f) and sqrt(chi2(0.975, f) / f)
  double upper = 0;
  bool passed = true;
};

struct Adjustment {
  std::vector<AdjustedPoint> points;  // input order of names: known points, then as first sighted
  std::vector<AdjustedSetup> setups;
  std::vector<AdjustedObservation> observations;  // plan observations, then height differences
  int unknowns = 0;
  int degreesOfFreedom = 0;
  std::optional<double> m0;  // a posteriori, when there is redundancy
  std::optional<ChiSquareTest> test;
  int iterations = 0;
  // The separate adjustment of heights, when the job has height differences and a fixed height.
  bool heights = false;
  int heightDegreesOfFreedom = 0;
  std::optional<double> heightM0;
  std::optional<ChiSquareTest> heightTest;
  // The observation with the largest standardised residual above 3.
  std::optional<std::size_t> blunder;
  std::vector<Warning> warnings;
};

// Least squares over every direction (one orientation unknown per set-up),
// horizontal distance and, separately, height difference of the set-ups,
// weighted by the options. Known points are fixed unless freed. Start
// coordinates come from polar points, intersections and free stations; a
// point they cannot reach, or that the normal equations do not determine
// (rank deficiency), gives AdjustUndetermined naming it. Standard deviations
// and ellipses are scaled by the a posteriori m0 when there is redundancy.
Result<Adjustment> AdjustNetwork(std::span<const SetupInput> setups, std::span<const KnownPoint> known,
                                 const AdjustOptions& options = {});

// The a priori standard deviation of a horizontal or slope distance of
// `metres`, and of a sight's trigonometric height difference from those of
// its zenith angle and its length (the sight has a zenith angle and a length).
double DistanceSigma(const AdjustOptions& options, double metres);
double HeightSigma(const SightInput& sight, const AdjustOptions& options);

// The job as GNU Gama's gama-local XML input: N as x, E as y, clockwise
// directions in degrees (d-m-s) with their standard deviations in seconds,
// horizontal distances and height differences with theirs in millimetres.
std::string GamaLocalXml(std::span<const SetupInput> setups, std::span<const KnownPoint> known,
                         const AdjustOptions& options = {}, const ToUtf8& toUtf8 = {});

// The result as JSON: units (lengths in metres, coordinates written in
// `output`), points with standard deviations and ellipses, set-ups,
// observations with residuals, degrees of freedom, m0 and its test, warnings.
std::string AdjustmentReportJson(const Adjustment& adjustment, std::span<const SetupInput> setups, Lang lang,
                                 const ToUtf8& toUtf8 = {}, LengthUnit output = LengthUnit::Metres);

}  // namespace quorvane::survey
