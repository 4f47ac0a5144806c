#include "platform/serial_ports.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QFileInfo>

namespace quorvane {
namespace {

TEST(SortPortNames, IgnoresCaseAndSortsAsText) {
  EXPECT_EQ(SortPortNames({"ttyS2", "ttyUSB0", "ttyS10", "ttyACM0"}),
            QStringList({"ttyACM0", "ttyS10", "ttyS2", "ttyUSB0"}));
  EXPECT_EQ(SortPortNames({"COM3", "com1", "Com2", "COM10"}), QStringList({"com1", "COM10", "Com2", "COM3"}));
  // Names equal but for case keep one order whatever order the system lists them in.
  EXPECT_EQ(SortPortNames({"ttyusb0", "ttyUSB0"}), SortPortNames({"ttyUSB0", "ttyusb0"}));
  EXPECT_EQ(SortPortNames({}), QStringList());
}

// Without --port a transfer takes a USB adapter when there is one: the built-in ports sort first
// and are mostly wired to nothing.
TEST(DefaultPortOf, TheFirstUsbAdapterElseTheFirstPort) {
  struct Case {
    std::vector<ListedPort> ports;
    QString chosen;
  };
  const Case cases[] = {
      {{{"ttyS0", false}, {"ttyS1", false}, {"ttyUSB1", true}, {"ttyUSB0", true}}, "ttyUSB0"},
      {{{"ttyS1", false}, {"ttyS0", false}}, "ttyS0"},
      {{{"ttyS0", false}, {"rfcomm0", false}, {"ttyACM0", true}}, "ttyACM0"},
      {{}, QString()},
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultPortOf(c.ports), c.chosen) << c.chosen.toStdString();
}

// The port chooser is editable because pseudo-terminals never show up in the list.
TEST(ListSerialPorts, SortedAndWithoutPseudoTerminals) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const QString slave = QFileInfo(QString::fromLocal8Bit(ptsname(master))).fileName();

  const QStringList ports = ListSerialPorts();
  close(master);
  EXPECT_EQ(ports, SortPortNames(ports));
  for (const QString& port : ports) EXPECT_NE(port, slave);
}

}  // namespace
}  // namespace quorvane
