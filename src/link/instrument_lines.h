#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/table.h"

namespace quorvane {

// The instrument's side of the link, for the simulated instrument.

// D.MMSS angle text to whole arc-seconds as decimal text ("90.0000" gives
// "324000"); nothing when the text is no angle.
std::optional<std::string> AngleTextSeconds(std::string_view angle);

// One measurement row as the instrument exports it: the instrument's tag
// (STA as EST, SD as DI, SS as RE, NEZ as ENZ with E before N) left-aligned
// in 8 bytes, columns 2..4 joined by commas without trailing empty fields,
// angles of HV and HVD rows in whole seconds, then CR LF. The receiver turns
// it back into the same row.
std::string InstrumentLine(const Table& table, int row);

// Every data row of a measurement table as export lines.
std::vector<std::string> InstrumentLines(const Table& table);

// Takes the first CR LF-terminated line out of `buffer` (without the CR LF).
std::optional<std::string> TakeRecordLine(std::string& buffer);

// An uploaded coordinate record: name, code, 0, N, E, Z, 0 between single blanks.
struct CoordinateRecord {
  std::string name;
  std::string code;
  std::string n;
  std::string e;
  std::string z;
  bool operator==(const CoordinateRecord&) const = default;
};
std::optional<CoordinateRecord> ParseCoordinateRecord(std::string_view line);

}  // namespace quorvane
