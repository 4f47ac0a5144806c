#pragma once

#include <string>

namespace quorvane {

// Reads a whole file into `bytes`. Gives 0, -1 when the file cannot be
// opened, or -3 when a read fails (`bytes` then holds what was read before).
int ReadFileBytes(const std::string& path, std::string& bytes);

}  // namespace quorvane
