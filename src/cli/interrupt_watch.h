#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace quorvane::cli {

// Ctrl-C as an event of the loop: the signal handler only writes a byte to a pipe, which is all it
// may safely do, and the loop calls `onInterrupt` when it reads it. While a watch lives, SIGINT no
// longer kills the tool; the handler before it comes back when it goes. One watch at a time.
class InterruptWatch {
 public:
  explicit InterruptWatch(std::function<void()> onInterrupt);
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;
  ~InterruptWatch();

  bool Interrupted() const { return interrupted_; }

 private:
  std::function<void()> onInterrupt_;
  std::unique_ptr<QSocketNotifier> notifier_;
  int pipe_[2] = {-1, -1};
  bool interrupted_ = false;
  bool installed_ = false;
};

}  // namespace quorvane::cli
