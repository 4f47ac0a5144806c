#pragma once

#include <QStringList>

namespace quorvane {

// The names of the system's serial ports, sorted without regard to case (so "ttyS10" comes before
// "ttyS2"). Pseudo-terminals are not listed; the port chooser is editable for those.
QStringList ListSerialPorts();

// `names` sorted the way ListSerialPorts sorts.
QStringList SortPortNames(QStringList names);

}  // namespace quorvane
