#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/framing.h"
#include "link/replay.h"
#include "link/transfer.h"
#include "model/data_kind.h"
#include "model/table.h"
#include "model/table_ops.h"
#include "model/texts.h"
#include "platform/serial_link.h"
#include "platform/transfer_recorder.h"
#include "ui/download_dlg.h"

class QSerialPort;
class QTimer;

namespace quorvane {

class DownloadSession;
class GridModel;

// The instrument transfers behind the window: the link over the window's port, the timer of the
// link, the capture of every transfer on disk and the port's framing. The rows of a reception go
// into the table through the grid's model; the window shows each step (Stepped) in its panels.
class TransferController : public QObject {
  Q_OBJECT

 public:
  // `transfersFolder` empty: the transfers folder of the user's data location.
  TransferController(QSerialPort& port, Table& table, GridModel& model, QString transfersFolder,
                     QObject* parent = nullptr);

  // The link's timer, named Timer1.
  QTimer* Timer() const { return timer_; }
  const LinkState& State() const { return transfer_.State(); }
  // A transfer runs, or the port is open for one: the port and its settings stay as they are.
  bool Busy() const;
  QString Folder() const;

  const Framing& PortFraming() const { return framing_; }
  void SetFraming(const Framing& framing) { framing_ = framing; }
  int KeepTransfers() const { return keepTransfers_; }
  void SetKeepTransfers(int keep) { keepTransfers_ = keep; }

  // Opens the port `portText` names (a port name or a device path; empty: the one named before),
  // with the framing.
  std::optional<PortOpenFailure> OpenPort(const QString& portText);
  // The other programs that have the open port's device open too.
  std::vector<PortHolder> OtherHolders() const;
  // The open port as the user named it.
  QString Device() const;
  void ClosePort();

  // A transfer over the open port, its capture begun and its first step applied.
  void StartReceive(Lang lang, const CellEncoder& encode);
  void StartSend(TDataKind kind);
  void Stop();
  void TimerFired();
  void ReadPort();
  // Logs `out`, hands its bytes and timer to the port, shows its rows, and tells the window.
  void Apply(const LinkOutput& out);
  // Whether the capture of the transfer missed something; said at its end.
  bool CaptureIncomplete() const { return recorder_.Incomplete(); }
  // A reception's capture fed to the transfer again, into `table`.
  ReplayResult Replay(Table& table, std::string_view captured, Lang lang, const CellEncoder& encode);
  // The window closes: the port closes and the capture ends, also in the middle of a transfer.
  void Close();

  // What the download dialog starts from, the ports aside.
  DownloadDlg::Choices DownloadChoices() const;
  // What the port said about the line during a download, and a capture that missed something.
  static std::vector<std::string> DownloadNotes(const DownloadSession& session, Lang lang);

 signals:
  // A step applied: what the window shows of it (panels, the end of the transfer).
  void Stepped(const quorvane::LinkOutput& out);
  // The capture folder can be read by other users.
  void FolderShared();
  // Bytes were waiting in the port when the transfer opened it: set aside, no part of it.
  void WaitingSetAside(qint64 bytes);

 private:
  void BeginCapture(TransferDirection direction, int queued);

  QSerialPort& port_;
  Table& table_;
  GridModel& model_;
  QString folder_;
  // FLinkMode, FTransferRow and FLinkBuffer live in the transfer.
  Transfer transfer_;
  SerialLink* link_;
  QTimer* timer_;
  TransferRecorder recorder_;
  Framing framing_;
  int keepTransfers_ = 0;
};

}  // namespace quorvane
