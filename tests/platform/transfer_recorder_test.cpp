#include "platform/transfer_recorder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <random>

#include "file_size_limit.h"

namespace quorvane {
namespace {

std::string ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<cannot read>";
  return file.readAll().toStdString();
}

mode_t ModeOf(const QString& path) {
  struct stat info {};
  if (stat(QFile::encodeName(path).constData(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

CaptureStart Reception(int second = 7) {
  CaptureStart start;
  start.time = {2024, 5, 1, 9, 8, second, 6};
  start.port = "/dev/ttyUSB0";
  start.baudRate = 2400;
  start.framing = {7, Parity::Even, 2};
  return start;
}

// Every byte value, and enough of them to span many chunks.
std::string Export() {
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>((i * 37) & 0xFF);
  return bytes;
}

class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString Folder() const { return dir.filePath(QStringLiteral("data/quorvane/transfers")); }

  QTemporaryDir dir;
};

TEST_F(RecorderTest, TheCaptureHoldsTheBytesFedHoweverTheyCame) {
  const std::string bytes = Export();
  for (const char* how : {"bytes", "random"}) {
    SCOPED_TRACE(how);
    QDir(Folder()).removeRecursively();
    TransferRecorder recorder;
    recorder.Begin(Folder(), Reception(), kDefaultKeepTransfers);
    ASSERT_TRUE(recorder.Active());
    std::mt19937 random(11);
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t n =
          std::string_view(how) == "bytes" ? 1 : std::uniform_int_distribution<std::size_t>(1, 300)(random);
      recorder.Received(std::string_view(bytes).substr(at, n));
      at += n;
    }
    // On disk before the end: nothing waits in the program.
    EXPECT_EQ(ReadBytes(recorder.RawPath()), bytes);
    Transfer link;
    recorder.Step(link.TimerFired(), link);
    EXPECT_FALSE(recorder.Active());
    EXPECT_FALSE(recorder.Incomplete());

    const auto listed = ListTransfers(Folder());
    ASSERT_EQ(listed.size(), 1u);
    const TransferSummary& s = listed[0].summary;
    EXPECT_EQ(s.stem, "20240501-090807-006-receive");
    EXPECT_EQ(listed[0].rawPath, Folder() + QStringLiteral("/20240501-090807-006-receive.raw"));
    EXPECT_EQ(s.port, "/dev/ttyUSB0");
    EXPECT_EQ(s.framing, "7E2");
    EXPECT_EQ(s.bytesReceived, bytes.size());
    EXPECT_EQ(s.ending, CaptureEnding::Complete);
    EXPECT_FALSE(s.incomplete);
    EXPECT_EQ(ReadCapture(listed[0].rawPath), bytes);
  }
  // The user's field data: readable by the user only.
  EXPECT_EQ(ModeOf(Folder()), 0700u);
  for (const QString& name : QDir(Folder()).entryList(QDir::Files)) EXPECT_EQ(ModeOf(Folder() + u'/' + name), 0600u);
}

TEST_F(RecorderTest, TheLogFollowsTheTransfer) {
  TransferRecorder recorder;
  CaptureStart start = Reception();
  start.direction = TransferDirection::Send;
  recorder.Begin(Folder(), start, kDefaultKeepTransfers);
  Table table;
  table.SetRowCount(3);
  table.SetCell(1, 1, "P1");
  table.SetCell(1, 2, "P2");
  Transfer link;
  recorder.Step(link.StartSend(table, dkCode), link);
  for (int request = 0; request < 2; ++request) {
    recorder.Received("OK\r");
    const LinkOutput out = link.Feed(table, "OK\r");
    recorder.Step(out, link);
  }
  recorder.Step(link.PortFailed(TextId::LinkWriteFailed), link);

  const std::string log = ReadBytes(Folder() + QStringLiteral("/20240501-090807-006-send.log"));
  EXPECT_NE(log.find("tx "), std::string::npos) << log;
  EXPECT_NE(log.find(" 4 P2\\r\\n\n"), std::string::npos) << log;
  const auto listed = ListTransfers(Folder());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].summary.direction, TransferDirection::Send);
  EXPECT_EQ(listed[0].summary.count, 2);
  EXPECT_EQ(listed[0].summary.bytesReceived, 6u);
  EXPECT_EQ(listed[0].summary.bytesSent, 8u);
  EXPECT_EQ(listed[0].summary.ending, CaptureEnding::WriteFailed);
  EXPECT_EQ(ReadBytes(listed[0].rawPath), "OK\rOK\r");
}

TEST_F(RecorderTest, OnlyTheOldestTransfersGoAndNothingElse) {
  ASSERT_TRUE(QDir().mkpath(Folder()));
  const QStringList old = {QStringLiteral("20230101-000000-000-receive"), QStringLiteral("20230102-000000-000-send"),
                           QStringLiteral("20230103-000000-000-receive")};
  for (const QString& stem : old) {
    for (const char* suffix : {".raw", ".log"}) {
      QFile file(Folder() + u'/' + stem + QLatin1String(suffix));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
  }
  QFile notes(Folder() + QStringLiteral("/notes.txt"));
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.close();

  TransferRecorder recorder;
  recorder.Begin(Folder(), Reception(), 3);
  recorder.End(CaptureEnding::Stopped);
  EXPECT_EQ(
      QDir(Folder()).entryList(QDir::Files),
      (QStringList{QStringLiteral("20230102-000000-000-send.log"), QStringLiteral("20230102-000000-000-send.raw"),
                   QStringLiteral("20230103-000000-000-receive.log"), QStringLiteral("20230103-000000-000-receive.raw"),
                   QStringLiteral("20240501-090807-006-receive.log"), QStringLiteral("20240501-090807-006-receive.raw"),
                   QStringLiteral("notes.txt")}));

  // Two starts within one millisecond keep two captures.
  TransferRecorder again;
  again.Begin(Folder(), Reception(), 3);
  EXPECT_TRUE(again.RawPath().endsWith(QStringLiteral("-receive-2.raw"))) << again.RawPath().toStdString();
}

// With captures dated later than now in the folder, the new one would sort as the oldest.
TEST_F(RecorderTest, TheCaptureInProgressIsKeptWhateverTheOthersAreDated) {
  ASSERT_TRUE(QDir().mkpath(Folder()));
  for (const char* stem : {"20991231-000000-000-receive", "20990101-000000-000-send"}) {
    for (const char* suffix : {".raw", ".log"}) {
      QFile file(Folder() + u'/' + QLatin1String(stem) + QLatin1String(suffix));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
  }
  TransferRecorder recorder;
  recorder.Begin(Folder(), Reception(), 2);
  ASSERT_TRUE(recorder.Active());
  recorder.Received("EST     P,1,C\r\n");
  recorder.End(CaptureEnding::Complete);
  EXPECT_EQ(ReadBytes(recorder.RawPath()), "EST     P,1,C\r\n");
  EXPECT_EQ(QDir(Folder()).entryList(QDir::Files),
            (QStringList{
                QStringLiteral("20240501-090807-006-receive.log"), QStringLiteral("20240501-090807-006-receive.raw"),
                QStringLiteral("20991231-000000-000-receive.log"), QStringLiteral("20991231-000000-000-receive.raw")}));
  bool listed = false;
  for (const RecordedTransfer& t : ListTransfers(Folder())) listed |= t.summary.stem == "20240501-090807-006-receive";
  EXPECT_TRUE(listed);
}

// A folder made here is the user's alone; one that exists (shared on purpose, reached through a
// link, or read-only) keeps its mode, and one others can read is told.
TEST_F(RecorderTest, AnExistingFolderKeepsItsMode) {
  struct Case {
    const char* name;
    mode_t mode;  // 0: the folder does not exist yet
    bool throughLink;
    mode_t expected;
    bool shared;
  };
  const Case cases[] = {
      {"missing", 0, false, 0700, false},      {"group shared", 02775, false, 02775, true},
      {"read-only", 0500, false, 0500, false}, {"private", 0750, false, 0750, false},
      {"linked", 0755, true, 0755, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString target = dir.filePath(QString::fromLatin1(c.name).replace(u' ', u'-'));
    QString folder = target;
    if (c.mode != 0) {
      ASSERT_TRUE(QDir().mkpath(target));
      ASSERT_EQ(chmod(QFile::encodeName(target).constData(), c.mode), 0);
    }
    if (c.throughLink) {
      folder = target + QStringLiteral("-link");
      ASSERT_TRUE(QFile::link(target, folder));
    }
    TransferRecorder recorder;
    recorder.Begin(folder, Reception(), kDefaultKeepTransfers);
    recorder.End(CaptureEnding::Stopped);
    EXPECT_EQ(ModeOf(target), c.expected);
    EXPECT_EQ(recorder.FolderShared(), c.shared);
    chmod(QFile::encodeName(target).constData(), 0700);
  }
}

// What the user is told of a capture that could not be made: where, and why.
TEST_F(RecorderTest, ACaptureThatCannotBeMadeSaysWhereAndWhy) {
  QFile blocker(dir.filePath(QStringLiteral("data")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  TransferRecorder recorder;
  recorder.Begin(Folder(), Reception(), kDefaultKeepTransfers);
  EXPECT_TRUE(recorder.Incomplete());
  EXPECT_EQ(recorder.Where(), Folder());
  EXPECT_EQ(recorder.Problem(), QStringLiteral("Not a directory"));

  const QString raw = dir.filePath(QStringLiteral("job.raw"));
  recorder.BeginAt(raw, Reception(), true);
  {
    ScopedFileSizeLimit limit(10);
    ASSERT_TRUE(limit.Active());
    recorder.Received(std::string(100, 'x'));
  }
  recorder.End(CaptureEnding::Complete);
  EXPECT_EQ(recorder.Where(), raw);
  EXPECT_EQ(recorder.Problem(), QStringLiteral("File too large"));
}

// An overlong line leaves its trace in the log, not only in a status panel.
TEST_F(RecorderTest, DroppedLinesAreLogged) {
  TransferRecorder recorder;
  recorder.Begin(Folder(), Reception(), kDefaultKeepTransfers);
  Table table;
  Transfer link;
  recorder.Step(link.StartReceive(table, Lang::English), link);
  for (const std::string& bytes : {std::string(5000, 'x') + "\r\n", std::string("EST     P,1,C\r\n")}) {
    recorder.Received(bytes);
    recorder.Step(link.Feed(table, bytes), link);
  }
  recorder.Step(link.TimerFired(), link);
  const std::string log = ReadBytes(Folder() + QStringLiteral("/20240501-090807-006-receive.log"));
  EXPECT_NE(log.find("\ndropped 1\n"), std::string::npos) << log;
}

TEST_F(RecorderTest, ADiskThatFillsUpLeavesTheCaptureMarkedIncomplete) {
  TransferRecorder recorder;
  recorder.Begin(Folder(), Reception(), kDefaultKeepTransfers);
  const std::string chunk(150, 'x');
  {
    // Each file may grow to 250 bytes: the second chunk no longer fits the raw file, the log's lines still do.
    ScopedFileSizeLimit limit(250);
    ASSERT_TRUE(limit.Active());
    for (int i = 0; i < 4; ++i) recorder.Received(chunk);
  }
  EXPECT_TRUE(recorder.Active()) << "the transfer goes on";
  EXPECT_TRUE(recorder.Incomplete());
  recorder.Received("more");
  recorder.End(CaptureEnding::Complete);
  const std::string raw = ReadBytes(recorder.RawPath());
  EXPECT_LT(raw.size(), 300u);
  EXPECT_EQ(raw.find("more"), std::string::npos) << "no bytes after a gap";
  const auto listed = ListTransfers(Folder());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(listed[0].summary.incomplete);
  EXPECT_EQ(listed[0].summary.bytesReceived, 604u);
}

TEST_F(RecorderTest, AFolderThatCannotBeMadeStopsNothing) {
  QFile blocker(dir.filePath(QStringLiteral("data")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should go
  blocker.close();
  TransferRecorder recorder;
  recorder.Begin(Folder(), Reception(), kDefaultKeepTransfers);
  EXPECT_FALSE(recorder.Active());
  EXPECT_TRUE(recorder.Incomplete());
  recorder.Received("EST     P,1,C\r\n");
  Transfer link;
  recorder.Step(link.TimerFired(), link);
  EXPECT_TRUE(ListTransfers(Folder()).empty());
}

TEST_F(RecorderTest, ANamedCaptureReplacesAFileOnlyWhenTold) {
  const QString path = dir.filePath(QStringLiteral("job.raw"));
  QFile existing(path);
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("old");
  existing.close();
  TransferRecorder recorder;
  EXPECT_TRUE(recorder.BeginAt(path, Reception(), false));
  EXPECT_FALSE(recorder.Active());
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("job.raw.log"))));

  ASSERT_EQ(recorder.BeginAt(path, Reception(), true), std::nullopt);
  recorder.Received("new");
  recorder.End(CaptureEnding::Stopped);
  EXPECT_EQ(ReadBytes(path), "new");
  EXPECT_EQ(ModeOf(path), 0600u);
  EXPECT_NE(ReadBytes(dir.filePath(QStringLiteral("job.raw.log"))).find("end "), std::string::npos);
}

}  // namespace
}  // namespace quorvane
