#include "link/framing.h"

#include <bit>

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

std::optional<Framing> ParseFramingText(std::string_view text) {
  if (text.size() != 3) return std::nullopt;
  Framing framing;
  const auto bits = ParseDataBits(text.substr(0, 1));
  const auto stops = ParseStopBits(text.substr(2, 1));
  if (!bits || !stops) return std::nullopt;
  switch (text[1]) {
    case 'N':
    case 'n': framing.parity = Parity::None; break;
    case 'E':
    case 'e': framing.parity = Parity::Even; break;
    case 'O':
    case 'o': framing.parity = Parity::Odd; break;
    default: return std::nullopt;
  }
  framing.dataBits = *bits;
  framing.stopBits = *stops;
  return framing;
}

int BitsPerCharacter(const Framing& framing) {
  return 1 + framing.dataBits + (framing.parity == Parity::None ? 0 : 1) + framing.stopBits;
}

std::optional<Parity> EighthBitParity(std::string_view bytes) {
  // A few of each, so that short plain text cannot look like it by chance.
  constexpr int kEnough = 4;
  int even = 0, odd = 0, high = 0, low = 0;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    (std::popcount(byte) % 2 == 0 ? even : odd)++;
    (byte & 0x80 ? high : low)++;
  }
  if (high < kEnough || low < kEnough) return std::nullopt;
  if (odd == 0) return Parity::Even;
  if (even == 0) return Parity::Odd;
  return std::nullopt;
}

std::string StripEighthBit(std::string_view bytes) {
  std::string stripped(bytes);
  for (char& c : stripped) c = static_cast<char>(static_cast<unsigned char>(c) & 0x7F);
  return stripped;
}

std::string_view FlowControlName(FlowControl flow) {
  switch (flow) {
    case FlowControl::XonXoff: return "xonxoff";
    case FlowControl::RtsCts: return "rtscts";
    case FlowControl::None: break;
  }
  return "none";
}

std::optional<FlowControl> ParseFlowControl(std::string_view text) {
  for (FlowControl flow : {FlowControl::None, FlowControl::XonXoff, FlowControl::RtsCts}) {
    if (FlowControlName(flow) == text) return flow;
  }
  return std::nullopt;
}

}  // namespace quorvane
