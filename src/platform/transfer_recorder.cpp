#include "platform/transfer_recorder.h"

#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace quorvane {
namespace {

constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A log that big is no log of ours.
constexpr qint64 kMaxLogBytes = 64 * 1024 * 1024;

QString LocalName(std::string_view name) { return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())); }

bool WriteAll(QFile& file, std::string_view bytes) {
  if (!file.isOpen()) return false;
  const auto size = static_cast<qint64>(bytes.size());
  errno = 0;
  return bytes.empty() || file.write(bytes.data(), size) == size;
}

// Qt says "Unknown error" for a write the system refused (EFBIG at a file size limit); the
// system's own words are clearer.
QString WriteError(const QFile& file) {
  return errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString();
}

}  // namespace

QString DefaultTransfersFolder() {
  // Named here rather than by the application's name, so the window and the tool share it.
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/quorvane/transfers");
}

CaptureTime CaptureTimeNow() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate d = now.date();
  const QTime t = now.time();
  return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()};
}

TransferRecorder::~TransferRecorder() {
  raw_.close();
  log_.close();
}

bool TransferRecorder::Open(const QString& rawPath, const QString& logPath, bool replace, QString& why) {
  raw_.close();
  log_.close();
  // Unbuffered: every write reaches the system at once, nothing waits in this process.
  const QIODevice::OpenMode mode =
      QIODevice::WriteOnly | QIODevice::Unbuffered | (replace ? QIODevice::Truncate : QIODevice::NewOnly);
  raw_.setFileName(rawPath);
  log_.setFileName(logPath);
  if (!raw_.open(mode, kOwnerFile)) {
    why = raw_.errorString();
    return false;
  }
  if (!log_.open(mode, kOwnerFile)) {
    why = log_.errorString();
    raw_.close();
    raw_.remove();
    return false;
  }
  // A replaced file keeps its old permissions otherwise.
  raw_.setPermissions(kOwnerFile);
  log_.setPermissions(kOwnerFile);
  return true;
}

bool TransferRecorder::PrepareFolder(const QString& folder) {
  const QByteArray path = QFile::encodeName(folder);
  struct stat info {};
  if (stat(path.constData(), &info) == 0) {
    if (!S_ISDIR(info.st_mode)) {
      Failed(QString::fromLocal8Bit(std::strerror(ENOTDIR)));
      return false;
    }
    folderShared_ = (info.st_mode & S_IROTH) != 0;
    return true;
  }
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path.toStdString()).parent_path(), error);
  if (!error && mkdir(path.constData(), 0700) != 0) error.assign(errno, std::generic_category());
  if (error) {
    Failed(QString::fromLocal8Bit(std::strerror(error.value())));
    return false;
  }
  // Made here, so its mode is ours to set, whatever the umask left.
  chmod(path.constData(), 0700);
  return true;
}

void TransferRecorder::Failed(const QString& why) {
  incomplete_ = true;
  if (problem_.isEmpty()) problem_ = why;
}

void TransferRecorder::Begin(const QString& folder, const CaptureStart& start, int keep) {
  End(CaptureEnding::Restarted);
  incomplete_ = true;
  rawBroken_ = false;
  folderShared_ = false;
  problem_.clear();
  folder_ = folder;
  raw_.setFileName(QString());
  if (!PrepareFolder(folder)) return;
  QDir dir(folder);
  QString why;
  bool opened = false;
  std::string stem;
  for (int attempt = 1; attempt <= 9 && !opened; ++attempt) {
    stem = CaptureStem(start.time, start.direction, attempt);
    opened = Open(dir.filePath(LocalName(stem) + LocalName(kRawSuffix)),
                  dir.filePath(LocalName(stem) + LocalName(kLogSuffix)), false, why);
  }
  if (!opened) {
    Failed(why);
    return;
  }
  Started(start);

  std::vector<std::string> names;
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) names.push_back(name.toStdString());
  for (const std::string& name : TransfersToDelete(std::move(names), std::max(keep, 1), stem))
    dir.remove(LocalName(name));
}

void TransferRecorder::Started(const CaptureStart& start) {
  incomplete_ = false;
  active_ = true;
  direction_ = start.direction;
  lastCount_ = 0;
  lastDropped_ = 0;
  lastLineErrors_ = 0;
  marksLogged_ = 0;
  clock_.start();
  WriteLog(LogHeader(start));
}

std::optional<QString> TransferRecorder::BeginAt(const QString& rawPath, const CaptureStart& start, bool replace) {
  End(CaptureEnding::Restarted);
  rawBroken_ = false;
  folderShared_ = false;
  problem_.clear();
  folder_ = QFileInfo(rawPath).absolutePath();
  QString why;
  if (!Open(rawPath, rawPath + LocalName(kLogSuffix), replace, why)) {
    Failed(why);
    return why;
  }
  Started(start);
  return std::nullopt;
}

void TransferRecorder::Received(std::string_view bytes) {
  if (!active_ || bytes.empty()) return;
  // After a failed write the file has a gap; writing on would make a replay lie.
  if (!rawBroken_ && !WriteAll(raw_, bytes)) {
    rawBroken_ = true;
    Failed(WriteError(raw_));
    WriteLog(LogIncomplete());
  }
  WriteLog(LogReceived(Elapsed(), bytes.size()));
}

void TransferRecorder::Marked(const std::vector<LineMark>& marks) {
  if (!active_) return;
  // A line that garbles everything would make a log too big to list; the count goes on regardless.
  constexpr std::uint64_t kMaxMarksLogged = 100000;
  for (const LineMark& mark : marks) {
    if (marksLogged_ == kMaxMarksLogged) return;
    ++marksLogged_;
    WriteLog(LogMark(mark));
  }
}

void TransferRecorder::SetAside(std::string_view bytes) {
  if (active_ && !bytes.empty()) WriteLog(LogWaiting(bytes));
}

void TransferRecorder::Step(const LinkOutput& out, const Transfer& transfer) {
  if (!active_) return;
  if (!out.write.empty()) WriteLog(LogSent(Elapsed(), out.write));
  const int count = direction_ == TransferDirection::Send ? transfer.State().FTransferRow : transfer.LinesReceived();
  if (count != lastCount_) {
    lastCount_ = count;
    WriteLog(LogCount(direction_, count));
  }
  if (transfer.DroppedLines() != lastDropped_) {
    lastDropped_ = transfer.DroppedLines();
    WriteLog(LogDropped(lastDropped_));
  }
  if (out.ended) End(EndingOfStep(out));
}

void TransferRecorder::Counted(int lines, std::uint64_t lineErrors) {
  if (!active_) return;
  if (lines != lastCount_) {
    lastCount_ = lines;
    WriteLog(LogCount(direction_, lines));
  }
  if (lineErrors != lastLineErrors_) {
    lastLineErrors_ = lineErrors;
    WriteLog(LogLineErrors(lineErrors));
  }
}

void TransferRecorder::End(CaptureEnding ending) {
  if (!active_) return;
  WriteLog(LogEnd(Elapsed(), ending));
  raw_.close();
  log_.close();
  active_ = false;
}

void TransferRecorder::WriteLog(std::string_view text) {
  if (!WriteAll(log_, text)) Failed(WriteError(log_));
}

std::vector<RecordedTransfer> ListTransfers(const QString& folder) {
  std::vector<RecordedTransfer> transfers;
  const QDir dir(folder);
  const QString logSuffix = LocalName(kLogSuffix);
  for (const QString& name : dir.entryList({QStringLiteral("*") + logSuffix}, QDir::Files)) {
    const auto stem = CaptureStemOf(name.toStdString());
    if (!stem) continue;
    QFile log(dir.filePath(name));
    if (log.size() > kMaxLogBytes || !log.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = log.readAll();
    auto summary =
        SummarizeCaptureLog(*stem, std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    if (!summary) continue;
    RecordedTransfer entry{std::move(*summary), dir.filePath(LocalName(*stem) + LocalName(kRawSuffix))};
    const QFileInfo raw(entry.rawPath);
    if (!raw.exists() || static_cast<std::uint64_t>(raw.size()) < entry.summary.bytesReceived)
      entry.summary.incomplete = true;
    transfers.push_back(std::move(entry));
  }
  std::sort(transfers.begin(), transfers.end(),
            [](const RecordedTransfer& a, const RecordedTransfer& b) { return a.summary.stem > b.summary.stem; });
  return transfers;
}

std::optional<std::string> ReadCapture(const QString& rawPath) {
  QFile file(rawPath);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return bytes.toStdString();
}

}  // namespace quorvane
