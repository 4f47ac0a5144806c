#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/data_kind.h"
#include "model/table.h"
#include "model/table_ops.h"
#include "model/texts.h"

namespace quorvane {

// Values of FLinkMode.
enum : std::uint8_t { kLinkIdle = 0, kLinkReceiving = 1, kLinkSending = 2 };

// Intervals of the transfer timer: the instrument gets 20 s to start, and
// 2 s of silence after a line or a request end the transfer.
constexpr int kStartTimeoutMs = 20000;
constexpr int kSilenceTimeoutMs = 2000;

// The instrument's lines are well under 100 bytes. Bytes without a CR LF
// beyond this are no line: they are dropped up to the next CR LF, so noise on
// the line cannot grow the buffer without bound.
constexpr std::size_t kMaxReceivedLine = 4096;

// A status text as a catalogue entry and the text for its "%s".
struct StatusText {
  TextId id;
  std::string arg;
  // The end of a reception that lost something says so after its own words:
  // overlong lines dropped, or bytes that held no complete line at all.
  std::size_t droppedLines = 0;
  std::uint64_t bytesWithoutLine = 0;
  // The bytes of a last line that never got its CR LF.
  std::size_t lastLineBytes = 0;

  std::string Text(Lang lang) const;
  bool operator==(const StatusText&) const = default;
};

// "1 line longer than 4096 bytes was dropped", or the plural.
std::string DroppedLinesText(std::size_t count, Lang lang);

// What the window or the command-line tool has to do after one step of the
// transfer, in this order: write `write` to the port, apply the timer change,
// show the rows and panels, close the port.
struct LinkOutput {
  std::string write;
  // Start the transfer timer afresh with this interval (a full countdown,
  // also when it is running).
  std::optional<int> restartTimerMs;
  bool stopTimer = false;
  // The table was laid out afresh: show it whole.
  bool tableReset = false;
  // Data rows written, firstRow..lastRow (none when lastRow < firstRow); rows
  // beyond the old row count are new.
  int firstRow = 0;
  int lastRow = -1;
  std::optional<StatusText> panel0;
  std::optional<StatusText> panel1;
  bool closePort = false;
  // The stop procedure ran: the link is idle again and the controls go back
  // to the state of the current data kind.
  bool ended = false;
};

// The link state of the main window.
struct LinkState {
  // 0 idle, 1 receiving, 2 sending.
  std::uint8_t FLinkMode = kLinkIdle;
  // Receiving: the row the next complete line fills (1 at the start).
  // Sending: the number of queue lines written so far.
  std::int32_t FTransferRow = 0;
  // Bytes received and not yet handled.
  std::string FLinkBuffer;
  // Receiving: an overlong line is being dropped up to its CR LF.
  bool droppingLine = false;
  // Sending: the kind the records are formatted for, and the queue.
  TDataKind sendKind = dkCoordinate;
  std::vector<std::string> sendQueue;
  // Sending: the request after the last record has come.
  bool sentAll = false;
  // The mode the last transfer started in.
  std::uint8_t startedAs = kLinkIdle;
  // Receiving: bytes fed, and overlong lines dropped.
  std::uint64_t bytesReceived = 0;
  std::size_t droppedLines = 0;
  // Receiving: the bytes of an unfinished last line the end dropped (blanks alone are no line).
  std::size_t lastLineBytes = 0;
};

// The transfer as a machine without I/O: the caller owns the port and the
// timer, feeds the bytes that arrive and the timer's expiry, and applies the
// outputs. The caller opens the port first; a port that fails to open
// starts nothing here.
class Transfer {
 public:
  // Reception, once the port is open: the table laid out for measurement
  // data, the buffer emptied, 20 s for the first line. Before opening the
  // port, the caller resets the table and shows the zero total.
  LinkOutput StartReceive(Table& table, Lang lang, const CellEncoder& encode = Utf8Cells);

  // Upload, once CheckUpload passed and the port is open: the queue built from
  // the table (coordinate cells cleaned in place), 20 s for the first request.
  // Nothing is written until the instrument asks.
  LinkOutput StartSend(Table& table, TDataKind kind);

  // Bytes from the port: complete lines become rows while receiving; a chunk
  // with a CR fetches the next record while sending; dropped while idle.
  LinkOutput Feed(Table& table, std::string_view bytes);

  // The stop procedure: idle, buffer dropped, "Stop the operation!", port
  // closed. Rows, queue, counters and the timer stay.
  LinkOutput Stop();

  // The transfer timer ran out: the stop procedure, then "Operation is
  // complete!", and the timer stops.
  LinkOutput TimerFired();

  // The port failed (device gone, write refused): the transfer ends at once
  // with `why` in panel 0, so the timer must not replace it later. An upload
  // whose last record the instrument has acknowledged by asking again is
  // complete: a port that vanishes then has lost nothing.
  LinkOutput PortFailed(TextId why);

  const LinkState& State() const { return state_; }
  // Complete lines turned into rows by the running or last reception.
  int LinesReceived() const { return state_.FTransferRow > 0 ? state_.FTransferRow - 1 : 0; }
  std::uint64_t BytesReceived() const { return state_.bytesReceived; }
  std::size_t DroppedLines() const { return state_.droppedLines; }
  std::size_t LastLineBytes() const { return state_.lastLineBytes; }

 private:
  void ParseReceivedLines(Table& table, LinkOutput& out);
  void ParseLine(Table& table, std::string_view line, LinkOutput& out);
  void DropLine(LinkOutput& out);
  void SendNextLine(LinkOutput& out);
  // The stop procedure with `id` in panel 0, and what a reception lost.
  LinkOutput Ending(TextId id);

  LinkState state_;
};

}  // namespace quorvane
