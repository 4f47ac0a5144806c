#include "model/gbk.h"

namespace quorvane {
namespace {

bool IsLeadByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x81 && b <= 0xFE;
}

std::size_t CharWidth(std::string_view text, std::size_t at) { return IsLeadByte(text[at]) ? 2 : 1; }

}  // namespace

std::size_t GbkPrefixLength(std::string_view text, std::size_t maxBytes) {
  const std::size_t limit = maxBytes < text.size() ? maxBytes : text.size();
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t next = at + CharWidth(text, at);
    if (next > limit) break;
    at = next;
  }
  return at;
}

std::size_t GbkBoundaryAtOrAfter(std::string_view text, std::size_t offset) {
  std::size_t at = 0;
  while (at < text.size() && at < offset) at += CharWidth(text, at);
  return at < text.size() ? at : text.size();
}

}  // namespace quorvane
