#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/result.h"

namespace quorvane {

// What Open read from a measurement file, binary or text as the probe says.
struct MeasureFileLoad {
  int probe = 0;                     // ProbeFileKind result; negative: nothing loaded, caller leaves its table alone
  int readResult = 0;                // ReadMeasureFile result for a binary file (0 for text)
  std::optional<Failure> textError;  // a text file that could not be read after the probe
  std::vector<std::string> lines;    // cleared after any failure, so a damaged file loads nothing
};

// The one loading path of the window's Open and the command-line tool:
// ProbeFileKind, then LoadMeasureBinary or LoadMeasureText.
MeasureFileLoad LoadMeasureFile(const std::string& path);

// The loaders fill `lines` anew. The binary ones give the reader's result and
// leave `lines` empty after a failure, so a damaged file loads nothing; the
// text ones give the failure of a file that cannot be read.
int LoadMeasureBinary(const std::string& path, std::vector<std::string>& lines);
int LoadCoordBinary(const std::string& path, std::vector<std::string>& lines);
std::optional<Failure> LoadMeasureText(const std::string& path, std::vector<std::string>& lines);
std::optional<Failure> LoadCoordText(const std::string& path, std::vector<std::string>& lines);

}  // namespace quorvane
