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

// "8N1", "7E2", "7o1": data bits 7 or 8, parity N, E or O, stop bits 1 or 2.
std::optional<Framing> ParseFramingText(std::string_view text);

// Bits on the line for one character: start bit, data bits, parity bit, stop bits.
int BitsPerCharacter(const Framing& framing);

// Bytes of 7-bit characters whose parity bit was read as an eighth data bit (an instrument set to
// 7E1 or 7O1 read at 8N1): every byte's top bit makes its bit count even, or every byte's makes it
// odd, and top bits are set and clear among them. Gives that parity; nullopt for anything else.
std::optional<Parity> EighthBitParity(std::string_view bytes);
// The bytes with their top bit cleared.
std::string StripEighthBit(std::string_view bytes);

// How the two ends hold each other back: none, XON/XOFF characters in the
// data stream, or the RTS/CTS lines.
enum class FlowControl { None, XonXoff, RtsCts };

constexpr char kXon = '\x11';
constexpr char kXoff = '\x13';

// "none", "xonxoff", "rtscts": the words of the command line and the capture log.
std::string_view FlowControlName(FlowControl flow);
std::optional<FlowControl> ParseFlowControl(std::string_view text);

}  // namespace quorvane
