#pragma once

#include <vector>

#include "survey/adjustment.h"
#include "survey/observations.h"
#include "survey/reduce.h"
#include "survey/traverse.h"

namespace quorvane::survey {

// The adjusted coordinates of a traverse as points to write: its stations in
// traverse order, then its side shots; each keeps the row it was computed at.
std::vector<ReducedPoint> PointsOf(const Traverse& traverse);

// The points of an adjustment in its order (known points, then as first
// sighted); an adjustment knows no rows, so each has row 0.
std::vector<ReducedPoint> PointsOf(const Adjustment& adjustment);

// Gives each point the code of the first record of `job` with its name that
// has one; a point whose name has no coded record keeps its own.
void TakeCodes(std::vector<ReducedPoint>& points, const Job& job);

}  // namespace quorvane::survey
