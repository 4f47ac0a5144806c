#include "platform/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/serial_link.h"

namespace quorvane {

Result<PseudoTerminal> PseudoTerminal::Open() {
  const auto failure = [] { return Failure{TextId::PtyCannotOpen, {std::strerror(errno)}}; };
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return failure();
  char name[256];
  termios raw{};
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0 ||
      tcgetattr(master, &raw) != 0) {
    Failure f = failure();
    ::close(master);
    return f;
  }
  // No echo, no CR/LF translation: the bytes pass as the instrument sends them.
  cfmakeraw(&raw);
  tcsetattr(master, TCSANOW, &raw);
  return PseudoTerminal(master, name);
}

PseudoTerminal::PseudoTerminal(PseudoTerminal&& other) noexcept
    : master_(std::exchange(other.master_, -1)),
      slave_(std::exchange(other.slave_, -1)),
      slavePath_(std::move(other.slavePath_)) {}

PseudoTerminal& PseudoTerminal::operator=(PseudoTerminal&& other) noexcept {
  if (this != &other) {
    CloseMaster();
    if (slave_ >= 0) ::close(slave_);
    master_ = std::exchange(other.master_, -1);
    slave_ = std::exchange(other.slave_, -1);
    slavePath_ = std::move(other.slavePath_);
  }
  return *this;
}

PseudoTerminal::~PseudoTerminal() {
  CloseMaster();
  if (slave_ >= 0) ::close(slave_);
}

bool PseudoTerminal::HoldSlave() {
  if (slave_ < 0) slave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  return slave_ >= 0;
}

bool PseudoTerminal::WaitForProgram(int timeoutMs, int settleMs) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // This process holds the master, so only others count.
  while (OtherPortHolders(QString::fromStdString(slavePath_)).empty()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
  return true;
}

bool PseudoTerminal::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (master_ < 0) return false;
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::optional<std::string> PseudoTerminal::Read(int timeoutMs) {
  if (master_ < 0) return std::nullopt;
  pollfd fd{master_, POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&fd, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0 || !(fd.revents & POLLIN)) return std::nullopt;
  char buffer[4096];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(n));
}

void PseudoTerminal::WaitUntilRead() {
  if (slave_ < 0) return;
  constexpr auto kNoReader = std::chrono::minutes(1);
  int last = -1;
  auto since = std::chrono::steady_clock::now();
  while (true) {
    int waiting = 0;
    if (ioctl(slave_, FIONREAD, &waiting) != 0 || waiting == 0) return;
    if (waiting != last) {
      last = waiting;
      since = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - since > kNoReader) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void PseudoTerminal::ReleaseSlave() {
  if (slave_ >= 0) ::close(slave_);
  slave_ = -1;
}

void PseudoTerminal::WaitForHangUp() {
  while (master_ >= 0) {
    pollfd fd{master_, POLLIN, 0};
    const int ready = ::poll(&fd, 1, 1000);
    if (ready < 0 && errno != EINTR) return;
    if (ready <= 0) continue;
    if (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) return;
    // What the program sends meanwhile is not looked at.
    char buffer[256];
    if (::read(master_, buffer, sizeof buffer) <= 0) return;
  }
}

void PseudoTerminal::CloseMaster() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

}  // namespace quorvane
