#pragma once

#include <sys/resource.h>

#include <csignal>

namespace quorvane {

// Lowers the process's file size limit while it lives, so that writing a file fails also for
// root, whom permissions do not stop. Keep its scope to the write under test: the limit cuts
// this program's own output too when that goes to a file.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~ScopedFileSizeLimit() {
    if (active_) setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

  bool Active() const { return active_; }

 private:
  rlimit saved_{};
  bool active_ = false;
  void (*previousHandler_)(int) = SIG_DFL;
};

}  // namespace quorvane
