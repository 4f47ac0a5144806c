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
