#pragma once

#include <string>
#include <vector>

#include "files/byte_sink.h"
#include "model/table.h"

namespace quorvane {

// One data row as a measurement text line: the tag blank-filled to 8 bytes
// when it has 1..7, ",", columns 2..4 each followed by ",", then column 5
// when it is not empty. Open reads such lines back into the same row.
std::string RowText(const Table& table, int row);
void AppendRowText(std::string& out, const Table& table, int row);

// The lines of a measurement text file: one per data row, in table order.
std::vector<std::string> MeasureTextLines(const Table& table);

// The file itself: those lines, each followed by CR LF, built in one buffer.
std::string MeasureTextBytes(const Table& table);
void WriteMeasureText(const Table& table, ByteSink& sink);

}  // namespace quorvane
