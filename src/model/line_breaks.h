#pragma once

#include <functional>
#include <string_view>

namespace quorvane {

// Hands each line of `text` to `onLine`, as a view into `text`. Lines end at
// CR LF, at a lone LF or at a lone CR; a break after the last line adds no
// empty line, an empty line before it counts.
void ForEachLine(std::string_view text, const std::function<void(std::string_view)>& onLine);

}  // namespace quorvane
