#pragma once

#include <span>

#include "model/texts.h"
#include "plan/plan.h"
#include "survey/reduce.h"

namespace quorvane::plan {

// The plan of a reduced job: every computed point with its kind, a line from
// each station to the backsights it observed and to its shots. A backsight
// known only from `control` is drawn at its control coordinates on the row of
// its observation. Only the reduction's own tolerance warnings colour points:
// a backsight beyond the tolerance marks the point it sighted, a check beyond
// it the point it computed; every other warning is counted. Names and codes
// are cell bytes, turned into UTF-8 by `decode`.
Plan PlanFromReduction(const survey::Reduction& reduction, std::span<const survey::KnownPoint> control, Lang lang,
                       const DecodeCells& decode);

}  // namespace quorvane::plan
