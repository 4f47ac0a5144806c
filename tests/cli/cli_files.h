#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs quorvane-cli in `dir` with `args`, no input, and collects its output and status.
inline RunResult RunTool(const fs::path& dir, const std::vector<std::string>& args) {
  std::string command = "cd " + Quoted(dir.string()) + " && " + Quoted(QUORVANE_CLI);
  for (const auto& arg : args) command += " " + Quoted(arg);
  command += " >stdout.log 2>stderr.log </dev/null";
  const int raw = std::system(command.c_str());
  RunResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = ReadBytes(dir / "stdout.log");
  result.err = ReadBytes(dir / "stderr.log");
  fs::remove(dir / "stdout.log");
  fs::remove(dir / "stderr.log");
  return result;
}

}  // namespace quorvane::cli_test
