#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "link/download.h"
#include "link/framing.h"
#include "link/transfer.h"

namespace quorvane {

// Every transfer leaves two files named by its start: the received bytes
// exactly as they came (".raw", enough to replay a reception) and a text log
// of what happened (".log"). These are the pure parts: names and log lines.

// A download takes any instrument's bytes without parsing them on the way.
enum class TransferDirection { Receive, Send, Download };

// How a transfer ended, as its log tells. Unfinished: the log has no end,
// because the program was killed or the machine went down.
enum class CaptureEnding { Complete, Stopped, DeviceLost, WriteFailed, Restarted, Closed, Unfinished };

// Local time of the start, broken down; the platform reads the clock.
struct CaptureTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

struct CaptureStart {
  CaptureTime time;
  TransferDirection direction = TransferDirection::Receive;
  std::string port;  // as the user gave it
  int baudRate = 0;
  Framing framing;
  int queued = 0;                        // sending: records waiting for the instrument's requests
  FlowControl flow = FlowControl::None;  // logged for downloads, which may use it
};

constexpr std::string_view kRawSuffix = ".raw";
constexpr std::string_view kLogSuffix = ".log";

// "20240501-102030-123-receive": sorts by start time. `attempt` > 1 gives a
// suffix for two transfers started within the same millisecond.
std::string CaptureStem(const CaptureTime& time, TransferDirection direction, int attempt = 1);

// The stem of a capture's file name ("<stem>.raw" or "<stem>.log"); nullopt
// for any other name, so nothing else in the folder is ever touched.
std::optional<std::string> CaptureStemOf(std::string_view fileName);

// "2024-05-01 10:20:30"
std::string CaptureTimeText(const CaptureTime& time);

std::string_view DirectionName(TransferDirection direction);
std::string_view EndingName(CaptureEnding ending);

// The log's lines, each with its "\n". `ms` counts from the start.
std::string LogHeader(const CaptureStart& start);
std::string LogReceived(std::int64_t ms, std::size_t size);
// Sent bytes are kept in the log itself, escaped, so the log holds all of an upload.
std::string LogSent(std::int64_t ms, std::string_view bytes);
// Lines parsed so far (receiving) or records written so far (sending).
std::string LogCount(TransferDirection direction, int count);
// Characters the port reported with a parity or framing error so far (downloads).
std::string LogLineErrors(std::uint64_t count);
// Where among the received bytes the port marked a character with an error, or a break: noted
// beside the bytes, never among them.
std::string LogMark(const LineMark& mark);
// Bytes that were waiting in the port when the transfer opened it: no part of the transfer, kept
// apart in the log, escaped.
std::string LogWaiting(std::string_view bytes);
// Overlong lines dropped so far.
std::string LogDropped(std::size_t count);
// The raw file could not be written whole.
std::string LogIncomplete();
std::string LogEnd(std::int64_t ms, CaptureEnding ending);

// How a step that ended the transfer (`out.ended`) ended it.
CaptureEnding EndingOfStep(const LinkOutput& out);

// Printable ASCII stays, backslash and every other byte become \\, \r, \n,
// \t or \xHH; UnescapeBytes reverses it.
std::string EscapeBytes(std::string_view bytes);
std::string UnescapeBytes(std::string_view text);

}  // namespace quorvane
