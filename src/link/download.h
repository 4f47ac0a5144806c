#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/framing.h"

namespace quorvane {

// A download takes whatever another instrument sends, without parsing it on the way: the user
// starts the export on the instrument after starting ours, so the first byte may take a while;
// the instrument's silence ends it.
constexpr int kDefaultDownloadWaitMs = 120000;
constexpr int kDefaultDownloadIdleMs = 5000;
// The download's own settings, in milliseconds: the same bounds on the command line and in the window.
constexpr int kMinDownloadTimeoutMs = 100;
constexpr int kMaxDownloadTimeoutMs = 3600000;

struct DownloadSettings {
  int waitMs = kDefaultDownloadWaitMs;  // for the first byte
  int idleMs = kDefaultDownloadIdleMs;  // silence after the last byte that ends it
  Framing framing;
  // The port marks characters with a parity or framing error, and breaks, in the stream as the
  // terminal interface does (PARMRK): 0xFF 0x00 c for a bad c, 0xFF 0x00 0x00 for a break,
  // 0xFF 0xFF for a 0xFF received.
  bool markedErrors = false;
};

// A character the port marked: one that came with a parity or framing error (kept among the bytes,
// at `offset`), or a break (no character; `offset` is where it came). Offsets count the
// instrument's bytes, marks taken out.
struct LineMark {
  std::uint64_t offset = 0;
  bool isBreak = false;

  bool operator==(const LineMark&) const = default;
};

// How a download ended.
enum class DownloadEnd { Running, Idle, NothingArrived, Stopped, DeviceLost };

// What the window or the command-line tool has to do after one step, in this order.
struct DownloadStep {
  // Start the timer afresh with this interval (also when it is running).
  std::optional<int> restartTimerMs;
  bool stopTimer = false;
  // Bytes, lines or line errors changed: show the counts.
  bool progress = false;
  // The download is over: close the port.
  bool ended = false;
  // The instrument's bytes this step took, marks taken out, and the marks among them: what the
  // capture keeps, in this order.
  std::string kept;
  std::vector<LineMark> marks;
};

// The download as a machine without I/O: the caller owns the port and the timer, feeds the bytes
// the port gives and the timer's expiry, and applies the steps. Every byte received is kept, in
// the order it came; only the port's error marks are taken out, and counted.
class Download {
 public:
  DownloadStep Start(const DownloadSettings& settings);
  DownloadStep Feed(std::string_view bytes);
  DownloadStep TimerFired();
  DownloadStep Stop();
  DownloadStep PortFailed();

  bool Running() const { return end_ == DownloadEnd::Running && started_; }
  DownloadEnd Ending() const { return end_; }
  const DownloadSettings& Settings() const { return settings_; }

  // The bytes the instrument sent.
  const std::string& Bytes() const { return bytes_; }
  // Line ends received: CR LF, CR alone or LF alone each count once.
  int Lines() const { return lines_; }
  // Characters the port reported with a parity or framing error, and breaks.
  std::uint64_t LineErrors() const { return lineErrors_; }
  // Bytes above 127: with 7 data bits none should come, so the framing may be wrong.
  std::uint64_t HighBytes() const { return highBytes_; }
  bool FramingDoubtful() const { return settings_.framing.dataBits == 7 && highBytes_ > 0; }
  // The silence ended it while a line was still open: the instrument may have paused for longer
  // than the silence allowed. A last byte that ends a transfer (ETX, EOT, SUB) closes it too.
  bool EndedMidLine() const;

 private:
  void Keep(char c);
  void Mark(bool isBreak, DownloadStep& step);
  DownloadStep End(DownloadEnd end);

  DownloadSettings settings_;
  std::string bytes_;
  int lines_ = 0;
  std::uint64_t lineErrors_ = 0;
  std::uint64_t highBytes_ = 0;
  // Bytes the port gave, marks included: a stream of nothing but breaks still arrived.
  std::uint64_t received_ = 0;
  // Within an error mark: 1 after 0xFF, 2 after 0xFF 0x00.
  int markState_ = 0;
  bool afterCr_ = false;
  bool started_ = false;
  DownloadEnd end_ = DownloadEnd::Running;
};

}  // namespace quorvane
