#include "link/framing.h"

namespace quorvane {

std::string FramingText(const Framing& framing) {
  const char parity = framing.parity == Parity::Even ? 'E' : framing.parity == Parity::Odd ? 'O' : 'N';
  return std::to_string(framing.dataBits) + parity + std::to_string(framing.stopBits);
}

std::optional<int> ParseDataBits(std::string_view text) {
  if (text == "7") return 7;
  if (text == "8") return 8;
  return std::nullopt;
}

std::optional<Parity> ParseParity(std::string_view text) {
  if (text == "none") return Parity::None;
  if (text == "even") return Parity::Even;
  if (text == "odd") return Parity::Odd;
  return std::nullopt;
}

std::optional<int> ParseStopBits(std::string_view text) {
  if (text == "1") return 1;
  if (text == "2") return 2;
  return std::nullopt;
}

std::string_view ParityName(Parity parity) {
  switch (parity) {
    case Parity::Even: return "even";
    case Parity::Odd: return "odd";
    case Parity::None: break;
  }
  return "none";
}

}  // namespace quorvane
