#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/byte_sink.h"
#include "model/result.h"
#include "model/table.h"

namespace quorvane {

// The code a code list line holds: the line trimmed of bytes 0x00..0x20,
// its first 8 bytes (one less when the 8th would cut a double-byte
// character in half), trimmed again.
std::string CodeOfLine(std::string_view line);

// Fills a code table with one row per line (NUM and PCODE), empty lines
// giving empty codes. Refused, the table left as it is: an empty list, with
// "Unable to open an empty file!", and a list with a line holding a control
// byte (below 0x20, tab aside), which names the first such line: random
// bytes read by mistake would otherwise go to the instrument as codes it
// cannot show.
std::optional<Failure> LoadCodeLines(Table& table, const std::vector<std::string>& lines);
// The same from the bytes of a code list file, without keeping its lines.
std::optional<Failure> LoadCodeList(Table& table, std::string_view bytes);

// The window's Input and the command-line tool read a code list file with
// this: a file that cannot be read (readError, nothing done), or one that
// LoadCodeList refuses (refusal, naming the file with the line).
struct CodeListLoad {
  std::optional<Failure> readError;
  std::optional<Failure> refusal;
};
CodeListLoad LoadCodeFile(Table& table, const std::string& path);

// One line per data row: its PCODE cell (column 1 of the code layout).
std::vector<std::string> CodeListLines(const Table& table);

// The code list file: those lines, each ended by CR LF.
std::string CodeListBytes(const Table& table);
// The same handed to `sink` as it is made.
void WriteCodeList(const Table& table, ByteSink& sink);

}  // namespace quorvane
