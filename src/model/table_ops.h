#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/data_kind.h"
#include "model/table.h"
#include "model/texts.h"

namespace quorvane {

// Turns a catalogue text (UTF-8) into cell bytes in the table's code page.
using CellEncoder = std::function<std::string(std::string_view utf8)>;

// Keeps the UTF-8 bytes; for the command-line tool and tests.
std::string Utf8Cells(std::string_view utf8);

// Header cells of row 0 for a kind, UTF-8 (ColCountOf(kind) entries).
std::vector<std::string_view> HeaderTexts(TDataKind kind, Lang lang);

// Empties every cell, sets the column count and headers of `kind` (outside
// 1..3: measurement) and puts "1" in cell (0, 1). Keeps RowCount and the
// current row.
void ApplyTableLayout(Table& table, int kind, Lang lang, const CellEncoder& encode = Utf8Cells);

// Column 0 of a data row: its number.
void SetRowNumber(Table& table, int row);

// One empty data row numbered "1"; headers and column count stay.
void ResetTable(Table& table);

// Rebuilds the table from measurement lines: one row per line, the tag from
// the fixed 8-byte field (or up to a comma inside it), then the fields cut at
// commas into columns 2 and on. An empty list leaves only the header row.
void LoadMeasureLines(Table& table, TDataKind kind, const std::vector<std::string>& lines, Lang lang,
                      const CellEncoder& encode = Utf8Cells);
// The same, freeing each line once its row is filled, so a large job is not
// held twice; `lines` is left empty.
void LoadMeasureLines(Table& table, TDataKind kind, std::vector<std::string>&& lines, Lang lang,
                      const CellEncoder& encode = Utf8Cells);

// LoadMeasureLines in two steps, for lines made one at a time: the layout
// with `lineCount` empty data rows, then each row from its line.
void StartMeasureRows(Table& table, TDataKind kind, int lineCount, Lang lang, const CellEncoder& encode = Utf8Cells);
void SetMeasureRow(Table& table, int row, std::string_view line);
// The same, numbered `number`: for a part of a table filled on its own.
void SetMeasureRow(Table& table, int row, std::string_view line, int number);
// A measurement line cut as SetMeasureRow cuts it, as views into `line`:
// the tag into cells[1], the fields into cells[2] and on (those past the
// last field empty); cells[0], the row number's, is left alone.
void SplitMeasureLine(std::string_view line, std::span<std::string_view> cells);

// The row total of the status bar: "Total: n" / "总数: n".
std::string RowTotalText(int count, Lang lang);

// The zero total a reset shows; the Chinese text depends on the command.
enum class ZeroTotal { Cleared, Loaded };
std::string ZeroTotalText(ZeroTotal which, Lang lang);

// Removes bytes 0x00..0x20 from both ends.
std::string_view TrimBlanks(std::string_view text);

}  // namespace quorvane
