#pragma once

#include <string>
#include <string_view>

#include "model/data_kind.h"
#include "model/table.h"

namespace quorvane {

// The data rows as a spreadsheet takes them: columns 1 to 5 of each row
// joined by tabs (a kind with fewer columns gives empty parts), each line
// ended by CR LF. Cells are copied as they are, without quoting.
std::string CopyLines(const Table& table);
// The line of data row `row` alone, CR LF included.
std::string CopyLine(const Table& table, int row);

enum class PasteOutcome { Pasted, NoData, InputError };

// Replaces the data rows with the lines of `text` (ended by CR LF, LF or a
// lone CR; a final line end gives no extra row). Each line loses CR, LF and
// blanks at its ends, keeps its tabs, and is cut at tabs into at most five
// fields for columns 1 to 5 (code data keeps field 1 only). Coordinate lines
// need N, E and Z to be numbers or empty, of any length, so whatever
// CopyLines made of a table pastes back as long as its coordinates are
// numbers; code lines need a code of at most 8 bytes.
// NoData: no line, the table is unchanged. InputError: a line failed its
// check, the table is left with one empty row.
PasteOutcome PasteLines(Table& table, TDataKind kind, std::string_view text);

}  // namespace quorvane
