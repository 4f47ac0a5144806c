#pragma once

#include <string>

#include "plan/plan_drawing.h"

namespace quorvane {

// What the PNG module gives its loader: `QuorvanePlanPng` paints the drawing
// into the bytes of a PNG file, or gives false when it could not.
using PlanPngFunction = bool (*)(const plan::Drawing* drawing, std::string* png);
inline constexpr const char* kPlanPngSymbol = "QuorvanePlanPng";
inline constexpr const char* kPlanPngModule = "quorvane-png.so";

}  // namespace quorvane
