#include "model/line_breaks.h"

namespace quorvane {

bool LineCursor::Next(std::string_view& line) {
  if (rest_.empty()) return false;
  // A plain scan: find_first_of tests every byte against its set with a call of its own.
  std::size_t end = 0;
  while (end < rest_.size() && rest_[end] != '\n' && rest_[end] != '\r') ++end;
  if (end == rest_.size()) {
    line = rest_;
    rest_ = {};
    return true;
  }
  line = rest_.substr(0, end);
  const bool crLf = rest_[end] == '\r' && end + 1 < rest_.size() && rest_[end + 1] == '\n';
  rest_.remove_prefix(end + (crLf ? 2 : 1));
  return true;
}

std::string_view WithoutBom(std::string_view text) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  return text;
}

void ForEachLine(std::string_view text, const std::function<void(std::string_view)>& onLine) {
  LineCursor cursor(text);
  for (std::string_view line; cursor.Next(line);) onLine(line);
}

}  // namespace quorvane
