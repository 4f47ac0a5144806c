#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quorvane::cli {

// Whether the command of `args` is reduce.
bool IsReduceCommand(const std::vector<std::string>& args);

// Reduces a measurement job to coordinates: OUTPUT as convert writes
// coordinates or a drawing, the JSON report with --report, the warnings and
// the summary to `err`. Gives the tool's exit status.
int RunReduceCommand(const std::vector<std::string>& args, std::ostream& err);

}  // namespace quorvane::cli
