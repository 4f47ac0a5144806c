#include "link/download.h"

namespace quorvane {

DownloadStep Download::Start(const DownloadSettings& settings) {
  *this = Download();
  settings_ = settings;
  started_ = true;
  DownloadStep step;
  step.restartTimerMs = settings_.waitMs;
  step.progress = true;
  return step;
}

void Download::Keep(char c) {
  bytes_ += c;
  if (static_cast<unsigned char>(c) > 0x7F) ++highBytes_;
  // A CR LF pair is one line end whichever chunks its two bytes came in.
  if (c == '\r') {
    ++lines_;
    afterCr_ = true;
    return;
  }
  if (c == '\n' && !afterCr_) ++lines_;
  afterCr_ = false;
}

void Download::Mark(bool isBreak, DownloadStep& step) {
  ++lineErrors_;
  step.marks.push_back({bytes_.size(), isBreak});
}

bool Download::EndedMidLine() const {
  if (end_ != DownloadEnd::Idle || bytes_.empty()) return false;
  // A parity bit read as an eighth data bit (7E1 or 7O1 read at 8N1) hides no line end.
  const char last = static_cast<char>(static_cast<unsigned char>(bytes_.back()) & 0x7F);
  return last != '\r' && last != '\n' && last != '\x03' && last != '\x04' && last != '\x1A';
}

DownloadStep Download::Feed(std::string_view bytes) {
  DownloadStep step;
  if (!Running() || bytes.empty()) return step;
  received_ += bytes.size();
  const std::size_t before = bytes_.size();
  bytes_.reserve(bytes_.size() + bytes.size());
  for (const char c : bytes) {
    if (!settings_.markedErrors) {
      Keep(c);
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (markState_ == 0) {
      if (byte == 0xFF) {
        markState_ = 1;
      } else {
        Keep(c);
      }
    } else if (markState_ == 1) {
      if (byte == 0x00) {
        markState_ = 2;
      } else {
        // 0xFF 0xFF is a 0xFF received; anything else after 0xFF is no mark, and both bytes stay.
        if (byte != 0xFF) Keep('\xFF');
        Keep(c);
        markState_ = 0;
      }
    } else {
      // The character that came with an error is kept as it came, so nothing goes missing unseen;
      // a break has no character. Where it was is noted beside the bytes.
      Mark(byte == 0x00, step);
      if (byte != 0x00) Keep(c);
      markState_ = 0;
    }
  }
  step.kept = bytes_.substr(before);
  step.restartTimerMs = settings_.idleMs;
  step.progress = true;
  return step;
}

DownloadStep Download::End(DownloadEnd end) {
  DownloadStep step;
  if (!Running()) return step;
  // A 0xFF cut off by the end is a byte of its own; a mark cut off after its 0x00 said nothing yet.
  if (markState_ == 1) {
    Keep('\xFF');
    step.kept = "\xFF";
  }
  markState_ = 0;
  end_ = end;
  step.stopTimer = true;
  step.progress = true;
  step.ended = true;
  return step;
}

DownloadStep Download::TimerFired() { return End(received_ == 0 ? DownloadEnd::NothingArrived : DownloadEnd::Idle); }

DownloadStep Download::Stop() { return End(DownloadEnd::Stopped); }

DownloadStep Download::PortFailed() { return End(DownloadEnd::DeviceLost); }

}  // namespace quorvane
