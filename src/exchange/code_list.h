#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/result.h"
#include "model/table.h"

namespace quorvane {

// The code a code list line holds: the line trimmed of bytes 0x00..0x20,
// its first 8 bytes (one less when the 8th would cut a double-byte
// character in half), trimmed again.
std::string CodeOfLine(std::string_view line);

// Fills a code table with one row per line (NUM and PCODE), empty lines
// giving empty codes. An empty list is refused with "Unable to open an
// empty file!" and the table left as it is.
std::optional<Failure> LoadCodeLines(Table& table, const std::vector<std::string>& lines);

// One line per data row: its PCODE cell (column 1 of the code layout).
std::vector<std::string> CodeListLines(const Table& table);

// The code list file: those lines, each ended by CR LF.
std::string CodeListBytes(const Table& table);

}  // namespace quorvane
