#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

enum class Parity { None, Even, Odd };

// How each character travels on the line. The default is the instrument's
// 8 data bits, no parity, one stop bit; some instruments speak 7E2 or 7O1.
struct Framing {
  int dataBits = 8;  // 7 or 8
  Parity parity = Parity::None;
  int stopBits = 1;  // 1 or 2

  bool operator==(const Framing&) const = default;
};

// "8N1", "7E2": the usual short form.
std::string FramingText(const Framing& framing);

// The words of the settings file and the command line: "7" or "8"; "none",
// "even" or "odd"; "1" or "2". Anything else gives nullopt.
std::optional<int> ParseDataBits(std::string_view text);
std::optional<Parity> ParseParity(std::string_view text);
std::optional<int> ParseStopBits(std::string_view text);
std::string_view ParityName(Parity parity);

}  // namespace quorvane
