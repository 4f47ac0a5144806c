#include "platform/serial_link.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSerialPort>
#include <QTimer>

#include "link/baud_rates.h"

namespace quorvane {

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

std::optional<PortOpenFailure> SerialLink::Open() {
  if (port_->isOpen()) return std::nullopt;
  port_->setDataBits(framing_.dataBits == 7 ? QSerialPort::Data7 : QSerialPort::Data8);
  port_->setParity(framing_.parity == Parity::Even  ? QSerialPort::EvenParity
                   : framing_.parity == Parity::Odd ? QSerialPort::OddParity
                                                    : QSerialPort::NoParity);
  port_->setStopBits(framing_.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
  port_->setFlowControl(QSerialPort::NoFlowControl);
  faulted_ = false;
  if (!port_->open(QIODevice::ReadWrite)) {
    const QSerialPort::SerialPortError error = port_->error();
    PortOpenFailure failure{PortOpenError::Other, device_, port_->errorString()};
    const QString location = port_->portName().startsWith(QLatin1Char('/'))
                                 ? port_->portName()
                                 : QStringLiteral("/dev/") + port_->portName();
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
    }
    port_->clearError();
    return failure;
  }
  // Pseudo-terminals have no modem lines: these fail there, harmlessly.
  port_->setDataTerminalReady(false);
  port_->setRequestToSend(false);
  port_->clearError();
  return std::nullopt;
}

bool SerialLink::IsOpen() const { return port_->isOpen(); }

void SerialLink::Close() {
  if (port_->isOpen()) port_->close();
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
