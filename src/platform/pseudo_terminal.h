#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/result.h"

namespace quorvane {

// A pseudo-terminal in raw mode whose master side plays the instrument: a
// program opens the slave's path as its serial port.
class PseudoTerminal {
 public:
  static Result<PseudoTerminal> Open();

  PseudoTerminal(PseudoTerminal&& other) noexcept;
  PseudoTerminal& operator=(PseudoTerminal&& other) noexcept;
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;
  ~PseudoTerminal();

  const std::string& SlavePath() const { return slavePath_; }

  // Keeps the slave open from this side too, so bytes written before the
  // program opens it wait there and the pair never hangs up in between.
  bool HoldSlave();

  // Waits until another program has the slave open (or `timeoutMs` passes; false then), and then
  // `settleMs` more, so that it has set its port up. A program sets aside whatever waits in its
  // port when it opens it: an instrument that starts before it would lose its first bytes.
  bool WaitForProgram(int timeoutMs = 60000, int settleMs = 200);

  // Writes all bytes; false when the master is gone or the write fails.
  bool Write(std::string_view bytes);
  // Waits up to `timeoutMs` for bytes; nothing on timeout or when closed.
  std::optional<std::string> Read(int timeoutMs);

  // Waits until the program has read every byte written, or until it has read nothing for a minute.
  void WaitUntilRead();
  // Stops holding the slave (see HoldSlave).
  void ReleaseSlave();
  // Waits until no one has the slave open any more: the program has closed its port.
  void WaitForHangUp();

  // Closes the master side: to the program the device is gone.
  void CloseMaster();

 private:
  PseudoTerminal(int master, std::string slavePath) : master_(master), slavePath_(std::move(slavePath)) {}

  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

}  // namespace quorvane
