#include "link/baud_rates.h"

#include <charconv>

namespace quorvane {

bool IsBaudCode(int code) { return code >= 0 && code < static_cast<int>(kBaudTexts.size()); }

int BaudRateOfCode(int code) {
  if (code <= 0 || !IsBaudCode(code)) return 9600;
  const auto text = kBaudTexts[static_cast<std::size_t>(code)];
  int rate = 0;
  std::from_chars(text.data(), text.data() + text.size(), rate);
  return rate;
}

}  // namespace quorvane
