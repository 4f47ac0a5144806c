#include "platform/serial_link.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "platform/pseudo_terminal.h"

namespace quorvane {
namespace {

// The real QSerialPort over a pseudo-terminal; the test plays the instrument on the master side.
class SerialLinkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!QCoreApplication::instance()) {
      static int argc = 1;
      static char name[] = "platform_tests";
      static char* argv[] = {name, nullptr};
      new QCoreApplication(argc, argv);
    }
  }

  void SetUp() override {
    auto opened = PseudoTerminal::Open();
    ASSERT_TRUE(opened) << opened.Error().Message(Lang::English);
    pty.emplace(std::move(opened.Value()));
    link.SetPortName(QString::fromStdString(pty->SlavePath()));
    link.SetBaudCode(13);
  }

  // Runs the event loop until `done` holds or a generous limit passes (the result tells which).
  static bool SpinUntil(const std::function<bool()>& done, int limitMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > limitMs) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
  }

  std::optional<PseudoTerminal> pty;
  SerialLink link;
};

TEST_F(SerialLinkTest, OpensAPseudoTerminalAndMovesBytesBothWays) {
  int faults = 0;
  QObject::connect(&link, &SerialLink::Faulted, [&] { ++faults; });
  const auto failure = link.Open();
  ASSERT_FALSE(failure) << failure->Message(Lang::English);
  // DTR and RTS cannot be set on a pseudo-terminal; that is no error.
  EXPECT_EQ(link.Port()->error(), QSerialPort::NoError);
  EXPECT_EQ(link.Port()->baudRate(), 115200);
  EXPECT_EQ(link.Port()->dataBits(), QSerialPort::Data8);
  EXPECT_EQ(link.Port()->flowControl(), QSerialPort::NoFlowControl);
  EXPECT_FALSE(link.Open());  // open already: nothing happens

  std::string received;
  QObject::connect(&link, &SerialLink::BytesArrived, [&] { received += link.ReadAll(); });
  ASSERT_TRUE(pty->Write("EST     PT1,1.500,ABC\r\n"));
  EXPECT_TRUE(SpinUntil([&] { return received.size() >= 23; }));
  EXPECT_EQ(received, "EST     PT1,1.500,ABC\r\n");

  ASSERT_TRUE(link.Write("101 TREE 0 1 2 3 0\r\n"));
  std::string written;
  EXPECT_TRUE(SpinUntil([&] {
    if (auto bytes = pty->Read(10)) written += *bytes;
    return written.size() >= 20;
  }));
  EXPECT_EQ(written, "101 TREE 0 1 2 3 0\r\n");
  EXPECT_EQ(faults, 0);
}

TEST_F(SerialLinkTest, AVanishedDeviceEndsWithOneFaultAndTheLinkClosed) {
  std::vector<PortFault> faults;
  QObject::connect(&link, &SerialLink::Faulted, [&](PortFault fault) {
    faults.push_back(fault);
    EXPECT_FALSE(link.IsOpen());  // closed before anyone hears of it
  });
  ASSERT_FALSE(link.Open());
  pty->CloseMaster();
  EXPECT_TRUE(SpinUntil([&] { return !faults.empty(); }));
  // Whatever the port keeps raising after that is not passed on.
  SpinUntil([] { return false; }, 300);
  EXPECT_EQ(faults, std::vector<PortFault>{PortFault::DeviceLost});
  EXPECT_FALSE(link.IsOpen());
  EXPECT_EQ(FaultText(faults.front()), TextId::LinkDeviceLost);
}

TEST_F(SerialLinkTest, OpenFailuresAreToldApart) {
  ASSERT_FALSE(link.Open());
  SerialLink second;
  second.SetPortName(QString::fromStdString(pty->SlavePath()));
  const auto inUse = second.Open();
  ASSERT_TRUE(inUse);
  EXPECT_EQ(inUse->kind, PortOpenError::InUse);
  EXPECT_EQ(inUse->Message(Lang::English), pty->SlavePath() + ": the serial port is in use");

  for (const char* missing : {"ttyQUORVANE9", "/dev/quorvane-no-such-port"}) {
    SerialLink absent;
    absent.SetPortName(QString::fromLatin1(missing));
    const auto failure = absent.Open();
    ASSERT_TRUE(failure) << missing;
    EXPECT_EQ(failure->kind, PortOpenError::NotFound) << missing;
    EXPECT_EQ(failure->Message(Lang::English), std::string(missing) + ": no such serial port");
    EXPECT_EQ(failure->Message(Lang::Chinese), std::string(missing) + ": 串口不存在");
  }
}

TEST_F(SerialLinkTest, ADeviceWeMayNotOpen) {
  // Root opens any device: act as an ordinary user for the open, then take root back.
  struct ActAsNobody {
    bool wasRoot = geteuid() == 0;
    ActAsNobody() {
      if (wasRoot && seteuid(65534) != 0) ADD_FAILURE() << "cannot act as nobody";
    }
    ~ActAsNobody() {
      if (wasRoot && seteuid(0) != 0) ADD_FAILURE() << "cannot take root back";
    }
  };
  QTemporaryDir dir;
  // The folder is open to everyone; only the device itself is closed.
  ASSERT_EQ(chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
  const QString path = dir.filePath(QStringLiteral("ttyLOCKED"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  ASSERT_EQ(chmod(path.toLocal8Bit().constData(), 0), 0);
  // The hint names the group that owns the device, whatever the system calls it.
  const group* owners = getgrnam("tty");
  ASSERT_NE(owners, nullptr);
  ASSERT_EQ(chown(path.toLocal8Bit().constData(), static_cast<uid_t>(-1), owners->gr_gid), 0);
  SerialLink locked;
  locked.SetPortName(path);
  std::optional<PortOpenFailure> failure;
  {
    const ActAsNobody nobody;
    failure = locked.Open();
  }
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind, PortOpenError::NoPermission);
  EXPECT_EQ(failure->Message(Lang::English),
            path.toStdString() +
                ": no permission to open the serial port; on Linux, add your user to the group tty (sudo usermod -aG "
                "tty $USER) and log in again");
}

// Bytes that came while the port was closed (an adapter keeps them, as the pseudo-terminal does
// while the test holds it) are taken at the opening, apart from anything that comes later.
TEST_F(SerialLinkTest, BytesWaitingAtTheOpeningAreTakenApart) {
  ASSERT_TRUE(pty->HoldSlave());
  ASSERT_TRUE(pty->Write("TAIL OF AN EARLIER EXPORT\r\n"));
  std::string received;
  QObject::connect(&link, &SerialLink::BytesArrived, [&] { received += link.ReadAll(); });
  ASSERT_FALSE(link.Open());
  EXPECT_EQ(link.TakeWaiting(), "TAIL OF AN EARLIER EXPORT\r\n");
  EXPECT_EQ(link.TakeWaiting(), "") << "taken once";
  ASSERT_TRUE(pty->Write("EST     P1,1,C\r\n"));
  EXPECT_TRUE(SpinUntil([&] { return received.size() >= 16; }));
  EXPECT_EQ(received, "EST     P1,1,C\r\n");
}

TEST(PortOpenFailureText, EachReasonInPlainWords) {
  struct Case {
    PortOpenError kind;
    const char* english;
    const char* chinese;
  };
  const Case cases[] = {
      {PortOpenError::NotFound, "ttyUSB0: no such serial port", "ttyUSB0: 串口不存在"},
      {PortOpenError::InUse, "ttyUSB0: the serial port is in use", "ttyUSB0: 串口已被占用"},
      {PortOpenError::NoPermission,
       "ttyUSB0: no permission to open the serial port; on Linux, add your user to the group dialout "
       "(sudo usermod -aG dialout $USER) and log in again",
       "ttyUSB0: 无权打开串口；在 Linux 上请把用户加入 dialout 组 (sudo usermod -aG dialout $USER)，然后重新登录"},
      {PortOpenError::Other, "ttyUSB0: cannot open the serial port (Unknown error)",
       "ttyUSB0: 无法打开串口 (Unknown error)"},
  };
  for (const auto& c : cases) {
    const PortOpenFailure failure{c.kind, QStringLiteral("ttyUSB0"), QStringLiteral("Unknown error"), {}};
    EXPECT_EQ(failure.Message(Lang::English), c.english);
    EXPECT_EQ(failure.Message(Lang::Chinese), c.chinese);
  }
}

TEST_F(SerialLinkTest, ApplyLinkOutputWritesTimesAndCloses) {
  ASSERT_FALSE(link.Open());
  QTimer timer;
  LinkOutput out;
  out.write = "A\r\n";
  out.restartTimerMs = 2000;
  EXPECT_FALSE(ApplyLinkOutput(out, link, timer));
  EXPECT_TRUE(timer.isActive());
  EXPECT_TRUE(timer.isSingleShot());
  EXPECT_EQ(timer.interval(), 2000);

  LinkOutput end;
  end.stopTimer = true;
  end.closePort = true;
  EXPECT_FALSE(ApplyLinkOutput(end, link, timer));
  EXPECT_FALSE(timer.isActive());
  EXPECT_FALSE(link.IsOpen());

  // Bytes for a closed port are a failed write, never silently lost.
  LinkOutput late;
  late.write = "B\r\n";
  EXPECT_EQ(ApplyLinkOutput(late, link, timer), PortFault::WriteFailed);
}

// A download asks the system to mark what the line got wrong (parity and framing errors, breaks)
// in the stream, and to keep the eighth bit; flow control is the one asked for. A pseudo-terminal
// has no line to get anything wrong, but the marking shows in a 0xFF received: it comes doubled,
// as the download's reader expects.
TEST_F(SerialLinkTest, ADownloadPortMarksLineErrorsAndTakesItsFlowControl) {
  link.SetMarkLineErrors(true);
  link.SetFlowControl(FlowControl::XonXoff);
  ASSERT_FALSE(link.Open());
  EXPECT_TRUE(link.MarksLineErrors());
  termios tio{};
  ASSERT_EQ(tcgetattr(static_cast<int>(link.Port()->handle()), &tio), 0);
  EXPECT_TRUE(tio.c_iflag & PARMRK);
  EXPECT_TRUE(tio.c_iflag & INPCK);
  EXPECT_FALSE(tio.c_iflag & (ISTRIP | IGNPAR));
  EXPECT_EQ(link.Port()->flowControl(), QSerialPort::SoftwareControl);
  std::string got;
  QObject::connect(&link, &SerialLink::BytesArrived, [&] { got += link.ReadAll(); });
  ASSERT_TRUE(
      pty->Write("a\xFF"
                 "b"));
  ASSERT_TRUE(SpinUntil([&] { return got.size() >= 4; })) << got;
  EXPECT_EQ(got,
            "a\xFF\xFF"
            "b");
  link.Close();

  // Receptions and uploads keep the port as it was.
  SerialLink plain;
  plain.SetPortName(QString::fromStdString(pty->SlavePath()));
  ASSERT_FALSE(plain.Open());
  EXPECT_FALSE(plain.MarksLineErrors());
  EXPECT_EQ(plain.Port()->flowControl(), QSerialPort::NoFlowControl);
}

}  // namespace
}  // namespace quorvane
