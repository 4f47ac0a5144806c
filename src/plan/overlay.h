#pragma once

#include <string>
#include <vector>

#include "plan/plan.h"
#include "survey/adjustment.h"
#include "survey/traverse.h"

namespace quorvane::plan {

// What a traverse or an adjustment computed, drawn over the plan: the
// adjusted points, the traverse's legs and the error ellipses.
struct OverlayPoint {
  std::string name;  // UTF-8
  double n = 0;
  double e = 0;
};

struct OverlayLine {
  int from = 0;  // indices into the points
  int to = 0;
};

struct OverlayEllipse {
  int point = 0;
  double major = 0;  // semi-axes, metres, at one standard deviation
  double minor = 0;
  double bearingDegrees = 0;  // of the major axis, clockwise from north
};

struct Overlay {
  std::vector<OverlayPoint> points;
  std::vector<OverlayLine> lines;
  std::vector<OverlayEllipse> ellipses;
  int undrawn = 0;  // points left out, as Plan::undrawn

  bool Empty() const { return points.empty(); }
};

// The traverse's adjusted stations joined in their order (a loop closes on its
// first station) and its side shots.
Overlay OverlayOf(const survey::Traverse& traverse, const DecodeCells& decode);

// The adjustment's free points with their error ellipses; fixed points were not adjusted.
Overlay OverlayOf(const survey::Adjustment& adjustment, const DecodeCells& decode);

}  // namespace quorvane::plan
