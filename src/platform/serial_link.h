#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "link/framing.h"
#include "link/transfer.h"
#include "model/texts.h"

class QSerialPort;
class QTimer;

namespace quorvane {

// Why a port did not open.
enum class PortOpenError { NotFound, InUse, NoPermission, Other };

struct PortOpenFailure {
  PortOpenError kind;
  QString device;  // as the user gave it
  QString detail;  // the system's words, for Other
  QString group;   // NoPermission: the group that may use the device

  TextId Id() const;
  std::string Message(Lang lang) const;
};

// Another process that has a serial device open.
struct PortHolder {
  std::string program;
  int pid = 0;

  bool operator==(const PortHolder&) const = default;
};

// The processes other than this one that have the character device at `path` open, found by
// their /proc/PID/fd links and compared by device number, not by name. The far end of a
// pseudo-terminal (a process holding its master side) plays the instrument and is not counted.
// Processes of other users are seen only with the rights to look into them.
std::vector<PortHolder> OtherPortHolders(const QString& path);

// The name of the group that owns the file at `path`; empty when it cannot be told.
QString DeviceGroup(const QString& path);

// "cat (pid 1234), sleep (pid 99)"
std::string HoldersText(const std::vector<PortHolder>& holders);

// What ends a running transfer on the port's side.
enum class PortFault { DeviceLost, WriteFailed };

TextId FaultText(PortFault fault);

// The instrument's serial line over a QSerialPort: 8 data bits, no parity,
// one stop bit unless told otherwise, no flow control, DTR and RTS off. Shared by the window (over
// its ComPort1) and the command-line tool.
class SerialLink : public QObject {
  Q_OBJECT

 public:
  // Works on `port` (not owned) when given, else on a port of its own.
  explicit SerialLink(QSerialPort* port = nullptr, QObject* parent = nullptr);

  QSerialPort* Port() const { return port_; }

  // A name without "/" is a system port name ("ttyUSB0"); anything else is a
  // device path, used as it is ("/dev/pts/4").
  void SetPortName(const QString& nameOrPath);
  // A code of the baud-rate chooser; "Custom" (0) is 9600.
  void SetBaudCode(int code);
  // Bits per second as they are.
  void SetBaudRate(int rate);
  // Applied at the next Open.
  void SetFraming(const Framing& framing) { framing_ = framing; }
  const Framing& CurrentFraming() const { return framing_; }
  // Applied at the next Open; none unless told.
  void SetFlowControl(FlowControl flow) { flow_ = flow; }
  // Applied at the next Open: characters received with a parity or framing error, and breaks,
  // come marked in the stream (the terminal interface's PARMRK) instead of passing unseen.
  void SetMarkLineErrors(bool mark) { markErrors_ = mark; }
  // Whether the open port marks them.
  bool MarksLineErrors() const { return marking_; }
  // The port as the user named it.
  const QString& Device() const { return device_; }

  // The device path the port opens.
  QString Location() const;

  // Does nothing when the port is open already. The port is held exclusively while open: a
  // program that opens it later is refused (root excepted, as the system decides).
  std::optional<PortOpenFailure> Open();
  // The other processes that have the open port's device open too.
  std::vector<PortHolder> OtherHolders() const { return OtherPortHolders(Location()); }
  // The bytes that were waiting in the port when Open opened it (an adapter keeps what came while
  // the port was closed): no part of any transfer. Taken once.
  std::string TakeWaiting() { return std::exchange(waiting_, {}); }
  bool IsOpen() const;
  void Close();

  // The bytes waiting, without blocking.
  std::string ReadAll();
  // Hands the bytes to the port; false when it refuses them.
  bool Write(std::string_view bytes);

 signals:
  void BytesArrived();
  // The port failed while open; it is closed already. Once per opening: a
  // vanished device keeps raising errors until the port is closed.
  void Faulted(quorvane::PortFault fault);

 private:
  void OnError(int error);
  void MarkLineErrors();
  void DrainWaiting();

  QSerialPort* port_;
  QString device_;
  Framing framing_;
  FlowControl flow_ = FlowControl::None;
  std::string waiting_;
  bool markErrors_ = false;
  bool marking_ = false;
  bool faulted_ = false;
};

// Applies the port's and the timer's part of a transfer step: writes the
// bytes, restarts or stops the timer, closes the port. A refused write comes
// back as a fault for Transfer::PortFailed.
std::optional<PortFault> ApplyLinkOutput(const LinkOutput& out, SerialLink& link, QTimer& timer);

}  // namespace quorvane
