#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <optional>
#include <string_view>
#include <vector>

#include "link/capture.h"
#include "link/history.h"
#include "link/transfer.h"

namespace quorvane {

// Where the window and the command-line tool keep their captures: "transfers" in the program's
// folder of the user's data location (XDG_DATA_HOME moves it, as tests do).
QString DefaultTransfersFolder();

CaptureTime CaptureTimeNow();

// Writes the capture of one transfer as it runs: the received bytes go to the .raw file before
// the parser sees them, each chunk handed to the system at once, so a killed program or a pulled
// cable leaves everything that came. A capture that cannot be written never stops the transfer:
// it is marked incomplete and the caller says so at the end.
class TransferRecorder {
 public:
  TransferRecorder() = default;
  TransferRecorder(const TransferRecorder&) = delete;
  TransferRecorder& operator=(const TransferRecorder&) = delete;
  ~TransferRecorder();

  // A capture in `folder`, named by the start; afterwards only the newest `keep` transfers stay
  // there. A missing folder is made readable by the user only; an existing one keeps its mode
  // (it may be shared on purpose), and FolderShared() tells when others can read it.
  void Begin(const QString& folder, const CaptureStart& start, int keep);
  // A capture into `rawPath`, its log into `rawPath` + ".log"; an existing file is replaced only when `replace`.
  // Gives the system's words when the files cannot be made.
  std::optional<QString> BeginAt(const QString& rawPath, const CaptureStart& start, bool replace);

  // Bytes from the port, before they are fed to the transfer.
  void Received(std::string_view bytes);
  // Where the port marked characters with an error, or breaks, among the bytes received so far.
  void Marked(const std::vector<LineMark>& marks);
  // Bytes that were waiting in the port before the transfer began: kept apart, in the log.
  void SetAside(std::string_view bytes);
  // A step of `transfer`, before its output is applied: sent bytes, the lines or records so far,
  // and the end when the step ended the transfer.
  void Step(const LinkOutput& out, const Transfer& transfer);
  // A download's counts, logged as they change: line ends so far and the line errors the port
  // reported.
  void Counted(int lines, std::uint64_t lineErrors);
  // Ends a running capture (a no-op otherwise).
  void End(CaptureEnding ending);

  bool Active() const { return active_; }
  // Something of the current or last capture could not be written.
  bool Incomplete() const { return incomplete_; }
  // Where the capture is or was to be (the folder when no file could be named), and the
  // system's words for what went wrong first.
  QString Where() const { return raw_.fileName().isEmpty() ? folder_ : raw_.fileName(); }
  QString Problem() const { return problem_; }
  QString RawPath() const { return raw_.fileName(); }
  bool FolderShared() const { return folderShared_; }

 private:
  // The files are open: the transfer's log begins.
  void Started(const CaptureStart& start);
  bool Open(const QString& rawPath, const QString& logPath, bool replace, QString& why);
  void WriteLog(std::string_view text);
  // Makes a missing folder for the user only; false with problem_ set when there is none.
  bool PrepareFolder(const QString& folder);
  void Failed(const QString& why);
  std::int64_t Elapsed() const { return clock_.isValid() ? clock_.elapsed() : 0; }

  QFile raw_;
  QFile log_;
  QElapsedTimer clock_;
  TransferDirection direction_ = TransferDirection::Receive;
  QString folder_;
  QString problem_;
  int lastCount_ = 0;
  std::size_t lastDropped_ = 0;
  std::uint64_t lastLineErrors_ = 0;
  std::uint64_t marksLogged_ = 0;
  bool folderShared_ = false;
  bool active_ = false;
  bool incomplete_ = false;
  bool rawBroken_ = false;
};

// A recorded transfer as the history shows it.
struct RecordedTransfer {
  TransferSummary summary;
  QString rawPath;
};

// The transfers kept in `folder`, newest first. A .raw file shorter than its log counted is
// marked incomplete.
std::vector<RecordedTransfer> ListTransfers(const QString& folder);

// The captured bytes of a transfer; nullopt when the file cannot be read.
std::optional<std::string> ReadCapture(const QString& rawPath);

}  // namespace quorvane
