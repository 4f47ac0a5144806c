#include "ui/download_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "formats/format_registry.h"
#include "link/baud_rates.h"
#include "link/instrument_presets.h"
#include "ui/window_util.h"

namespace quorvane {
namespace {

constexpr int kMinBaud = 1200;
constexpr int kMaxBaud = 115200;

void SelectData(QComboBox* box, const QVariant& value) {
  const int index = box->findData(value);
  if (index >= 0) box->setCurrentIndex(index);
}

}  // namespace

DownloadDlg::DownloadDlg(const Choices& choices, Lang lang, AskShared askShared, QWidget* parent)
    : QDialog(parent),
      lang_(lang),
      choices_(choices),
      askShared_(std::move(askShared)),
      session_(new DownloadSession(this)) {
  setObjectName(QStringLiteral("DownloadDlg"));
  setWindowTitle(Tr(TextId::DownloadTitle));
  auto* form = new QFormLayout(this);

  FamilyBox = Named(new QComboBox, "FamilyBox");
  FamilyBox->addItem(Tr(TextId::DownloadFamilyOther), QString());
  for (const InstrumentPreset& preset : InstrumentPresets())
    FamilyBox->addItem(FromUtf8(preset.name), FromUtf8(preset.id));

  PortBox = Named(new QComboBox, "PortBox");
  // Any device path can be typed, as in the window's port chooser.
  PortBox->setEditable(true);
  PortBox->addItems(choices.ports);
  PortBox->setCurrentText(choices.port);

  BaudBox = Named(new QComboBox, "BaudBox");
  for (std::size_t i = 1; i < kBaudTexts.size(); ++i) {
    const int rate = BaudRateOfCode(static_cast<int>(i));
    if (rate >= kMinBaud && rate <= kMaxBaud) BaudBox->addItem(FromUtf8(kBaudTexts[i]), rate);
  }
  SelectData(BaudBox, choices.baudRate >= kMinBaud && choices.baudRate <= kMaxBaud ? choices.baudRate : 9600);

  DataBitsBox = Named(new QComboBox, "DataBitsBox");
  DataBitsBox->addItem(QStringLiteral("7"), 7);
  DataBitsBox->addItem(QStringLiteral("8"), 8);
  SelectData(DataBitsBox, choices.framing.dataBits);
  ParityBox = Named(new QComboBox, "ParityBox");
  const std::pair<Parity, TextId> parities[] = {
      {Parity::None, TextId::ParityNone}, {Parity::Even, TextId::ParityEven}, {Parity::Odd, TextId::ParityOdd}};
  for (const auto& [parity, id] : parities) ParityBox->addItem(Tr(id), static_cast<int>(parity));
  SelectData(ParityBox, static_cast<int>(choices.framing.parity));
  StopBitsBox = Named(new QComboBox, "StopBitsBox");
  StopBitsBox->addItem(QStringLiteral("1"), 1);
  StopBitsBox->addItem(QStringLiteral("2"), 2);
  SelectData(StopBitsBox, choices.framing.stopBits);

  FlowBox = Named(new QComboBox, "FlowBox");
  const std::pair<FlowControl, TextId> flows[] = {{FlowControl::None, TextId::FlowNone},
                                                  {FlowControl::XonXoff, TextId::FlowXonXoff},
                                                  {FlowControl::RtsCts, TextId::FlowRtsCts}};
  for (const auto& [flow, id] : flows) FlowBox->addItem(Tr(id), static_cast<int>(flow));

  WaitBox = Named(new QSpinBox, "WaitBox");
  WaitBox->setRange(1, kMaxDownloadTimeoutMs / 1000);
  WaitBox->setValue(kDefaultDownloadWaitMs / 1000);
  IdleBox = Named(new QSpinBox, "IdleBox");
  IdleBox->setRange(1, kMaxDownloadTimeoutMs / 1000);
  IdleBox->setValue(kDefaultDownloadIdleMs / 1000);

  FromBox = Named(new QComboBox, "FromBox");
  FromBox->addItem(Tr(TextId::DownloadFromAuto), QStringLiteral("auto"));
  for (const formats::InstrumentFormat& format : formats::InstrumentFormats())
    FromBox->addItem(FromUtf8(format.name), FromUtf8(format.id));

  const std::pair<QWidget*, TextId> rows[] = {
      {FamilyBox, TextId::DownloadLabelFamily}, {PortBox, TextId::DownloadLabelPort},
      {BaudBox, TextId::DownloadLabelBaud},     {DataBitsBox, TextId::LabelDataBits},
      {ParityBox, TextId::LabelParity},         {StopBitsBox, TextId::LabelStopBits},
      {FlowBox, TextId::DownloadLabelFlow},     {WaitBox, TextId::DownloadLabelWait},
      {IdleBox, TextId::DownloadLabelIdle},     {FromBox, TextId::DownloadLabelFrom}};
  for (const auto& [widget, id] : rows) {
    auto* label = new QLabel(Tr(id));
    // The label names its field for screen readers and moves the focus there.
    label->setBuddy(widget);
    widget->setAccessibleName(label->text());
    form->addRow(label, widget);
  }

  CountLabel = Named(new QLabel(FromUtf8(FormatText(TextId::DownloadCounts, lang, {"0", "0"}))), "CountLabel");
  StatusLabel = Named(new QLabel(Tr(TextId::DownloadReady)), "StatusLabel");
  StatusLabel->setWordWrap(true);
  // Room for two lines, so a longer message is never cut off in a dialog that does not grow.
  StatusLabel->setMinimumHeight(2 * StatusLabel->fontMetrics().lineSpacing() + 4);
  for (QLabel* label : {CountLabel, StatusLabel})
    label->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  form->addRow(CountLabel);
  form->addRow(StatusLabel);

  StartBtn = Button("StartBtn");
  StartBtn->setText(Tr(TextId::DownloadStart));
  StopBtn = Button("StopBtn");
  StopBtn->setText(Tr(TextId::DownloadStop));
  StopBtn->setEnabled(false);
  Buttons = Named(new QDialogButtonBox(QDialogButtonBox::Close), "Buttons");
  Buttons->button(QDialogButtonBox::Close)->setText(Tr(TextId::HistoryClose));
  Buttons->addButton(StartBtn, QDialogButtonBox::ActionRole);
  Buttons->addButton(StopBtn, QDialogButtonBox::ActionRole);
  form->addRow(Buttons);

  connect(FamilyBox, &QComboBox::currentIndexChanged, this, &DownloadDlg::ApplyFamily);
  connect(StartBtn, &QPushButton::clicked, this, &DownloadDlg::StartClick);
  connect(StopBtn, &QPushButton::clicked, this, &DownloadDlg::StopClick);
  connect(Buttons, &QDialogButtonBox::rejected, this, &DownloadDlg::reject);
  connect(session_, &DownloadSession::Progress, this, &DownloadDlg::ShowCounts);
  connect(session_, &DownloadSession::Finished, this, &DownloadDlg::Finished);
  StartBtn->setDefault(true);
}

QString DownloadDlg::Tr(TextId id) const { return FromUtf8(Text(id, lang_)); }

void DownloadDlg::ApplyFamily(int index) {
  const InstrumentPreset* preset = FindPreset(FamilyBox->itemData(index).toString().toStdString());
  if (!preset) return;
  SelectData(BaudBox, preset->baudRate);
  SelectData(DataBitsBox, preset->framing.dataBits);
  SelectData(ParityBox, static_cast<int>(preset->framing.parity));
  SelectData(StopBitsBox, preset->framing.stopBits);
  SelectData(FlowBox, static_cast<int>(preset->flow));
}

std::string DownloadDlg::FromId() const { return FromBox->currentData().toString().toStdString(); }

DownloadRequest DownloadDlg::Request() const {
  DownloadRequest request;
  request.port = PortBox->currentText();
  request.baudRate = BaudBox->currentData().toInt();
  request.framing = {DataBitsBox->currentData().toInt(), static_cast<Parity>(ParityBox->currentData().toInt()),
                     StopBitsBox->currentData().toInt()};
  request.flow = static_cast<FlowControl>(FlowBox->currentData().toInt());
  request.waitMs = WaitBox->value() * 1000;
  request.idleMs = IdleBox->value() * 1000;
  request.transfersFolder = choices_.transfersFolder;
  request.keepTransfers = choices_.keepTransfers;
  return request;
}

void DownloadDlg::SetRunning(bool running) {
  for (QWidget* w : std::initializer_list<QWidget*>{FamilyBox, PortBox, BaudBox, DataBitsBox, ParityBox, StopBitsBox,
                                                    FlowBox, WaitBox, IdleBox, FromBox, StartBtn})
    w->setEnabled(!running);
  StopBtn->setEnabled(running);
  (running ? StopBtn : StartBtn)->setFocus();
}

void DownloadDlg::StartClick() {
  if (session_->Running()) return;
  const DownloadRequest request = Request();
  if (auto failure = session_->Open(request)) {
    StatusLabel->setText(FromUtf8(failure->Message(lang_)));
    return;
  }
  if (const auto holders = session_->OtherHolders(); !holders.empty()) {
    if (!askShared_ || !askShared_(request.port.toStdString(), HoldersText(holders))) {
      session_->Close();
      return;
    }
  }
  SetRunning(true);
  StatusLabel->setText(FromUtf8(FormatText(TextId::DownloadWaiting, lang_, std::to_string(WaitBox->value()))));
  session_->Begin();
  if (session_->Running()) StatusLabel->setText(WithSetAside(StatusLabel->text().toStdString()));
}

QString DownloadDlg::WithSetAside(const std::string& status) const {
  if (session_->SetAside() == 0) return FromUtf8(status);
  return FromUtf8(
      FormatText(TextId::LinkEndNote, lang_,
                 {status, FormatText(TextId::LinkWaitingSetAside, lang_, std::to_string(session_->SetAside()))}));
}

void DownloadDlg::StopClick() {
  if (session_->Running()) session_->Stop();
}

void DownloadDlg::reject() {
  // Closing while it runs ends the download first; what came is still shown.
  if (session_->Running()) {
    session_->Stop();
    return;
  }
  QDialog::reject();
}

void DownloadDlg::ShowCounts() {
  const Download& d = session_->State();
  const std::string bytes = std::to_string(d.Bytes().size());
  const std::string lines = std::to_string(d.Lines());
  CountLabel->setText(FromUtf8(d.LineErrors() > 0 ? FormatText(TextId::DownloadCountsErrors, lang_,
                                                               {bytes, lines, std::to_string(d.LineErrors())})
                                                  : FormatText(TextId::DownloadCounts, lang_, {bytes, lines})));
  // The wait for the first byte is over once bytes come; what ends the download now is the silence.
  if (d.Running() && !d.Bytes().empty()) {
    StatusLabel->setText(
        WithSetAside(FormatText(TextId::DownloadReceiving, lang_, std::to_string(session_->Request().idleMs / 1000))));
  }
}

void DownloadDlg::Finished() {
  SetRunning(false);
  const Download& d = session_->State();
  if (!d.Bytes().empty()) {
    accept();
    return;
  }
  // Nothing to show: the dialog stays, with the reason, for another try.
  switch (d.Ending()) {
    case DownloadEnd::DeviceLost: StatusLabel->setText(Tr(TextId::LinkDeviceLost)); break;
    case DownloadEnd::Stopped: StatusLabel->setText(Tr(TextId::DownloadStoppedEmpty)); break;
    default:
      StatusLabel->setText(FromUtf8(FormatText(TextId::DownloadNothing, lang_, std::to_string(WaitBox->value()))));
      break;
  }
}

}  // namespace quorvane
