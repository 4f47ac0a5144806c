#pragma once

#include <span>

#include "model/texts.h"
#include "plan/plan.h"
#include "survey/reduce.h"

namespace quorvane::plan {

// The plan of a reduced job: every computed point with its kind and warning,
// a line from each station to the backsights it observed and to its shots.
// A backsight known only from `control` is drawn at its control coordinates
// on the row of its observation. A backsight whose residual exceeds
// `toleranceSeconds` gets a warning that says so. Names and codes are cell
// bytes, turned into UTF-8 by `decode`.
Plan PlanFromReduction(const survey::Reduction& reduction, std::span<const survey::KnownPoint> control,
                       double toleranceSeconds, Lang lang, const DecodeCells& decode);

}  // namespace quorvane::plan
