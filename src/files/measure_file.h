#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/result.h"
#include "model/table.h"
#include "model/table_ops.h"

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

// Open's whole way from a file to the table: ProbeFileKind, the reader, then
// the rows as LoadMeasureLines makes them, without holding every line of a
// large job in between. `table` is left alone when nothing could be read
// (probe < 0 or textError); a damaged binary file leaves the header row only,
// as Open shows it. `lines` counts the lines the rows came from.
struct MeasureJobLoad {
  int probe = 0;
  int readResult = 0;
  std::optional<Failure> textError;
  int lines = 0;
};
MeasureJobLoad LoadMeasureJob(const std::string& path, Table& table, TDataKind kind, Lang lang,
                              const CellEncoder& encode = Utf8Cells);

// A measurement file for a computation that reads its job straight from the
// text: a text file's bytes in `text` (probe pkText; `lines` is not counted),
// a record file's rows in `table` as LoadMeasureJob loads them.
MeasureJobLoad LoadMeasureSource(const std::string& path, Table& table, std::string& text);

// The rows a record file's records make, handed to `onRow` one at a time as
// cells from column 0 on (the row number's cell empty), without a table: for
// a conversion of a large job. The file is walked first, so a damaged file
// hands on nothing; the reader's result.
int ForEachRecordRow(const std::string& path, const std::function<void(std::span<const std::string_view>)>& onRow);

// The loaders fill `lines` anew. The binary ones give the reader's result and
// leave `lines` empty after a failure, so a damaged file loads nothing; the
// text ones give the failure of a file that cannot be read.
int LoadMeasureBinary(const std::string& path, std::vector<std::string>& lines);
int LoadCoordBinary(const std::string& path, std::vector<std::string>& lines);
std::optional<Failure> LoadMeasureText(const std::string& path, std::vector<std::string>& lines);
std::optional<Failure> LoadCoordText(const std::string& path, std::vector<std::string>& lines);

}  // namespace quorvane
