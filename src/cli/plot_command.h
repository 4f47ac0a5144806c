#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quorvane::cli {

// Whether the command of `args` is plot.
bool IsPlotCommand(const std::vector<std::string>& args);

// Draws INPUT's plan into OUTPUT.svg or OUTPUT.png; messages to `err`.
// Gives the tool's exit status.
int RunPlotCommand(const std::vector<std::string>& args, std::ostream& err);

}  // namespace quorvane::cli
