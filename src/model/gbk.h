#pragma once

#include <cstddef>
#include <string_view>

namespace quorvane {

// Cells hold GBK bytes: 0x81..0xFE starts a two-byte character. Byte limits
// must never cut such a character in half.

// The longest prefix of `text` of at most `maxBytes` bytes that ends on a
// character boundary (a lead byte without its partner is left out).
std::size_t GbkPrefixLength(std::string_view text, std::size_t maxBytes);

// The first character boundary at or after byte `offset` (at most text.size()).
std::size_t GbkBoundaryAtOrAfter(std::string_view text, std::size_t offset);

}  // namespace quorvane
