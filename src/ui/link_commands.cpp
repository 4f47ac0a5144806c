#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSerialPort>
#include <QTimer>

#include "link/send_records.h"
#include "link/transfer.h"
#include "platform/serial_link.h"
#include "ui/dialogs.h"
#include "ui/grid_model.h"
#include "ui/main_window.h"
#include "ui/window_util.h"

// Receiving from and sending to the instrument, the stop procedure, the timer and the hints.

namespace quorvane {

void TForm1::ConnectLink() {
  link_ = new SerialLink(ComPort1, this);
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
  connect(link_, &SerialLink::BytesArrived, this, &TForm1::ComPort1RxChar);
  connect(link_, &SerialLink::Faulted, this,
          [this](PortFault fault) { ApplyTransferStep(transfer_.PortFailed(FaultText(fault))); });
  connect(StopBtn, &QPushButton::clicked, this, &TForm1::StopBtnClick);
  connect(ReceiveBtn, &QPushButton::clicked, this, &TForm1::ReceiveBtnClick);
  connect(SendBtn, &QPushButton::clicked, this, &TForm1::SendBtnClick);
  for (QPushButton* button : {ReceiveBtn, SendBtn, StopBtn}) {
    button->setMouseTracking(true);
    button->installEventFilter(this);
  }
}

std::optional<PortOpenFailure> TForm1::OpenPort() {
  // The chooser's text is a port name or a device path; a typed path works whether or not ports are listed.
  if (!ComComboBox7->currentText().isEmpty()) link_->SetPortName(ComComboBox7->currentText());
  return link_->Open();
}

void TForm1::LockForTransfer(bool receiving) {
  for (QWidget* w : std::initializer_list<QWidget*>{OpenBtn, SaveBtn, receiving ? SendBtn : ReceiveBtn}) {
    w->setEnabled(false);
  }
  for (QWidget* group : std::initializer_list<QWidget*>{GroupBox3, GroupBox4, GroupBox5}) group->setEnabled(false);
}

void TForm1::UnlockAfterTransfer() {
  for (QWidget* group : std::initializer_list<QWidget*>{GroupBox3, GroupBox4, GroupBox5}) group->setEnabled(true);
  const bool measure = FDataKind == dkMeasure;
  for (QWidget* w : std::initializer_list<QWidget*>{OpenBtn, SaveBtn, ReceiveBtn}) w->setEnabled(measure);
  for (QWidget* w : std::initializer_list<QWidget*>{InputBtn, SendBtn, NewBtn}) w->setEnabled(!measure);
  OutputBtn->setEnabled(true);
}

void TForm1::ApplyTransferStep(const LinkOutput& out) {
  const auto fault = ApplyLinkOutput(out, *link_, *Timer1);
  if (out.tableReset) {
    model_->Rebuild([](Table&) {});
  } else if (out.lastRow >= out.firstRow) {
    model_->ShowRows(out.firstRow, out.lastRow);
  }
  if (out.panel0) SetPanel(0, FromUtf8(out.panel0->Text(Language())));
  if (out.panel1) SetPanel(1, FromUtf8(out.panel1->Text(Language())));
  if (out.ended) UnlockAfterTransfer();
  if (fault) ApplyTransferStep(transfer_.PortFailed(FaultText(*fault)));
}

void TForm1::ReceiveBtnClick() {
  model_->Rebuild([](Table& t) { ResetTable(t); });
  SetPanel(1, FromUtf8(ZeroTotalText(ZeroTotal::Loaded, Language())));
  if (const auto failure = OpenPort()) {
    SetPanel(0, Tr(TextId::LinkReceivePortError));
    SetPanel(2, FromUtf8(failure->Message(Language())));
    return;
  }
  LockForTransfer(true);
  FDataKind = NormalizeKind(ComboBox2->currentIndex() + 1);
  ApplyTransferStep(transfer_.StartReceive(table_, Language(), [this](std::string_view s) { return ToCells(s); }));
}

void TForm1::SendBtnClick() {
  if (const auto refused = CheckUpload(table_, FDataKind)) {
    deps_.dialogs->Message(Tr(*refused));
    return;
  }
  if (const auto failure = OpenPort()) {
    SetPanel(0, Tr(TextId::LinkSendPortError));
    SetPanel(2, FromUtf8(failure->Message(Language())));
    return;
  }
  FDataKind = NormalizeKind(ComboBox2->currentIndex() + 1);
  LockForTransfer(false);
  ApplyTransferStep(transfer_.StartSend(table_, FDataKind));
}

void TForm1::StopBtnClick() { ApplyTransferStep(transfer_.Stop()); }

void TForm1::Timer1Timer() { ApplyTransferStep(transfer_.TimerFired()); }

void TForm1::ComPort1RxChar() { ApplyTransferStep(transfer_.Feed(table_, link_->ReadAll())); }

void TForm1::ShowTransferHint(QPushButton* button, QPoint at) {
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
      // Keyboard users reach the same hint by tabbing onto the button.
      ShowTransferHint(button, QPoint(1, 1));
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace quorvane
