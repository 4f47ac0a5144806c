#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Files and shell words for the tests that run quorvane-cli as a user would.
namespace quorvane::cli_test {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string DataFile(const std::string& name) { return std::string(QUORVANE_TEST_DATA) + "/" + name; }

// One shell word, whatever the argument holds.
inline std::string Quoted(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace quorvane::cli_test
