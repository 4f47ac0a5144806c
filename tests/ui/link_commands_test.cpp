#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSerialPort>
#include <QTimer>
#include <functional>

#include "platform/pseudo_terminal.h"
#include "platform/transfer_recorder.h"
#include "window_fixture.h"

namespace quorvane {
namespace {

// The window against a pseudo-terminal whose master side plays the instrument.
class LinkTest : public WindowTest {
 protected:
  void SetUp() override {
    auto opened = PseudoTerminal::Open();
    ASSERT_TRUE(opened.Ok());
    instrument.emplace(std::move(opened.Value()));
    ASSERT_TRUE(instrument->HoldSlave());
  }

  TForm1& StartOnTheTerminal() {
    TForm1& w = Start({});  // a machine that lists no ports: the path is typed
    w.ComComboBox7->setEditText(QString::fromStdString(instrument->SlavePath()));
    return w;
  }

  // Runs the event loop until `done` holds (or a few seconds pass).
  static bool WaitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  }

  // One record line as the program writes it.
  std::string ReadRecord() {
    std::string got;
    QDeadlineTimer deadline(1500);
    while (!got.ends_with("\r\n") && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      if (auto chunk = instrument->Read(10)) got += *chunk;
    }
    return got;
  }

  std::optional<PseudoTerminal> instrument;
};

// Stop, then Receive again: what the instrument sent while the port was closed (the adapter, here
// the pseudo-terminal, keeps it) is no part of the new reception. Panel 2 says it was set aside;
// the capture keeps it apart in its log.
TEST_F(LinkTest, BytesWaitingAtTheStartAreSetAside) {
  TForm1& w = StartOnTheTerminal();
  w.ReceiveBtnClick();
  ASSERT_TRUE(w.ComPort1->isOpen()) << w.PanelText(0).toStdString();
  w.StopBtnClick();
  ASSERT_FALSE(w.ComPort1->isOpen());
  const std::string tail = "EST     OLD,1,C\r\n";
  ASSERT_TRUE(instrument->Write(tail));
  w.ReceiveBtnClick();
  ASSERT_TRUE(w.ComPort1->isOpen()) << w.PanelText(0).toStdString();
  EXPECT_EQ(w.PanelText(2), QStringLiteral("17 bytes were waiting in the port before the transfer began: they are not "
                                           "part of it (the capture keeps them apart)"));
  ASSERT_TRUE(instrument->Write("EST     NEW,1,C\r\n"));
  ASSERT_TRUE(WaitFor([&] { return w.Grid().Cell(2, 1) == "NEW"; }));
  EXPECT_EQ(w.Grid().RowCount(), 2);
  w.StopBtnClick();
  const auto transfers = ListTransfers(TransfersFolder());
  ASSERT_FALSE(transfers.empty());
  EXPECT_EQ(ReadFile(transfers[0].rawPath), "EST     NEW,1,C\r\n");
  EXPECT_NE(
      ReadFile(transfers[0].rawPath.chopped(4) + QStringLiteral(".log")).find("\nwaiting 17 EST     OLD,1,C\\r\\n\n"),
      std::string::npos);
}

TEST_F(LinkTest, ReceiveAJobThenTheSilenceEndsIt) {
  TForm1& w = StartOnTheTerminal();
  w.ReceiveBtnClick();
  ASSERT_TRUE(w.ComPort1->isOpen()) << w.PanelText(0).toStdString();
  EXPECT_EQ(w.Link().FLinkMode, 1);
  EXPECT_EQ(w.Timer1->interval(), 20000);
  EXPECT_TRUE(w.Timer1->isActive());
  EXPECT_FALSE(w.GroupBox3->isEnabled());
  EXPECT_FALSE(w.GroupBox4->isEnabled());
  EXPECT_FALSE(w.GroupBox5->isEnabled());
  EXPECT_FALSE(w.SendBtn->isEnabled());
  EXPECT_EQ(w.PanelText(0), QStringLiteral("Sending，If you want to stop, press the stop button"));
  EXPECT_EQ(w.PanelText(1), QStringLiteral("Rx: 0"));

  // The instrument's export: E before N on ENZ lines, angles in whole seconds; split across writes.
  ASSERT_TRUE(instrument->Write("EST     P1,1.500,CODE\r\nENZ     200.000,10"));
  ASSERT_TRUE(instrument->Write("0.000,5.000\r\nDI      P2,1.600,\r\nHVD     324000,163800,12.345\r\n"));
  ASSERT_TRUE(WaitFor([&] { return w.Grid().RowCount() == 5; })) << w.Grid().RowCount();
  EXPECT_EQ(w.StrGrid->model()->rowCount(), 4);
  EXPECT_EQ(w.Grid().Cell(1, 1), "STA     ");
  EXPECT_EQ(w.Grid().Cell(2, 2), "100.000");
  EXPECT_EQ(w.Grid().Cell(3, 2), "200.000");
  EXPECT_EQ(w.Grid().Cell(2, 4), "90.0000");
  EXPECT_EQ(w.Grid().Cell(3, 4), "45.3000");
  EXPECT_EQ(w.PanelText(1), QStringLiteral("Rx: 2"));
  EXPECT_EQ(w.Timer1->interval(), 2000);

  // Two seconds of silence: the timer fires.
  w.Timer1->stop();
  w.Timer1Timer();
  EXPECT_EQ(w.PanelText(0), QStringLiteral("Operation is complete!"));
  EXPECT_FALSE(w.ComPort1->isOpen());
  EXPECT_EQ(w.Link().FLinkMode, 0);
  EXPECT_TRUE(w.GroupBox3->isEnabled());
  EXPECT_TRUE(w.SaveBtn->isEnabled());
  EXPECT_TRUE(w.ReceiveBtn->isEnabled());
  EXPECT_FALSE(w.SendBtn->isEnabled());
  EXPECT_EQ(w.Grid().RowCount(), 5) << "the rows stay";
}

TEST_F(LinkTest, UploadCoordinatesOneRecordPerRequest) {
  TForm1& w = StartOnTheTerminal();
  dialogs.answers = {true};
  w.ComboBox2->setCurrentIndex(1);
  w.ComboBox2Change();
  w.NewBtnClick();
  w.StrGridSetEditText(1, 1, QStringLiteral("P1"));
  w.StrGridSetEditText(2, 1, QStringLiteral("10.5"));
  w.StrGridSetEditText(3, 1, QStringLiteral("20"));
  w.AppendBtnClick();
  w.StrGridSetEditText(1, 2, QStringLiteral("P2"));

  w.SendBtnClick();
  ASSERT_TRUE(w.ComPort1->isOpen()) << w.PanelText(0).toStdString();
  EXPECT_EQ(w.PanelText(0), QStringLiteral("Start transferring files!"));
  EXPECT_EQ(w.PanelText(1), QStringLiteral("Tx: 0"));
  EXPECT_FALSE(w.ReceiveBtn->isEnabled());
  EXPECT_EQ(w.Grid().Cell(4, 1), "0") << "empty cells are cleaned before sending";
  EXPECT_EQ(w.Grid().Cell(5, 2), "X");

  ASSERT_TRUE(instrument->Write("OK\r"));
  EXPECT_EQ(ReadRecord(), "P1 X 0 10.5 20 0 0\r\n");
  ASSERT_TRUE(instrument->Write("OK\r"));
  EXPECT_EQ(ReadRecord(), "P2 X 0 0 0 0 0\r\n");
  EXPECT_EQ(w.PanelText(1), QStringLiteral("Tx: 2"));
  ASSERT_TRUE(instrument->Write("OK\r"));
  ASSERT_TRUE(WaitFor([&] { return w.PanelText(0) == QStringLiteral("Sent successfully!"); }))
      << w.PanelText(0).toStdString();
  EXPECT_TRUE(w.ComPort1->isOpen()) << "the port closes when the timer runs out";
  w.Timer1Timer();
  EXPECT_FALSE(w.ComPort1->isOpen());
  EXPECT_TRUE(w.SendBtn->isEnabled());
  EXPECT_TRUE(w.NewBtn->isEnabled());

  const auto history = ListTransfers(TransfersFolder());
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].summary.direction, TransferDirection::Send);
  EXPECT_EQ(history[0].summary.count, 2);
  EXPECT_EQ(history[0].summary.queued, 2);
  EXPECT_EQ(history[0].summary.bytesSent, 36u);
  EXPECT_EQ(history[0].summary.ending, CaptureEnding::Complete);
  EXPECT_EQ(ReadFile(history[0].rawPath), "OK\rOK\rOK\r");
}

TEST_F(LinkTest, ADeviceThatVanishesEndsTheTransferAndKeepsTheRows) {
  TForm1& w = StartOnTheTerminal();
  w.ReceiveBtnClick();
  ASSERT_TRUE(w.ComPort1->isOpen());
  ASSERT_TRUE(instrument->Write("EST     P1,1.500,CODE\r\n"));
  ASSERT_TRUE(WaitFor([&] { return w.Grid().Cell(1, 1) == "STA     "; }));
  instrument.reset();  // the adapter is pulled
  ASSERT_TRUE(WaitFor([&] { return !w.ComPort1->isOpen(); }));
  EXPECT_EQ(w.PanelText(0), QStringLiteral("The serial port is gone; transfer stopped!"));
  EXPECT_FALSE(w.Timer1->isActive());
  EXPECT_EQ(w.Grid().Cell(2, 1), "P1");
  EXPECT_TRUE(w.GroupBox5->isEnabled());
  EXPECT_TRUE(w.OpenBtn->isEnabled());
}

// The cable is pulled in the middle of a line: the capture holds every byte that came, the history
// finds the transfer, and its replay fills the table as the live reception did.
TEST_F(LinkTest, ACutReceptionIsFoundInTheHistoryAndReplayed) {
  TForm1& w = StartOnTheTerminal();
  w.ReceiveBtnClick();
  ASSERT_TRUE(w.ComPort1->isOpen()) << w.PanelText(0).toStdString();
  EXPECT_FALSE(w.HistoryAction->isEnabled());
  EXPECT_FALSE(w.PortSettingsAction->isEnabled());
  const std::string sent = "EST     P1,1.500,CODE\r\nENZ     200.000,100.000,5.000\r\nDI      P2,1.6";
  ASSERT_TRUE(instrument->Write(sent.substr(0, 30)));
  ASSERT_TRUE(instrument->Write(sent.substr(30)));
  ASSERT_TRUE(WaitFor([&] { return w.Link().FLinkBuffer == "DI      P2,1.6"; }));
  instrument.reset();
  ASSERT_TRUE(WaitFor([&] { return !w.ComPort1->isOpen(); }));
  // The line the cable cut is said to be lost; the capture keeps its bytes.
  EXPECT_EQ(w.PanelText(0), QStringLiteral("The serial port is gone; transfer stopped! (the last line (14 bytes "
                                           "without CR LF) was dropped)"));
  EXPECT_TRUE(w.HistoryAction->isEnabled());
  const Table live = w.Grid();
  const QString liveCounter = w.PanelText(1);

  // Some other work in between: the table is emptied.
  dialogs.answers = {true};
  w.ClearBtnClick();
  ASSERT_NE(w.Grid().Cell(1, 1), live.Cell(1, 1));

  dialogs.transferChoices = {0};
  w.TransferHistoryClick();
  ASSERT_EQ(dialogs.historyShown.size(), 1u);
  ASSERT_EQ(dialogs.historyShown[0].size(), 1u);
  const RecordedTransfer& shown = dialogs.historyShown[0][0];
  EXPECT_EQ(shown.summary.ending, CaptureEnding::DeviceLost);
  EXPECT_EQ(shown.summary.count, 2);
  EXPECT_EQ(shown.summary.port, w.ComComboBox7->currentText().toStdString());
  EXPECT_EQ(ReadFile(shown.rawPath), sent);

  ASSERT_EQ(w.Grid().RowCount(), live.RowCount());
  for (int r = 0; r < live.RowCount(); ++r)
    for (int c = 0; c < live.ColCount(); ++c) EXPECT_EQ(w.Grid().Cell(c, r), live.Cell(c, r)) << r << "," << c;
  EXPECT_EQ(w.PanelText(1), liveCounter);
  EXPECT_EQ(w.PanelText(0), QStringLiteral("Replayed the transfer of ") + QString::fromStdString(shown.summary.start));
  EXPECT_EQ(w.StrGrid->model()->rowCount(), live.RowCount() - 1);
  EXPECT_TRUE(w.SaveBtn->isEnabled()) << "the recovered job can be saved";

  // Opened from coordinate data, the table turns back to measurement data, after the usual question.
  dialogs.answers = {true, true};
  w.ComboBox2->setCurrentIndex(1);
  w.ComboBox2Change();
  dialogs.transferChoices = {0};
  w.TransferHistoryClick();
  EXPECT_EQ(w.DataKind(), dkMeasure);
  EXPECT_EQ(w.ComboBox2->currentIndex(), 0);
  EXPECT_EQ(w.Grid().Cell(2, 2), live.Cell(2, 2));
  EXPECT_TRUE(w.ReceiveBtn->isEnabled());
}

TEST_F(LinkTest, ACaptureThatCannotBeWrittenStopsNothingAndIsToldAtTheEnd) {
  WriteFile(TransfersFolder(), "a file where the folder should be");
  TForm1& w = StartOnTheTerminal();
  w.ReceiveBtnClick();
  ASSERT_TRUE(w.ComPort1->isOpen());
  ASSERT_TRUE(instrument->Write("EST     P1,1.500,CODE\r\n"));
  ASSERT_TRUE(WaitFor([&] { return w.Grid().Cell(1, 1) == "STA     "; }));
  EXPECT_EQ(w.PanelText(0), QStringLiteral("Sending，If you want to stop, press the stop button"));
  w.Timer1->stop();
  w.Timer1Timer();
  EXPECT_EQ(w.PanelText(0), QStringLiteral("Operation is complete! (the capture of this transfer is incomplete)"));
  EXPECT_EQ(w.Grid().Cell(2, 1), "P1");
}

TEST_F(LinkTest, TheChosenFramingIsUsedAndKept) {
  WriteIni("[Form]\nDataBits=7\nParity=even\nStopBits=2\n");
  TForm1& w = StartOnTheTerminal();
  EXPECT_EQ(w.PortFraming(), (Framing{7, Parity::Even, 2}));
  dialogs.framings = {std::nullopt, Framing{7, Parity::Odd, 1}};
  w.PortSettingsClick();  // cancelled
  EXPECT_EQ(w.PortFraming(), (Framing{7, Parity::Even, 2}));
  w.PortSettingsClick();
  EXPECT_EQ(dialogs.framingsShown.back(), (Framing{7, Parity::Even, 2}));
  w.ReceiveBtnClick();
  ASSERT_TRUE(w.ComPort1->isOpen());
  EXPECT_EQ(w.ComPort1->dataBits(), QSerialPort::Data7);
  EXPECT_EQ(w.ComPort1->parity(), QSerialPort::OddParity);
  EXPECT_EQ(w.ComPort1->stopBits(), QSerialPort::OneStop);
  w.close();
  EXPECT_NE(ReadFile(SettingsPath()).find("DataBits=7\nParity=odd\nStopBits=1\n"), std::string::npos);
}

TEST_F(LinkTest, RefusalsBeforeThePortIsTouched) {
  TForm1& w = Start({});
  w.ComComboBox7->setEditText(QStringLiteral("/dev/quorvane-no-such-port"));
  w.ReceiveBtnClick();
  EXPECT_EQ(w.PanelText(0), QStringLiteral("Serial port setting error!"));
  EXPECT_EQ(w.PanelText(2), QStringLiteral("/dev/quorvane-no-such-port: no such serial port"))
      << "the hint panel says why";
  EXPECT_TRUE(w.HistoryAction->isEnabled());
  EXPECT_TRUE(w.GroupBox3->isEnabled());

  dialogs.answers = {true};
  w.ComboBox2->setCurrentIndex(2);
  w.ComboBox2Change();
  w.SendBtnClick();
  EXPECT_EQ(dialogs.messages.last(), QStringLiteral("Can not upload an empty file to the instrument!"));
}

TEST_F(LinkTest, HintsFollowThePointer) {
  TForm1& w = Start();
  auto move = [](QPushButton* button, QPoint at) {
    QMouseEvent event(QEvent::MouseMove, at, button->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &event);
  };
  move(w.ReceiveBtn, {10, 10});
  EXPECT_EQ(w.PanelText(2), QStringLiteral("Receive data:Click \"Receive\" button within 20 seconds after the "
                                           "instrument click the \"Export\" button"));
  move(w.StopBtn, {10, 10});
  EXPECT_EQ(w.PanelText(2), QString());
  move(w.SendBtn, {5, 5});
  EXPECT_TRUE(w.PanelText(2).startsWith(QStringLiteral("Send data:")));
  move(w.SendBtn, {0, 5});
  EXPECT_EQ(w.PanelText(2), QString());
}

// The instrument asked for the last record and once more ("Sent successfully!"), then the adapter
// was pulled in the last two seconds: nothing was lost, so nothing says it was.
TEST_F(LinkTest, AFinishedUploadStaysCompleteWhenThePortGoes) {
  TForm1& w = StartOnTheTerminal();
  dialogs.answers = {true};
  w.ComboBox2->setCurrentIndex(2);
  w.ComboBox2Change();
  w.StrGridSetEditText(1, 1, QStringLiteral("C1"));
  w.SendBtnClick();
  ASSERT_TRUE(w.ComPort1->isOpen()) << w.PanelText(2).toStdString();
  ASSERT_TRUE(instrument->Write("OK\r"));
  EXPECT_EQ(ReadRecord(), "C1\r\n");
  ASSERT_TRUE(instrument->Write("OK\r"));
  ASSERT_TRUE(WaitFor([&] { return w.PanelText(0) == QStringLiteral("Sent successfully!"); }));
  instrument.reset();
  ASSERT_TRUE(WaitFor([&] { return !w.ComPort1->isOpen(); }));
  EXPECT_EQ(w.PanelText(0), QStringLiteral("Operation is complete!"));
  EXPECT_FALSE(w.Timer1->isActive());
  EXPECT_TRUE(w.SendBtn->isEnabled());
  const auto history = ListTransfers(TransfersFolder());
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].summary.ending, CaptureEnding::Complete);
}

// Whether the terminal's tty is marked for one opener only; -1 when it cannot be looked at.
int ExclusiveFlag(const std::string& device) {
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno == EBUSY ? 1 : -1;
  int exclusive = -1;
  if (ioctl(fd, TIOCGEXCL, &exclusive) != 0) exclusive = -1;
  close(fd);
  return exclusive;
}

// A second program holding the port (as `cat /dev/ttyUSB0` or a modem manager would) is named and
// the user asked; the port is ours alone while we hold it, and free again afterwards.
TEST_F(LinkTest, AnotherProgramOnThePortIsNamedAndTheUserAsked) {
  const std::string device = instrument->SlavePath();
  const pid_t holder = fork();
  if (holder == 0) {
    dup2(open(device.c_str(), O_RDWR | O_NOCTTY), 0);
    execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
    _exit(127);
  }
  const QString fds = QStringLiteral("/proc/%1/fd").arg(holder);
  ASSERT_TRUE(WaitFor([&] {
    for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::System | QDir::Files))
      if (fd.symLinkTarget().toStdString() == device) return true;
    return false;
  }));
  const QString named = QString::fromStdString(device + " is also open in: sleep (pid " + std::to_string(holder) + ")");

  TForm1& w = StartOnTheTerminal();
  dialogs.answers = {false};
  w.ReceiveBtnClick();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0],
            QStringLiteral("Serial port shared: ") + named +
                QStringLiteral(". A program reading it takes bytes of the transfer. Go on anyway?"));
  EXPECT_EQ(w.PanelText(2), named);
  EXPECT_FALSE(w.ComPort1->isOpen());
  EXPECT_EQ(w.Link().FLinkMode, 0);
  EXPECT_TRUE(w.GroupBox3->isEnabled());

  dialogs.answers = {true};
  w.ReceiveBtnClick();
  ASSERT_TRUE(w.ComPort1->isOpen());
  EXPECT_EQ(w.Link().FLinkMode, 1);
  EXPECT_EQ(ExclusiveFlag(device), 1);
  w.StopBtnClick();
  EXPECT_EQ(ExclusiveFlag(device), 0) << "the terminal outlives our hold on it";
  kill(holder, SIGTERM);
  waitpid(holder, nullptr, 0);
}

// The end of a reception says what was lost; the message of the moment is long gone by then.
TEST_F(LinkTest, WhatAReceptionLostIsSaidAtItsEnd) {
  TForm1& w = StartOnTheTerminal();
  w.ReceiveBtnClick();
  ASSERT_TRUE(instrument->Write(std::string(5000, 'x') + "\r\nEST     P1,1.500,CODE\r\n"));
  ASSERT_TRUE(WaitFor([&] { return w.Grid().Cell(1, 1) == "STA     "; }));
  w.Timer1->stop();
  w.Timer1Timer();
  EXPECT_EQ(w.PanelText(0), QStringLiteral("Operation is complete! (1 line longer than 4096 bytes was dropped)"));

  w.ReceiveBtnClick();
  ASSERT_TRUE(instrument->Write("EST     P1,1,C\r"));  // CR only: no line
  ASSERT_TRUE(WaitFor([&] { return w.Link().bytesReceived == 15; }));
  w.Timer1->stop();
  w.Timer1Timer();
  EXPECT_EQ(w.PanelText(0), QStringLiteral("Operation is complete! (15 bytes arrived, but no complete line (CR LF) "
                                           "among them; the capture of this transfer keeps them)"));
}

// A transfers folder that exists keeps the mode its owner gave it; one others can read is told.
TEST_F(LinkTest, ACaptureFolderOthersCanReadIsLeftAloneAndTold) {
  ASSERT_TRUE(QDir().mkpath(TransfersFolder()));
  ASSERT_EQ(chmod(QFile::encodeName(TransfersFolder()).constData(), 0755), 0);
  TForm1& w = StartOnTheTerminal();
  w.ReceiveBtnClick();
  ASSERT_TRUE(w.ComPort1->isOpen());
  EXPECT_EQ(w.PanelText(2), QStringLiteral("the transfers folder ") + TransfersFolder() +
                                QStringLiteral(" can be read by other users"));
  struct stat info {};
  ASSERT_EQ(stat(QFile::encodeName(TransfersFolder()).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);
}

// Why a port did not open stays in panel 2 until the user does something else: focus arriving with
// the window's activation after the click, or the pointer still on the button, is not that.
TEST_F(LinkTest, TheReasonAPortDidNotOpenStays) {
  TForm1& w = Start({});
  w.ComComboBox7->setEditText(QStringLiteral("/dev/quorvane-no-such-port"));
  const QString reason = QStringLiteral("/dev/quorvane-no-such-port: no such serial port");
  w.ReceiveBtnClick();
  ASSERT_EQ(w.PanelText(2), reason);
  QFocusEvent activated(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  QCoreApplication::sendEvent(w.ReceiveBtn, &activated);
  EXPECT_EQ(w.PanelText(2), reason);
  QMouseEvent moved(QEvent::MouseMove, QPointF(12, 8), w.ReceiveBtn->mapToGlobal(QPointF(12, 8)), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w.ReceiveBtn, &moved);
  EXPECT_EQ(w.PanelText(2), reason);
  w.ReceiveBtnClick();  // a second click: the same
  QCoreApplication::sendEvent(w.ReceiveBtn, &activated);
  EXPECT_EQ(w.PanelText(2), reason);

  // Leaving the button, or tabbing to another, is something else.
  QEvent left(QEvent::Leave);
  QCoreApplication::sendEvent(w.ReceiveBtn, &left);
  QCoreApplication::sendEvent(w.ReceiveBtn, &moved);
  EXPECT_TRUE(w.PanelText(2).startsWith(QStringLiteral("Receive data:")));
  w.ReceiveBtnClick();
  QFocusEvent tabbed(QEvent::FocusIn, Qt::TabFocusReason);
  QCoreApplication::sendEvent(w.SendBtn, &tabbed);
  EXPECT_TRUE(w.PanelText(2).startsWith(QStringLiteral("Send data:")));
}

}  // namespace
}  // namespace quorvane
