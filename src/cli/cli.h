#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quorvane::cli {

// Exit statuses of the tool.
// 130: ended by Ctrl-C, as a shell reports a command that SIGINT ended.
enum ExitStatus : int { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitInterrupted = 130 };

// Runs the tool on its arguments (without the program name): results to
// `out`, messages to `err`. Never asks anything.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quorvane::cli
