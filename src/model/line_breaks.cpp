#include "model/line_breaks.h"

namespace quorvane {

void ForEachLine(std::string_view text, const std::function<void(std::string_view)>& onLine) {
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      onLine(text);
      break;
    }
    onLine(text.substr(0, end));
    const bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (crLf ? 2 : 1));
  }
}

}  // namespace quorvane
