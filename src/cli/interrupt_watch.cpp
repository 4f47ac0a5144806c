#include "cli/interrupt_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace quorvane::cli {
namespace {

// The write end of the watch's pipe, for the handler; -1 while no watch lives.
volatile std::sig_atomic_t interruptPipe = -1;
struct sigaction previousAction {};

extern "C" void OnInterrupt(int) {
  const int saved = errno;
  const int fd = interruptPipe;
  if (fd >= 0) {
    const char byte = 'i';
    // A full pipe already holds an interrupt not yet read: nothing is lost.
    [[maybe_unused]] const ssize_t ignored = ::write(fd, &byte, 1);
  }
  errno = saved;
}

}  // namespace

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt) : onInterrupt_(std::move(onInterrupt)) {
  if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    char bytes[16];
    while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
    }
    interrupted_ = true;
    if (onInterrupt_) onInterrupt_();
  });
  interruptPipe = pipe_[1];
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  installed_ = sigaction(SIGINT, &action, &previousAction) == 0;
}

InterruptWatch::~InterruptWatch() {
  if (installed_) sigaction(SIGINT, &previousAction, nullptr);
  interruptPipe = -1;
  notifier_.reset();
  for (int fd : pipe_) {
    if (fd >= 0) ::close(fd);
  }
}

}  // namespace quorvane::cli
