#pragma once

#include <array>
#include <string_view>

namespace quorvane {

// The baud-rate chooser's items; an item index is the port's baud-rate code.
constexpr std::array<std::string_view, 16> kBaudTexts{"Custom", "110",    "300",    "600",   "1200",  "2400",
                                                      "4800",   "9600",   "14400",  "19200", "38400", "56000",
                                                      "57600",  "115200", "128000", "256000"};

constexpr int kDefaultBaudCode = 13;

bool IsBaudCode(int code);

// Bits per second of a baud-rate code. "Custom" (0) is never set by the
// program, so it stays at the port's default of 9600.
int BaudRateOfCode(int code);

}  // namespace quorvane
