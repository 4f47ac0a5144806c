#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "link/send_records.h"
#include "ui/dialogs.h"
#include "ui/grid_model.h"
#include "ui/main_window.h"
#include "ui/transfer_controller.h"
#include "ui/window_util.h"

// Receiving from and sending to the instrument, the stop procedure, the timer and the hints.

namespace quorvane {

void TForm1::ConnectLink() {
  transfers_ = new TransferController(*ComPort1, table_, *model_, deps_.transfersFolder, this);
  Timer1 = transfers_->Timer();
  connect(transfers_, &TransferController::Stepped, this, &TForm1::ShowTransferStep);
  connect(transfers_, &TransferController::FolderShared, this, [this] {
    SetPanel(2, FromUtf8(FormatText(TextId::TransfersFolderShared, Language(), TransfersFolder().toStdString())));
  });
  connect(transfers_, &TransferController::WaitingSetAside, this, [this](qint64 bytes) {
    HoldPanel2(FromUtf8(FormatText(TextId::LinkWaitingSetAside, Language(), std::to_string(bytes))),
               Link().FLinkMode == kLinkSending ? SendBtn : ReceiveBtn);
  });
  PortRefreshTimer = new QTimer(this);
  PortRefreshTimer->setObjectName(QStringLiteral("PortRefreshTimer"));
  PortRefreshTimer->setInterval(3000);
  connect(PortRefreshTimer, &QTimer::timeout, this, &TForm1::RefreshPorts);
  connect(StopBtn, &QPushButton::clicked, this, &TForm1::StopBtnClick);
  connect(ReceiveBtn, &QPushButton::clicked, this, &TForm1::ReceiveBtnClick);
  connect(SendBtn, &QPushButton::clicked, this, &TForm1::SendBtnClick);
  for (QPushButton* button : {ReceiveBtn, SendBtn, StopBtn}) {
    button->setMouseTracking(true);
    button->installEventFilter(this);
  }
}

void TForm1::HoldPanel2(const QString& text, QPushButton* button) {
  SetPanel(2, text);
  panel2HeldBy_ = button;
}

bool TForm1::OpenPortForTransfer(TextId openError, QPushButton* button) {
  // The chooser's text is a port name or a device path; a typed path works whether or not ports are listed.
  if (const auto failure = transfers_->OpenPort(ComComboBox7->currentText())) {
    SetPanel(0, Tr(openError));
    HoldPanel2(FromUtf8(failure->Message(Language())), button);
    return false;
  }
  // Another program reading the port would take bytes of the transfer unseen.
  const auto holders = transfers_->OtherHolders();
  if (holders.empty()) {
    // An earlier reason is no longer true.
    if (panel2HeldBy_) SetPanel(2, QString());
    panel2HeldBy_ = nullptr;
    return true;
  }
  const std::string port = transfers_->Device().toStdString();
  const std::string names = HoldersText(holders);
  HoldPanel2(FromUtf8(FormatText(TextId::PortShared, Language(), {port, names})), button);
  if (deps_.dialogs->Ask(Tr(TextId::PortSharedCaption),
                         FromUtf8(FormatText(TextId::PortSharedQuestion, Language(), {port, names}))))
    return true;
  transfers_->ClosePort();
  return false;
}

void TForm1::LockForTransfer(bool receiving) {
  for (QWidget* w : std::initializer_list<QWidget*>{OpenBtn, SaveBtn, receiving ? SendBtn : ReceiveBtn}) {
    w->setEnabled(false);
  }
  for (QWidget* group : std::initializer_list<QWidget*>{GroupBox3, GroupBox4, GroupBox5}) group->setEnabled(false);
  // Replay would replace the rows arriving, and the framing is the port's, like the port settings group.
  for (QAction* action : {HistoryAction, PortSettingsAction, DownloadAction, ComputeAction}) action->setEnabled(false);
}

void TForm1::UnlockAfterTransfer() {
  for (QWidget* group : std::initializer_list<QWidget*>{GroupBox3, GroupBox4, GroupBox5}) group->setEnabled(true);
  const bool measure = FDataKind == dkMeasure;
  for (QWidget* w : std::initializer_list<QWidget*>{OpenBtn, SaveBtn, ReceiveBtn}) w->setEnabled(measure);
  for (QWidget* w : std::initializer_list<QWidget*>{InputBtn, SendBtn, NewBtn}) w->setEnabled(!measure);
  OutputBtn->setEnabled(true);
  for (QAction* action : {HistoryAction, PortSettingsAction, DownloadAction, ComputeAction}) action->setEnabled(true);
}

QString TForm1::TransfersFolder() const { return transfers_->Folder(); }

const LinkState& TForm1::Link() const { return transfers_->State(); }

const Framing& TForm1::PortFraming() const { return transfers_->PortFraming(); }

void TForm1::ShowTransferStep(const LinkOutput& out) {
  if (out.panel0) {
    std::string text = out.panel0->Text(Language());
    // The transfer went on without a full capture; the user learns it at its end.
    if (out.ended && transfers_->CaptureIncomplete()) text = FormatText(TextId::CaptureIncomplete, Language(), text);
    SetPanel(0, FromUtf8(text));
  }
  if (out.panel1) SetPanel(1, FromUtf8(out.panel1->Text(Language())));
  if (out.ended) UnlockAfterTransfer();
}

void TForm1::ReceiveBtnClick() {
  model_->Rebuild([](Table& t) { ResetTable(t); });
  SetPanel(1, FromUtf8(ZeroTotalText(ZeroTotal::Loaded, Language())));
  if (!OpenPortForTransfer(TextId::LinkReceivePortError, ReceiveBtn)) return;
  LockForTransfer(true);
  FDataKind = NormalizeKind(ComboBox2->currentIndex() + 1);
  transfers_->StartReceive(Language(), [this](std::string_view s) { return ToCells(s); });
}

void TForm1::SendBtnClick() {
  if (const auto refused = CheckUpload(table_, FDataKind)) {
    deps_.dialogs->Message(Tr(*refused));
    return;
  }
  if (!OpenPortForTransfer(TextId::LinkSendPortError, SendBtn)) return;
  FDataKind = NormalizeKind(ComboBox2->currentIndex() + 1);
  LockForTransfer(false);
  transfers_->StartSend(FDataKind);
}

void TForm1::StopBtnClick() { transfers_->Stop(); }

void TForm1::Timer1Timer() { transfers_->TimerFired(); }

void TForm1::ComPort1RxChar() { transfers_->ReadPort(); }

void TForm1::TransferHistoryClick() {
  if (transfers_->Busy()) return;
  const std::vector<RecordedTransfer> transfers = ListTransfers(TransfersFolder());
  const auto chosen = deps_.dialogs->ChooseTransfer(transfers, Language());
  if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(transfers.size())) return;
  const RecordedTransfer& transfer = transfers[static_cast<std::size_t>(*chosen)];
  if (transfer.summary.direction == TransferDirection::Download) {
    // A download is read again by its content, as it was at its end.
    const auto bytes = ReadCapture(transfer.rawPath);
    if (!bytes) {
      deps_.dialogs->Message(
          FromUtf8(FormatText(TextId::ReplayCannotRead, Language(), transfer.rawPath.toStdString())));
      return;
    }
    ShowDownloadedBytes(*bytes, "auto", transfer.rawPath);
    return;
  }
  if (transfer.summary.direction != TransferDirection::Receive) return;
  ReplayTransfer(transfer.rawPath, transfer.summary.start);
}

void TForm1::ReplayTransfer(const QString& rawPath, const std::string& startText) {
  const auto bytes = ReadCapture(rawPath);
  if (!bytes) {
    deps_.dialogs->Message(FromUtf8(FormatText(TextId::ReplayCannotRead, Language(), rawPath.toStdString())));
    return;
  }
  // The capture holds measurement data, as a reception does.
  if (FDataKind != dkMeasure) {
    if (!deps_.dialogs->Ask(Tr(TextId::ChangeKindCaption), Tr(TextId::ChangeKindQuestion))) return;
    const QSignalBlocker quiet(ComboBox2);
    ComboBox2->setCurrentIndex(dkMeasure - 1);
    FDataKind = dkMeasure;
    SetKindCommands(FDataKind);
    ApplyTableLayout(FDataKind);
  }
  ReplayResult result;
  model_->Rebuild([&](Table& t) {
    result = transfers_->Replay(t, *bytes, Language(), [this](std::string_view s) { return ToCells(s); });
  });
  SetPanel(1, FromUtf8(result.counter.Text(Language())));
  SetPanel(0, FromUtf8(FormatText(TextId::ReplayDone, Language(), startText)));
}

void TForm1::PortSettingsClick() {
  if (auto chosen = deps_.dialogs->AskPortSettings(transfers_->PortFraming(), Language()))
    transfers_->SetFraming(*chosen);
}

void TForm1::ShowTransferHint(QPushButton* button, QPoint at) {
  if (button == panel2HeldBy_) return;
  // Inside the button the rule of the link is shown; the Stop button clears it.
  const bool inside = at.x() > 0 && at.y() > 0 && at.x() < button->width() && at.y() < button->height();
  if (button == ReceiveBtn && inside) {
    SetPanel(2, Tr(TextId::LinkHintReceive));
  } else if (button == SendBtn && inside) {
    SetPanel(2, Tr(TextId::LinkHintSend));
  } else {
    SetPanel(2, QString());
  }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  auto* button = qobject_cast<QPushButton*>(watched);
  if (button && (button == ReceiveBtn || button == SendBtn || button == StopBtn)) {
    if (event->type() == QEvent::MouseMove) {
      ShowTransferHint(button, static_cast<QMouseEvent*>(event)->position().toPoint());
    } else if (event->type() == QEvent::FocusIn) {
      // Keyboard users reach the same hint by tabbing onto the button. Focus that comes with a
      // click, or with the window becoming active after the click, is no such move.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        ShowTransferHint(button, QPoint(1, 1));
    } else if (event->type() == QEvent::Leave && button == panel2HeldBy_) {
      panel2HeldBy_ = nullptr;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace quorvane
