#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>
#include <vector>

#include "link/download.h"
#include "link/framing.h"
#include "platform/serial_link.h"
#include "platform/transfer_recorder.h"

namespace quorvane {

// What a download is asked to do.
struct DownloadRequest {
  QString port;  // a system port name or a device path
  int baudRate = 9600;
  Framing framing;
  FlowControl flow = FlowControl::None;
  int waitMs = kDefaultDownloadWaitMs;
  int idleMs = kDefaultDownloadIdleMs;
  QString transfersFolder;
  int keepTransfers = kDefaultKeepTransfers;
};

// One download over a port of its own, shared by the window's dialog and the command-line tool:
// moves the port's bytes into the capture and then into the download, runs its timer, and ends it
// at the silence, at Stop, or when the port goes away.
class DownloadSession : public QObject {
  Q_OBJECT

 public:
  explicit DownloadSession(QObject* parent = nullptr);

  // Opens the port with the request's settings; nothing starts yet.
  std::optional<PortOpenFailure> Open(const DownloadRequest& request);
  // Other programs that have the open port's device open too.
  std::vector<PortHolder> OtherHolders() const { return serial_.OtherHolders(); }
  // Closes a port that was opened but not begun.
  void Close() { serial_.Close(); }
  // The capture begins and the wait for the first byte starts.
  void Begin();
  // Ends a running download, as the Stop button or Ctrl-C does.
  void Stop();

  bool Running() const { return download_.Running(); }
  const Download& State() const { return download_; }
  const TransferRecorder& Recorder() const { return recorder_; }
  const DownloadRequest& Request() const { return request_; }
  // The bytes that were waiting in the port when it opened, set aside at Begin.
  std::size_t SetAside() const { return setAside_; }

 signals:
  // The counts changed.
  void Progress();
  // The download is over and the port closed.
  void Finished();

 private:
  void Apply(const DownloadStep& step);
  void Counted();

  SerialLink serial_;
  QTimer timer_;
  Download download_;
  TransferRecorder recorder_;
  DownloadRequest request_;
  std::size_t setAside_ = 0;
};

}  // namespace quorvane
