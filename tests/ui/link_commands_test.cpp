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

TEST_F(LinkTest, RefusalsBeforeThePortIsTouched) {
  TForm1& w = Start({});
  w.ComComboBox7->setEditText(QStringLiteral("/dev/quorvane-no-such-port"));
  w.ReceiveBtnClick();
  EXPECT_EQ(w.PanelText(0), QStringLiteral("Serial port setting error!"));
  EXPECT_FALSE(w.PanelText(2).isEmpty()) << "the hint panel says why";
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
