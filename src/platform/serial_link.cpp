#include "platform/serial_link.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSerialPort>
#include <QTimer>
#include <cstdlib>
#include <string>

#include "link/baud_rates.h"

namespace quorvane {
namespace {

std::string ReadSmallFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buffer[4096];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  }
  closedir(dir);
  return names;
}

bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The number N of /dev/pts/N, or -1 for any other device.
int PseudoTerminalNumber(const std::string& realPath) {
  constexpr std::string_view kPts = "/dev/pts/";
  if (!realPath.starts_with(kPts) || !AllDigits(realPath.substr(kPts.size()))) return -1;
  return std::stoi(realPath.substr(kPts.size()));
}

// Whether the process holds the master side of pseudo-terminal `number`: the system names the
// terminal of each master it opened in the "tty-index" line of the descriptor's fdinfo.
bool HoldsMasterOf(const std::string& process, int number) {
  if (number < 0) return false;
  for (const std::string& fd : Entries(process + "/fd")) {
    char target[64] = {};
    const ssize_t n = readlink((process + "/fd/" + fd).c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    const std::string_view link(target, static_cast<std::size_t>(n));
    if (link != "/dev/ptmx" && link != "/dev/pts/ptmx") continue;
    const std::string info = ReadSmallFile(process + "/fdinfo/" + fd);
    const std::size_t at = info.find("tty-index:");
    if (at != std::string::npos && std::atoi(info.c_str() + at + 10) == number) return true;
  }
  return false;
}

}  // namespace

std::vector<PortHolder> OtherPortHolders(const QString& path) {
  std::vector<PortHolder> holders;
  const QByteArray encoded = QFile::encodeName(path);
  struct stat device {};
  if (stat(encoded.constData(), &device) != 0 || !S_ISCHR(device.st_mode)) return holders;
  char resolved[PATH_MAX] = {};
  const int ptsNumber = realpath(encoded.constData(), resolved) ? PseudoTerminalNumber(resolved) : -1;
  const std::string self = std::to_string(getpid());
  for (const std::string& pid : Entries("/proc")) {
    if (!AllDigits(pid) || pid == self) continue;
    const std::string process = "/proc/" + pid;
    bool holds = false;
    for (const std::string& fd : Entries(process + "/fd")) {
      struct stat target {};
      if (stat((process + "/fd/" + fd).c_str(), &target) == 0 && S_ISCHR(target.st_mode) &&
          target.st_rdev == device.st_rdev) {
        holds = true;
        break;
      }
    }
    if (!holds || HoldsMasterOf(process, ptsNumber)) continue;
    std::string program = ReadSmallFile(process + "/comm");
    while (!program.empty() && (program.back() == '\n' || program.back() == '\r')) program.pop_back();
    holders.push_back({program.empty() ? "?" : program, std::stoi(pid)});
  }
  return holders;
}

QString DeviceGroup(const QString& path) {
  struct stat info {};
  if (stat(QFile::encodeName(path).constData(), &info) != 0) return {};
  char buffer[4096];
  group entry{};
  group* found = nullptr;
  if (getgrgid_r(info.st_gid, &entry, buffer, sizeof buffer, &found) != 0 || !found) return {};
  return QString::fromLocal8Bit(found->gr_name);
}

std::string HoldersText(const std::vector<PortHolder>& holders) {
  std::string text;
  for (const PortHolder& holder : holders) {
    if (!text.empty()) text += ", ";
    text += holder.program + " (pid " + std::to_string(holder.pid) + ")";
  }
  return text;
}

TextId PortOpenFailure::Id() const {
  switch (kind) {
    case PortOpenError::NotFound: return TextId::PortNotFound;
    case PortOpenError::InUse: return TextId::PortInUse;
    case PortOpenError::NoPermission: return TextId::PortNoPermission;
    case PortOpenError::Other: break;
  }
  return TextId::PortOpenFailed;
}

std::string PortOpenFailure::Message(Lang lang) const {
  if (kind == PortOpenError::NoPermission) {
    // The usual group when the device's own cannot be told.
    const std::string name = group.isEmpty() ? std::string("dialout") : group.toStdString();
    return FormatText(Id(), lang, {device.toStdString(), name, name});
  }
  return FormatText(Id(), lang, {device.toStdString(), detail.toStdString()});
}

TextId FaultText(PortFault fault) {
  return fault == PortFault::WriteFailed ? TextId::LinkWriteFailed : TextId::LinkDeviceLost;
}

SerialLink::SerialLink(QSerialPort* port, QObject* parent)
    : QObject(parent), port_(port ? port : new QSerialPort(this)) {
  device_ = port_->portName();
  connect(port_, &QSerialPort::readyRead, this, &SerialLink::BytesArrived);
  connect(port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) { OnError(error); });
}

void SerialLink::SetPortName(const QString& nameOrPath) {
  device_ = nameOrPath;
  // QSerialPort puts "/dev/" before anything that does not start with "/".
  const bool path = nameOrPath.contains(QLatin1Char('/'));
  port_->setPortName(path ? QFileInfo(nameOrPath).absoluteFilePath() : nameOrPath);
}

void SerialLink::SetBaudCode(int code) { port_->setBaudRate(BaudRateOfCode(code)); }

void SerialLink::SetBaudRate(int rate) { port_->setBaudRate(rate); }

QString SerialLink::Location() const {
  return port_->portName().startsWith(QLatin1Char('/')) ? port_->portName()
                                                        : QStringLiteral("/dev/") + port_->portName();
}

std::optional<PortOpenFailure> SerialLink::Open() {
  if (port_->isOpen()) return std::nullopt;
  port_->setDataBits(framing_.dataBits == 7 ? QSerialPort::Data7 : QSerialPort::Data8);
  port_->setParity(framing_.parity == Parity::Even  ? QSerialPort::EvenParity
                   : framing_.parity == Parity::Odd ? QSerialPort::OddParity
                                                    : QSerialPort::NoParity);
  port_->setStopBits(framing_.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
  port_->setFlowControl(flow_ == FlowControl::XonXoff  ? QSerialPort::SoftwareControl
                        : flow_ == FlowControl::RtsCts ? QSerialPort::HardwareControl
                                                       : QSerialPort::NoFlowControl);
  faulted_ = false;
  marking_ = false;
  waiting_.clear();
  if (!port_->open(QIODevice::ReadWrite)) {
    const QSerialPort::SerialPortError error = port_->error();
    PortOpenFailure failure{PortOpenError::Other, device_, port_->errorString(), {}};
    const QString location = Location();
    const QFileInfo info(location);
    if (error == QSerialPort::DeviceNotFoundError || !info.exists()) {
      failure.kind = PortOpenError::NotFound;
    } else if (error == QSerialPort::OpenError) {
      failure.kind = PortOpenError::InUse;
    } else if (error == QSerialPort::PermissionError) {
      // Qt says "permission" both for a device we may not open and for one that is locked or busy.
      // Checked as open() checks, with the effective user.
      const bool mayOpen = faccessat(AT_FDCWD, QFile::encodeName(location).constData(), R_OK | W_OK, AT_EACCESS) == 0;
      failure.kind = mayOpen ? PortOpenError::InUse : PortOpenError::NoPermission;
      if (!mayOpen) failure.group = DeviceGroup(location);
    }
    port_->clearError();
    return failure;
  }
  // Nobody else opens it while we hold it; a reader beside us would take bytes of the transfer.
  ioctl(static_cast<int>(port_->handle()), TIOCEXCL);
  // Pseudo-terminals have no modem lines: these fail there, harmlessly. With RTS/CTS the
  // system drives RTS itself.
  port_->setDataTerminalReady(false);
  if (flow_ != FlowControl::RtsCts) port_->setRequestToSend(false);
  port_->clearError();
  // Before the marking: what waits was received under the old settings, and is set aside anyway.
  DrainWaiting();
  if (markErrors_) MarkLineErrors();
  return std::nullopt;
}

void SerialLink::DrainWaiting() {
  const int fd = static_cast<int>(port_->handle());
  char buffer[4096];
  // An instrument still sending keeps the port busy: what comes after this much is the transfer's.
  constexpr std::size_t kMaxWaiting = 1 << 20;
  while (waiting_.size() < kMaxWaiting) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 0) != 1 || !(ready.revents & POLLIN)) break;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    waiting_.append(buffer, static_cast<std::size_t>(n));
  }
}

void SerialLink::MarkLineErrors() {
  // Qt 6 no longer reports parity and framing errors; the terminal interface still marks them.
  const int fd = static_cast<int>(port_->handle());
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return;
  tio.c_iflag |= INPCK | PARMRK;
  // A stripped eighth bit or an ignored error would hide exactly what is to be seen.
  tio.c_iflag &= ~static_cast<tcflag_t>(IGNPAR | ISTRIP | IGNBRK | BRKINT);
  marking_ = tcsetattr(fd, TCSANOW, &tio) == 0;
}

bool SerialLink::IsOpen() const { return port_->isOpen(); }

void SerialLink::Close() {
  if (!port_->isOpen()) return;
  // A pseudo-terminal outlives our descriptor, and its flag with it.
  ioctl(static_cast<int>(port_->handle()), TIOCNXCL);
  port_->close();
}

std::string SerialLink::ReadAll() {
  const QByteArray bytes = port_->readAll();
  return bytes.toStdString();
}

bool SerialLink::Write(std::string_view bytes) {
  if (bytes.empty()) return true;
  if (!port_->isOpen()) return false;
  const auto size = static_cast<qint64>(bytes.size());
  return port_->write(bytes.data(), size) == size;
}

void SerialLink::OnError(int error) {
  if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError && error != QSerialPort::WriteError)
    return;
  if (faulted_ || !port_->isOpen()) return;
  faulted_ = true;
  const PortFault fault = error == QSerialPort::WriteError ? PortFault::WriteFailed : PortFault::DeviceLost;
  // Closed from the event loop, not from inside the port's own notifier that raised the error.
  QMetaObject::invokeMethod(
      this,
      [this, fault] {
        Close();
        emit Faulted(fault);
      },
      Qt::QueuedConnection);
}

std::optional<PortFault> ApplyLinkOutput(const LinkOutput& out, SerialLink& link, QTimer& timer) {
  std::optional<PortFault> fault;
  if (!out.write.empty() && !link.Write(out.write)) fault = PortFault::WriteFailed;
  if (out.restartTimerMs) {
    timer.setSingleShot(true);
    timer.start(*out.restartTimerMs);
  }
  if (out.stopTimer) timer.stop();
  if (out.closePort) link.Close();
  return fault;
}

}  // namespace quorvane
