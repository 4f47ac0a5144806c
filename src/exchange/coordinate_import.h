#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/result.h"
#include "model/table.h"

namespace quorvane {

// Rebuilds the data rows from coordinate lines: RowCount becomes L + 1, each
// line is trimmed of bytes 0x00..0x20 at both ends, cut at the separator
// into at most six fields (no merging, no trimming of fields) and stored by
// the names the layout (list index 0..5) gives them, so a file exported in a
// layout imports back into the same table. Any other index stores only the
// row numbers. Layout 5 puts each line into the row its first field names,
// or into its own row when that number is outside 1..L; a first field that
// is not an integer stops there with the integer-conversion error, which
// names the line; the rows filled so far stay.
std::optional<Failure> ParseCoordinateLines(Table& table, std::span<const std::string_view> lines, int layout,
                                            char separator);
std::optional<Failure> ParseCoordinateLines(Table& table, const std::vector<std::string>& lines, int layout,
                                            char separator);

// What the import did with a file; the caller reports the first failure in
// this order.
struct CoordinateImport {
  int probe = 0;                      // ProbeFileKind; negative: nothing done (ProbeErrorText)
  int readResult = 0;                 // binary reader; non-zero: nothing done (LoadErrorText)
  std::optional<Failure> readError;   // a text file that could not be read: nothing done
  std::optional<Failure> parseError;  // layout 5 stopped at a line (named with the file); the rows before it stay

  bool Ok() const { return probe > 0 && readResult == 0 && !readError && !parseError; }
  // A text file was read: the window shows its name.
  bool TextRead() const;
};

// The import of a coordinate file into a table laid out for coordinate data.
// The file is probed as Open probes: a binary record file gives its
// coordinate records, read N first whatever the layout and separator; a
// text file empties the data rows and is read by the layout and separator.
CoordinateImport ImportCoordinateFile(Table& table, const std::string& path, int layout, char separator);

}  // namespace quorvane
