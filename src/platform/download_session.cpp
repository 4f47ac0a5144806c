#include "platform/download_session.h"

#include <QSerialPort>

namespace quorvane {

DownloadSession::DownloadSession(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { Apply(download_.TimerFired()); });
  connect(&serial_, &SerialLink::BytesArrived, this, [this] { Apply(download_.Feed(serial_.ReadAll())); });
  connect(&serial_, &SerialLink::Faulted, this, [this](PortFault) { Apply(download_.PortFailed()); });
}

std::optional<PortOpenFailure> DownloadSession::Open(const DownloadRequest& request) {
  request_ = request;
  serial_.SetPortName(request.port);
  serial_.SetBaudRate(request.baudRate);
  serial_.SetFraming(request.framing);
  serial_.SetFlowControl(request.flow);
  serial_.SetMarkLineErrors(true);
  return serial_.Open();
}

void DownloadSession::Begin() {
  CaptureStart start;
  start.time = CaptureTimeNow();
  start.direction = TransferDirection::Download;
  start.port = request_.port.toStdString();
  start.baudRate = request_.baudRate;
  start.framing = request_.framing;
  start.flow = request_.flow;
  recorder_.Begin(request_.transfersFolder, start, request_.keepTransfers);
  // What an adapter kept from before (the tail of an earlier export) is no part of this download.
  const std::string waiting = serial_.TakeWaiting();
  setAside_ = waiting.size();
  recorder_.SetAside(waiting);
  DownloadSettings settings;
  settings.waitMs = request_.waitMs;
  settings.idleMs = request_.idleMs;
  settings.framing = request_.framing;
  settings.markedErrors = serial_.MarksLineErrors();
  Apply(download_.Start(settings));
  // Bytes that came between the opening and now are in the port's buffer already.
  if (serial_.Port()->bytesAvailable() > 0) emit serial_.BytesArrived();
}

void DownloadSession::Stop() { Apply(download_.Stop()); }

void DownloadSession::Counted() { recorder_.Counted(download_.Lines(), download_.LineErrors()); }

void DownloadSession::Apply(const DownloadStep& step) {
  // On disk before anything else is done with them: the instrument's bytes, the marks beside them.
  recorder_.Received(step.kept);
  recorder_.Marked(step.marks);
  if (step.progress) Counted();
  if (step.restartTimerMs) timer_.start(*step.restartTimerMs);
  if (step.stopTimer) timer_.stop();
  if (step.progress) emit Progress();
  if (!step.ended) return;
  serial_.Close();
  switch (download_.Ending()) {
    case DownloadEnd::Stopped: recorder_.End(CaptureEnding::Stopped); break;
    case DownloadEnd::DeviceLost: recorder_.End(CaptureEnding::DeviceLost); break;
    default: recorder_.End(CaptureEnding::Complete); break;
  }
  emit Finished();
}

}  // namespace quorvane
