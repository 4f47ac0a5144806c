#include "platform/serial_ports.h"

#include <QSerialPortInfo>
#include <algorithm>

namespace quorvane {

QStringList SortPortNames(QStringList names) {
  // Ties without regard to case are ordered by case so the list never depends on the system's order.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
  });
  return names;
}

QStringList ListSerialPorts() {
  QStringList names;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) names.append(info.portName());
  return SortPortNames(std::move(names));
}

}  // namespace quorvane

namespace quorvane {

QString DefaultPortOf(const std::vector<ListedPort>& ports) {
  QStringList names;
  QStringList usb;
  for (const ListedPort& port : ports) {
    names << port.name;
    if (port.usb) usb << port.name;
  }
  if (!usb.isEmpty()) return SortPortNames(usb).front();
  return names.isEmpty() ? QString() : SortPortNames(names).front();
}

QString DefaultSerialPort() {
  std::vector<ListedPort> ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    // An adapter on USB names its vendor; the kernel's own names tell the rest.
    const QString name = info.portName();
    const bool usb = info.hasVendorIdentifier() || name.startsWith(QStringLiteral("ttyUSB")) ||
                     name.startsWith(QStringLiteral("ttyACM"));
    ports.push_back({name, usb});
  }
  return DefaultPortOf(ports);
}

}  // namespace quorvane
