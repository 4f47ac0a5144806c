#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/line_breaks.h"
#include "model/result.h"

namespace quorvane {

// The data rows a table can number; a file of more lines is refused as too large.
inline constexpr std::size_t kMaxTextLines = 0x7FFFFFFE;

// Lines ended by CR LF, LF or CR; a break after the last line adds no empty
// line, and a leading UTF-8 byte order mark is skipped.
std::vector<std::string> SplitTextLines(std::string_view bytes);
// The same lines handed to `onLine` one at a time, as views into `bytes`.
void ForEachTextLine(std::string_view bytes, const std::function<void(std::string_view)>& onLine);
// The same lines, one per call of Next, for a reader that counts them first
// and fills its rows on a second pass without keeping the lines.
class TextLineCursor {
 public:
  explicit TextLineCursor(std::string_view bytes);
  // The next line as a view into the bytes; false after the last one.
  bool Next(std::string_view& line);

 private:
  LineCursor lines_;
};
std::size_t CountTextLines(std::string_view bytes);

// A whole text file; Failure{FileTooLarge or CannotOpenFile, path} when it cannot be read.
std::optional<Failure> ReadTextBytes(const std::string& path, std::string& bytes);

// All lines of a file; Failure{CannotOpenFile, path} when it cannot be read.
Result<std::vector<std::string>> ReadTextLines(const std::string& path);

// The bytes of a text file: each line followed by CR LF.
std::string JoinCrLf(const std::vector<std::string>& lines);

}  // namespace quorvane
