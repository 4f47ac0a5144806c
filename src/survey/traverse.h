#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/result.h"
#include "survey/reduce.h"
#include "survey/sights.h"

namespace quorvane::survey {

// A closed loop returns to its first station; a link runs between two known
// stations, oriented on a known point at each end.
enum class TraverseKind { Loop, Link };

struct TraverseStation {
  std::string name;
  int row = 0;
  double n = 0;
  double e = 0;
  std::optional<double> z;
  double correctionN = 0;  // compass-rule correction applied to the unadjusted coordinate
  double correctionE = 0;
  std::optional<double> correctionZ;
  double angleDegrees = 0;  // the meaned angle, foresight minus backsight, before correction
};

// A side shot recomputed from its adjusted station.
struct TraversePoint {
  std::string name;
  int row = 0;
  std::string station;
  double n = 0;
  double e = 0;
  std::optional<double> z;
};

struct Traverse {
  TraverseKind kind = TraverseKind::Loop;
  std::vector<TraverseStation> stations;  // traverse order
  int angles = 0;
  double angularMisclosureSeconds = 0;  // observed minus expected
  double angleCorrectionSeconds = 0;    // added to every angle
  // Loop: whether the angles were interior ((n-2)·180) or exterior ((n+2)·180).
  bool exteriorAngles = false;
  double misclosureN = 0;  // unadjusted end minus known end
  double misclosureE = 0;
  double misclosure = 0;
  double length = 0;
  std::optional<double> precisionRatio;  // length / misclosure (1 : N); none for an exact closure
  std::optional<double> heightMisclosure;
  std::vector<TraversePoint> points;
  std::vector<Warning> warnings;
};

// The traverse through `setups` in their order: each set-up backsights the
// previous station and foresights the next. Sights are meaned per target
// first (face pairs, repeated rounds). The angular misclosure is corrected
// equally per angle, the linear one by the compass (Bowditch) rule, the
// height misclosure in proportion to length; side shots (sights of points
// that are neither traverse stations nor known) are computed from the
// adjusted stations. A loop whose last set-up does not sight its first
// station gives TraverseNotClosed. A set-up of a loop that repeats the first
// station at the end is merged into the first set-up.
Result<Traverse> ComputeTraverse(std::span<const SetupInput> setups, std::span<const KnownPoint> known,
                                 TraverseKind kind);

// The report as JSON: units (lengths in metres, coordinates written in
// `output`), stations[name, N, E, Z, correction_n, correction_e],
// angular_misclosure_seconds, misclosure_n, misclosure_e, misclosure, length,
// precision_ratio, height_misclosure, points, warnings[row, text]. Names go
// through `toUtf8` (unset: they are UTF-8 already); warnings in `lang`.
std::string TraverseReportJson(const Traverse& traverse, Lang lang, const ToUtf8& toUtf8 = {},
                               LengthUnit output = LengthUnit::Metres);

}  // namespace quorvane::survey
