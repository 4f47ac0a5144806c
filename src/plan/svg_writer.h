#pragma once

#include <string>

#include "plan/plan.h"
#include "plan/plan_drawing.h"

namespace quorvane::plan {

// The drawing as an SVG document (UTF-8). Each point is one element carrying
// data-name, data-kind and its centre (cx/cy for circles, x/y for a station's
// triangle), all inside the viewBox; a warning's reason is its title. The
// overlay drawn, if any, names its adjusted points (data-kind "adjusted").
std::string SvgOf(const Drawing& drawing, const Plan& plan, const Overlay* overlay = nullptr);

}  // namespace quorvane::plan
