#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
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
  EXPECT_EQ(w.PanelText(0), QStringLiteral("The serial port is gone; transfer stopped!"));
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

}  // namespace
}  // namespace quorvane
