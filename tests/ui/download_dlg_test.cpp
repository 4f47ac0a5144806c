#include "ui/download_dlg.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <functional>

#include "link/instrument_presets.h"
#include "platform/pseudo_terminal.h"
#include "window_fixture.h"

namespace quorvane {
namespace {

// A GSI-16 export as a Leica instrument sends it (Leica's GSI description: 16-character words
// after a word index, one block a line); the stations and the shot are made up for this test.
constexpr std::string_view kGsiJob =
    "*110001+00000000000000S1 84..10+0000000002000000 85..10+0000000001000000 86..10+0000000000100000 "
    "88..10+0000000000001500 \r\n"
    "*110002+00000000000000P1 21.022+0000000010000000 22.022+0000000010000000 31..00+0000000000050000 "
    "87..10+0000000000001500 \r\n";

class DownloadDlgTest : public WindowTest {
 protected:
  void SetUp() override {
    auto opened = PseudoTerminal::Open();
    ASSERT_TRUE(opened.Ok());
    instrument.emplace(std::move(opened.Value()));
    ASSERT_TRUE(instrument->HoldSlave());
  }

  static bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  }

  // The user's part: the port typed, a silence of one second, Start; `play` then runs as the
  // instrument, and the script waits until the dialog is done or the download has ended.
  void ScriptDownload(std::function<void(DownloadDlg&)> play, int waitSeconds = 120) {
    dialogs.dialogScripts.push_back([this, play, waitSeconds](QDialog& dialog) {
      auto& d = static_cast<DownloadDlg&>(dialog);
      d.PortBox->setCurrentText(QString::fromStdString(instrument->SlavePath()));
      d.IdleBox->setValue(1);
      d.WaitBox->setValue(waitSeconds);
      QTest::mouseClick(d.StartBtn, Qt::LeftButton);
      ASSERT_TRUE(d.StopBtn->isEnabled()) << d.StatusLabel->text().toStdString();
      play(d);
      ASSERT_TRUE(WaitFor([&] { return !d.Session().Running(); }));
      shownCounts = d.CountLabel->text();
      shownStatus = d.StatusLabel->text();
      accepted = d.result() == QDialog::Accepted;
    });
  }

  std::optional<PseudoTerminal> instrument;
  QString shownCounts, shownStatus;
  bool accepted = false;
};

TEST_F(DownloadDlgTest, ADownloadOpensInTheTableWithItsFormatAndWhy) {
  TForm1& w = Start({});
  dialogs.messages.clear();  // the start's word that no port is listed
  ScriptDownload([&](DownloadDlg& d) {
    // In two parts, with a pause shorter than the silence that ends it.
    ASSERT_TRUE(instrument->Write(kGsiJob.substr(0, 60)));
    ASSERT_TRUE(WaitFor([&] { return d.CountLabel->text() == QStringLiteral("60 bytes, 0 lines"); }));
    EXPECT_FALSE(d.StartBtn->isEnabled());
    // The wait for the first byte is over: the silence ends it now.
    EXPECT_EQ(d.StatusLabel->text(), QStringLiteral("Receiving: the download ends after 1 s of silence."));
    QTest::qWait(500);
    ASSERT_TRUE(instrument->Write(kGsiJob.substr(60)));
  });
  w.DownloadAction->trigger();
  EXPECT_EQ(dialogs.dialogsRun, 1);
  EXPECT_TRUE(accepted);
  EXPECT_EQ(shownCounts, QStringLiteral("%1 bytes, 2 lines").arg(kGsiJob.size()));
  ASSERT_EQ(w.Grid().RowCount(), 5);
  EXPECT_EQ(w.Grid().Cell(1, 1), "STA");
  EXPECT_EQ(w.Grid().Cell(2, 1), "S1");
  EXPECT_EQ(w.Grid().Cell(2, 3), "P1");
  EXPECT_EQ(w.Grid().Cell(4, 4), "50.0000");
  EXPECT_EQ(w.PanelText(0), QStringLiteral("Downloaded %1 bytes, 2 lines").arg(kGsiJob.size()));
  EXPECT_EQ(w.PanelText(2).toStdString().substr(0, 59), "Leica GSI-8/GSI-16 (gsi): 2 of 2 lines are blocks of 16-cha");
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();

  // The history lists it as a download, and opening it reads it again by its content.
  const auto transfers = ListTransfers(TransfersFolder());
  ASSERT_EQ(transfers.size(), 1u);
  EXPECT_EQ(transfers[0].summary.direction, TransferDirection::Download);
  EXPECT_EQ(transfers[0].summary.flow, "none");
  const Table downloaded = w.Grid();
  w.NewBtnClick();
  dialogs.answers.push_back(true);
  dialogs.transferChoices.push_back(0);
  w.TransferHistoryClick();
  EXPECT_EQ(w.Grid().RowCount(), downloaded.RowCount());
  EXPECT_EQ(w.Grid().Cell(2, 3), "P1");
}

TEST_F(DownloadDlgTest, NothingArrivesTheDialogSaysSoAndTheTableStays) {
  TForm1& w = Start({});
  dialogs.messages.clear();  // the start's word that no port is listed
  ScriptDownload([](DownloadDlg&) {}, 1);
  w.DownloadAction->trigger();
  EXPECT_FALSE(accepted);
  EXPECT_EQ(shownStatus, QStringLiteral("Nothing arrived from the instrument within 1 seconds."));
  EXPECT_EQ(w.Grid().RowCount(), 2);
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(DownloadDlgTest, BytesInNoFormatAreKeptAndTheUserToldWhere) {
  TForm1& w = Start({});
  dialogs.messages.clear();  // the start's word that no port is listed
  ScriptDownload([&](DownloadDlg&) { ASSERT_TRUE(instrument->Write("hello\r\n")); });
  w.DownloadAction->trigger();
  EXPECT_TRUE(accepted);
  const auto transfers = ListTransfers(TransfersFolder());
  ASSERT_EQ(transfers.size(), 1u);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.messages[0], QStringLiteral("No format matched the 7 bytes received; they are kept as received in "
                                                "the capture ") +
                                     transfers[0].rawPath);
  EXPECT_EQ(ReadFile(transfers[0].rawPath), "hello\r\n");
  EXPECT_EQ(w.Grid().RowCount(), 2);
  // The status bar says the same, and claims no job the table does not show.
  EXPECT_EQ(w.PanelText(0), dialogs.messages[0]);
}

// The adapter pulled in the middle: the status bar keeps saying so after the bytes were read.
TEST_F(DownloadDlgTest, APulledCableStaysSaid) {
  TForm1& w = Start({});
  dialogs.messages.clear();  // the start's word that no port is listed
  ScriptDownload([&](DownloadDlg& d) {
    ASSERT_TRUE(instrument->Write(kGsiJob.substr(0, 60)));
    ASSERT_TRUE(WaitFor([&] { return d.CountLabel->text() == QStringLiteral("60 bytes, 0 lines"); }));
    instrument->CloseMaster();
  });
  w.DownloadAction->trigger();
  EXPECT_TRUE(accepted);
  const auto transfers = ListTransfers(TransfersFolder());
  ASSERT_EQ(transfers.size(), 1u);
  const QString lost = QStringLiteral("The serial port is gone after 60 bytes; what arrived is kept in the capture ") +
                       transfers[0].rawPath;
  ASSERT_FALSE(dialogs.messages.isEmpty());
  EXPECT_EQ(dialogs.messages[0], lost);
  EXPECT_TRUE(w.PanelText(0).startsWith(lost)) << w.PanelText(0).toStdString();
}

TEST_F(DownloadDlgTest, AFamilyFillsInThePortSettingsThatStayChangeable) {
  DownloadDlg::Choices choices;
  choices.ports = {QStringLiteral("ttyUSB0")};
  choices.port = QStringLiteral("ttyUSB0");
  choices.baudRate = 300;  // not offered for downloads: the usual 9600 instead
  DownloadDlg dialog(choices, Lang::English, {});
  EXPECT_EQ(dialog.BaudBox->currentText(), QStringLiteral("9600"));
  EXPECT_EQ(dialog.BaudBox->itemText(0), QStringLiteral("1200"));
  EXPECT_EQ(dialog.BaudBox->itemText(dialog.BaudBox->count() - 1), QStringLiteral("115200"));
  for (int i = 1; i < dialog.FamilyBox->count(); ++i) {
    dialog.FamilyBox->setCurrentIndex(i);
    const InstrumentPreset& preset = InstrumentPresets()[static_cast<std::size_t>(i - 1)];
    SCOPED_TRACE(std::string(preset.name));
    EXPECT_EQ(dialog.FamilyBox->currentText().toStdString(), preset.name);
    const DownloadRequest request = dialog.Request();
    EXPECT_EQ(request.baudRate, preset.baudRate);
    EXPECT_EQ(request.framing, preset.framing);
    EXPECT_EQ(request.flow, preset.flow);
  }
  dialog.ParityBox->setCurrentIndex(2);
  EXPECT_EQ(dialog.Request().framing.parity, Parity::Odd) << "a preset leaves every field open";
  // Every field is named by its label, for keyboards and screen readers.
  for (QWidget* field : std::initializer_list<QWidget*>{dialog.FamilyBox, dialog.PortBox, dialog.BaudBox,
                                                        dialog.FlowBox, dialog.WaitBox, dialog.IdleBox, dialog.FromBox})
    EXPECT_FALSE(field->accessibleName().isEmpty()) << field->objectName().toStdString();
  DownloadDlg chinese(choices, Lang::Chinese, {});
  EXPECT_EQ(chinese.windowTitle(), QStringLiteral("从其他仪器下载"));
  EXPECT_EQ(chinese.StartBtn->text(), QStringLiteral("开始(&S)"));
}

}  // namespace
}  // namespace quorvane
