#include "model/line_breaks.h"

namespace quorvane {

bool LineCursor::Next(std::string_view& line) {
  if (rest_.empty()) return false;
  const std::size_t end = rest_.find_first_of("\r\n");
  if (end == std::string_view::npos) {
    line = rest_;
    rest_ = {};
    return true;
  }
  line = rest_.substr(0, end);
  const bool crLf = rest_[end] == '\r' && end + 1 < rest_.size() && rest_[end + 1] == '\n';
  rest_.remove_prefix(end + (crLf ? 2 : 1));
  return true;
}

void ForEachLine(std::string_view text, const std::function<void(std::string_view)>& onLine) {
  LineCursor cursor(text);
  for (std::string_view line; cursor.Next(line);) onLine(line);
}

}  // namespace quorvane
