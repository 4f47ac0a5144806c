#pragma once

#include <optional>
#include <string_view>

#include "model/table.h"
#include "model/texts.h"

namespace quorvane {

// Row commands of the edit page. Each keeps the data rows numbered 1.. in
// column 0 and acts on the current row.

// A new empty, numbered last row, made current.
void AppendRow(Table& table);

// A new empty row at the current row; the rows from there move down one.
void InsertRow(Table& table);

// Removes the current row. The single remaining data row is blanked instead,
// its number included; returns false then (the row count did not change).
bool DeleteRow(Table& table);

// The first data row whose column 1 equals `text`, ignoring the case of
// ASCII letters (never the bytes of a double-byte character).
std::optional<int> FindRow(const Table& table, std::string_view text);

// True when `a` and `b` are the same text but for the case of ASCII letters.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Whether the check runs on a text still being typed or on the final text.
enum class CellEntry { Typing, Final };

// Checks the text of cell column `col` against its limits: names and codes
// (columns 1 and 5) at most 8 bytes; N, E, Z (columns 2 to 4) a number
// strictly between -100000000 and 100000000 in at most 13 bytes (14 when
// negative). An empty text is always accepted; an unfinished number ("-",
// "+", ".", "-.", "+.") is accepted while typing only. Returns the message of
// a refused text.
std::optional<TextId> CheckCellText(int col, std::string_view text, CellEntry entry = CellEntry::Final);

// The decimal number a cell text holds: blanks around it, a sign and an
// exponent are allowed; anything else fails.
std::optional<double> CellNumber(std::string_view text);

}  // namespace quorvane
