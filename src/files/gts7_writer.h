#pragma once

#include <cstdint>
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

}  // namespace quorvane
