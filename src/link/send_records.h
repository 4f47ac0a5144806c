#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/data_kind.h"
#include "model/table.h"
#include "model/texts.h"

namespace quorvane {

// Why an upload is refused before the port is touched: an empty row 1 (only
// row 1 is looked at), or data that is neither coordinates nor codes.
std::optional<TextId> CheckUpload(const Table& table, TDataKind kind);

// The send queue, one line per row. Coordinate rows are cleaned in the table
// first (columns 2..5 trimmed, empty N/E/Z become "0", an empty code "X") and
// give "name,N,E,Z,code"; code rows give column 1, and empty ones nothing.
std::vector<std::string> BuildSendQueue(Table& table, TDataKind kind);

// The record for a coordinate queue line: name, code, 0, N, E, Z, 0 joined by
// single blanks, then CR LF. A comma inside a cell cuts the line there.
std::string FormatCoordinateLine(std::string_view queueLine);

// The record for a code queue line: the code trimmed, then CR LF.
std::string FormatCodeLine(std::string_view queueLine);

}  // namespace quorvane
