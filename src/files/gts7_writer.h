#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/byte_sink.h"
#include "model/table.h"

namespace quorvane {

// Observation groups a GTS-7 file keeps; stations, backsights and their
// coordinates are always written.
enum TSaveMask : std::uint32_t { smAngle = 1, smDistance = 2, smCoordinate = 4 };

// The base name of a path without its extension: after the last "\", "/"
// or ":", up to the last "." of that name.
std::string JobNameOf(std::string_view path);

// Save writes GTS-7 when the path is longer than 5 characters and ends in
// ".gt7" exactly (".GT7" gets measurement text).
bool IsGts7Path(std::string_view path);

// The lines of a GTS-7 file, its three header lines included. Each row's
// items are its cells 1..4 trimmed of blanks and control bytes, so a blank
// or a quote inside a cell stays in its value.
std::vector<std::string> Gts7Lines(const Table& table, std::uint32_t mask, std::string_view jobName);

// The file itself: those lines, each followed by CR LF, built in one buffer.
std::string Gts7Bytes(const Table& table, std::uint32_t mask, std::string_view jobName);
void WriteGts7(const Table& table, std::uint32_t mask, std::string_view jobName, ByteSink& sink);

// The same file from rows handed on one at a time, each as its cells from
// column 0 on (the row number's cell is not read): a record file converted
// without a table in between. The header lines are written at once.
class Gts7Stream {
 public:
  Gts7Stream(std::uint32_t mask, std::string_view jobName, ByteSink& sink);
  ~Gts7Stream();
  void Row(std::span<const std::string_view> cells);

 private:
  struct Output;
  std::uint32_t mask_;
  bool afterSc_ = false;
  std::unique_ptr<Output> out_;
};

}  // namespace quorvane
