#pragma once

#include <QStringList>
#include <vector>

namespace quorvane {

// The names of the system's serial ports, sorted without regard to case (so "ttyS10" comes before
// "ttyS2"). Pseudo-terminals are not listed; the port chooser is editable for those.
QStringList ListSerialPorts();

// `names` sorted the way ListSerialPorts sorts.
QStringList SortPortNames(QStringList names);

// A port of the system's list, and whether a USB serial adapter provides it.
struct ListedPort {
  QString name;
  bool usb = false;
};

// The port a transfer uses when none is named: the first USB serial adapter in the list's order
// (the built-in ttyS ports are mostly not wired to anything), else the first port listed; empty
// when there is none.
QString DefaultPortOf(const std::vector<ListedPort>& ports);
QString DefaultSerialPort();

}  // namespace quorvane
