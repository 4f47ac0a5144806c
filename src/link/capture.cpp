#include "link/capture.h"

#include <cstdio>

namespace quorvane {
namespace {

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string CaptureStem(const CaptureTime& t, TransferDirection direction, int attempt) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d-%03d-", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  std::string stem = text + std::string(DirectionName(direction));
  if (attempt > 1) stem += "-" + std::to_string(attempt);
  return stem;
}

std::optional<std::string> CaptureStemOf(std::string_view fileName) {
  std::string_view stem = fileName;
  if (stem.ends_with(kRawSuffix)) {
    stem.remove_suffix(kRawSuffix.size());
  } else if (stem.ends_with(kLogSuffix)) {
    stem.remove_suffix(kLogSuffix.size());
  } else {
    return std::nullopt;
  }
  // 8 digits, "-", 6 digits, "-", 3 digits, "-", direction, then maybe "-" and an attempt number.
  if (stem.size() < 20 || !AllDigits(stem.substr(0, 8)) || stem[8] != '-' || !AllDigits(stem.substr(9, 6)) ||
      stem[15] != '-' || !AllDigits(stem.substr(16, 3)) || stem[19] != '-')
    return std::nullopt;
  std::string_view rest = stem.substr(20);
  for (std::string_view direction : {"receive", "send", "download"}) {
    if (!rest.starts_with(direction)) continue;
    const std::string_view tail = rest.substr(direction.size());
    if (tail.empty() || (tail.size() >= 2 && tail[0] == '-' && AllDigits(tail.substr(1)))) return std::string(stem);
  }
  return std::nullopt;
}

std::string CaptureTimeText(const CaptureTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

std::string_view DirectionName(TransferDirection direction) {
  switch (direction) {
    case TransferDirection::Send: return "send";
    case TransferDirection::Download: return "download";
    case TransferDirection::Receive: break;
  }
  return "receive";
}

std::string_view EndingName(CaptureEnding ending) {
  switch (ending) {
    case CaptureEnding::Complete: return "complete";
    case CaptureEnding::Stopped: return "stopped";
    case CaptureEnding::DeviceLost: return "device-lost";
    case CaptureEnding::WriteFailed: return "write-failed";
    case CaptureEnding::Restarted: return "restarted";
    case CaptureEnding::Closed: return "closed";
    case CaptureEnding::Unfinished: break;
  }
  return "unfinished";
}

std::string LogHeader(const CaptureStart& start) {
  char millis[8];
  std::snprintf(millis, sizeof millis, ".%03d", start.time.millisecond);
  std::string log = "quorvane capture 1\n";
  log += "start " + CaptureTimeText(start.time) + millis + "\n";
  log += "direction " + std::string(DirectionName(start.direction)) + "\n";
  log += "port " + std::string(start.port.substr(0, start.port.find_first_of("\r\n"))) + "\n";
  log += "baud " + std::to_string(start.baudRate) + "\n";
  log += "framing " + FramingText(start.framing) + "\n";
  if (start.direction == TransferDirection::Send) log += "queue " + std::to_string(start.queued) + "\n";
  if (start.direction == TransferDirection::Download) log += "flow " + std::string(FlowControlName(start.flow)) + "\n";
  return log;
}

std::string LogReceived(std::int64_t ms, std::size_t size) {
  return "rx " + std::to_string(ms) + " " + std::to_string(size) + "\n";
}

std::string LogSent(std::int64_t ms, std::string_view bytes) {
  return "tx " + std::to_string(ms) + " " + std::to_string(bytes.size()) + " " + EscapeBytes(bytes) + "\n";
}

std::string LogCount(TransferDirection direction, int count) {
  return (direction == TransferDirection::Send ? "records " : "lines ") + std::to_string(count) + "\n";
}

std::string LogLineErrors(std::uint64_t count) { return "line-errors " + std::to_string(count) + "\n"; }

std::string LogMark(const LineMark& mark) {
  return "mark " + std::to_string(mark.offset) + (mark.isBreak ? " break\n" : " error\n");
}

std::string LogWaiting(std::string_view bytes) {
  return "waiting " + std::to_string(bytes.size()) + " " + EscapeBytes(bytes) + "\n";
}

std::string LogDropped(std::size_t count) { return "dropped " + std::to_string(count) + "\n"; }

std::string LogIncomplete() { return "incomplete\n"; }

std::string LogEnd(std::int64_t ms, CaptureEnding ending) {
  return "end " + std::to_string(ms) + " " + std::string(EndingName(ending)) + "\n";
}

CaptureEnding EndingOfStep(const LinkOutput& out) {
  if (!out.panel0) return CaptureEnding::Stopped;
  switch (out.panel0->id) {
    case TextId::LinkComplete: return CaptureEnding::Complete;
    case TextId::LinkDeviceLost: return CaptureEnding::DeviceLost;
    case TextId::LinkWriteFailed: return CaptureEnding::WriteFailed;
    default: return CaptureEnding::Stopped;
  }
}

std::string EscapeBytes(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      text += "\\\\";
    } else if (c == '\r') {
      text += "\\r";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\t') {
      text += "\\t";
    } else if (byte >= 0x20 && byte < 0x7F) {
      text += c;
    } else {
      text += "\\x";
      text += kHex[byte >> 4];
      text += kHex[byte & 0x0F];
    }
  }
  return text;
}

std::string UnescapeBytes(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      bytes += text[i];
      continue;
    }
    const char kind = text[++i];
    if (kind == 'r') {
      bytes += '\r';
    } else if (kind == 'n') {
      bytes += '\n';
    } else if (kind == 't') {
      bytes += '\t';
    } else if (kind == 'x' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      bytes += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      bytes += kind;
    }
  }
  return bytes;
}

}  // namespace quorvane
