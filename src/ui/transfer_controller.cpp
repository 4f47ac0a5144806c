#include "ui/transfer_controller.h"

#include <QSerialPort>
#include <QTimer>
#include <utility>

#include "link/download.h"
#include "platform/download_session.h"
#include "ui/grid_model.h"

namespace quorvane {

TransferController::TransferController(QSerialPort& port, Table& table, GridModel& model, QString transfersFolder,
                                       QObject* parent)
    : QObject(parent),
      port_(port),
      table_(table),
      model_(model),
      folder_(std::move(transfersFolder)),
      link_(new SerialLink(&port, this)),
      timer_(new QTimer(this)) {
  timer_->setObjectName(QStringLiteral("Timer1"));
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &TransferController::TimerFired);
  connect(link_, &SerialLink::BytesArrived, this, &TransferController::ReadPort);
  connect(link_, &SerialLink::Faulted, this,
          [this](PortFault fault) { Apply(transfer_.PortFailed(FaultText(fault))); });
}

bool TransferController::Busy() const { return transfer_.State().FLinkMode != kLinkIdle || port_.isOpen(); }

QString TransferController::Folder() const { return folder_.isEmpty() ? DefaultTransfersFolder() : folder_; }

std::optional<PortOpenFailure> TransferController::OpenPort(const QString& portText) {
  if (!portText.isEmpty()) link_->SetPortName(portText);
  link_->SetFraming(framing_);
  return link_->Open();
}

std::vector<PortHolder> TransferController::OtherHolders() const { return link_->OtherHolders(); }

QString TransferController::Device() const { return link_->Device(); }

void TransferController::ClosePort() { link_->Close(); }

void TransferController::BeginCapture(TransferDirection direction, int queued) {
  CaptureStart start;
  start.time = CaptureTimeNow();
  start.direction = direction;
  start.port = link_->Device().toStdString();
  start.baudRate = static_cast<int>(port_.baudRate());
  start.framing = framing_;
  start.queued = queued;
  recorder_.Begin(Folder(), start, keepTransfers_);
  if (recorder_.FolderShared()) emit FolderShared();
  // What an adapter kept while the port was closed (Stop, then Receive again) is no part of this transfer.
  const std::string waiting = link_->TakeWaiting();
  recorder_.SetAside(waiting);
  if (!waiting.empty()) emit WaitingSetAside(static_cast<qint64>(waiting.size()));
}

void TransferController::StartReceive(Lang lang, const CellEncoder& encode) {
  const LinkOutput start = transfer_.StartReceive(table_, lang, encode);
  BeginCapture(TransferDirection::Receive, 0);
  Apply(start);
}

void TransferController::StartSend(TDataKind kind) {
  const LinkOutput start = transfer_.StartSend(table_, kind);
  BeginCapture(TransferDirection::Send, static_cast<int>(transfer_.State().sendQueue.size()));
  Apply(start);
}

void TransferController::Stop() { Apply(transfer_.Stop()); }

void TransferController::TimerFired() { Apply(transfer_.TimerFired()); }

void TransferController::ReadPort() {
  // On disk before the parser sees them.
  const std::string bytes = link_->ReadAll();
  recorder_.Received(bytes);
  Apply(transfer_.Feed(table_, bytes));
}

void TransferController::Apply(const LinkOutput& out) {
  // Logged before the port gets the bytes; the end is logged with the step that ends the transfer.
  recorder_.Step(out, transfer_);
  const auto fault = ApplyLinkOutput(out, *link_, *timer_);
  if (out.tableReset) {
    model_.Rebuild([](Table&) {});
  } else if (out.lastRow >= out.firstRow) {
    model_.ShowRows(out.firstRow, out.lastRow);
  }
  emit Stepped(out);
  if (fault) Apply(transfer_.PortFailed(FaultText(*fault)));
}

ReplayResult TransferController::Replay(Table& table, std::string_view captured, Lang lang, const CellEncoder& encode) {
  return ReplayReception(transfer_, table, captured, lang, encode);
}

void TransferController::Close() {
  timer_->stop();
  link_->Close();
  recorder_.End(CaptureEnding::Closed);
}

DownloadDlg::Choices TransferController::DownloadChoices() const {
  DownloadDlg::Choices choices;
  choices.baudRate = static_cast<int>(port_.baudRate());
  choices.framing = framing_;
  choices.transfersFolder = Folder();
  choices.keepTransfers = keepTransfers_;
  return choices;
}

std::vector<std::string> TransferController::DownloadNotes(const DownloadSession& session, Lang lang) {
  const Download& download = session.State();
  const TransferRecorder& recorder = session.Recorder();
  std::vector<std::string> notes;
  if (download.LineErrors() > 0)
    notes.push_back(FormatText(TextId::DownloadLineErrors, lang, std::to_string(download.LineErrors())));
  if (session.SetAside() > 0)
    notes.push_back(FormatText(TextId::LinkWaitingSetAside, lang, std::to_string(session.SetAside())));
  if (download.EndedMidLine())
    notes.push_back(FormatText(TextId::DownloadCutLine, lang, std::to_string(session.Request().idleMs / 1000)));
  if (download.FramingDoubtful())
    notes.push_back(FormatText(TextId::DownloadFramingDoubtful, lang, std::to_string(download.HighBytes())));
  if (recorder.Incomplete())
    notes.push_back(FormatText(TextId::CaptureIncomplete, lang, recorder.Problem().toStdString()));
  return notes;
}

}  // namespace quorvane
