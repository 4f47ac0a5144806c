#pragma once

#include <functional>
#include <string_view>

namespace quorvane {

// Lines end at CR LF, at a lone LF or at a lone CR; a break after the last
// line adds no empty line, an empty line before it counts. One line per call
// of Next, as a view into the text, for readers that count lines first and
// fill their rows on a second pass without keeping them.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : rest_(text) {}
  // The next line; false after the last one.
  bool Next(std::string_view& line);

 private:
  std::string_view rest_;
};

// The text after a leading UTF-8 byte order mark, which is no part of the first line.
std::string_view WithoutBom(std::string_view text);

// The same lines handed to `onLine` one at a time.
void ForEachLine(std::string_view text, const std::function<void(std::string_view)>& onLine);

}  // namespace quorvane
