#pragma once

#include <string>

#include "model/result.h"
#include "plan/plan_drawing.h"

namespace quorvane::cli {

// The drawing as the bytes of a PNG file, painted by the PNG module, which
// is loaded on first use: from beside the tool (a build folder), else from
// the library folder it is installed in.
Result<std::string> PlanPng(const plan::Drawing& drawing);

}  // namespace quorvane::cli
