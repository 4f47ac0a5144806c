#include "link/capture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "link/framing.h"
#include "link/history.h"
#include "link/replay.h"

namespace quorvane {
namespace {

std::vector<std::vector<std::string>> Cells(const Table& t) {
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < t.RowCount(); ++r) {
    rows.emplace_back();
    for (int c = 0; c < t.ColCount(); ++c) rows.back().emplace_back(t.Cell(c, r));
  }
  return rows;
}

TEST(CaptureNames, StemsSortByStartAndOnlyOurNamesCount) {
  const CaptureTime t{2024, 5, 1, 9, 8, 7, 6};
  EXPECT_EQ(CaptureStem(t, TransferDirection::Receive), "20240501-090807-006-receive");
  EXPECT_EQ(CaptureStem(t, TransferDirection::Send, 2), "20240501-090807-006-send-2");
  EXPECT_EQ(CaptureTimeText(t), "2024-05-01 09:08:07");
  EXPECT_LT(CaptureStem(t, TransferDirection::Send),
            CaptureStem({2024, 5, 1, 10, 0, 0, 0}, TransferDirection::Receive));

  struct Case {
    const char* name;
    std::optional<std::string> stem;
  };
  const Case cases[] = {
      {"20240501-090807-006-receive.raw", "20240501-090807-006-receive"},
      {"20240501-090807-006-send.log", "20240501-090807-006-send"},
      {"20240501-090807-006-send-12.raw", "20240501-090807-006-send-12"},
      {"20240501-090807-006-receive.txt", std::nullopt},
      {"20240501-090807-006-upload.raw", std::nullopt},
      {"20240501-090807-006-send-.raw", std::nullopt},
      {"20240501-090807-006-sendx.raw", std::nullopt},
      {"2024050-090807-006-send.raw", std::nullopt},
      {"notes.log", std::nullopt},
      {".raw", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CaptureStemOf(c.name), c.stem) << c.name;
}

TEST(CaptureNames, FramingWordsAndShortForm) {
  EXPECT_EQ(FramingText(Framing{}), "8N1");
  EXPECT_EQ(FramingText(Framing{7, Parity::Even, 2}), "7E2");
  EXPECT_EQ(FramingText(Framing{7, Parity::Odd, 1}), "7O1");
  EXPECT_EQ(ParseDataBits("7"), 7);
  EXPECT_EQ(ParseDataBits("9"), std::nullopt);
  EXPECT_EQ(ParseParity("even"), Parity::Even);
  EXPECT_EQ(ParseParity("Even"), std::nullopt);
  EXPECT_EQ(ParseStopBits("2"), 2);
  EXPECT_EQ(ParseStopBits("1.5"), std::nullopt);
  for (Parity p : {Parity::None, Parity::Even, Parity::Odd}) EXPECT_EQ(ParseParity(ParityName(p)), p);
}

TEST(CaptureLog, EveryByteValueSurvivesEscaping) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string escaped = EscapeBytes(all);
  EXPECT_EQ(escaped.find_first_of("\r\n"), std::string::npos) << "one log line per chunk";
  EXPECT_EQ(UnescapeBytes(escaped), all);
  EXPECT_EQ(EscapeBytes("P1 X 0 1\\2\r\n"), "P1 X 0 1\\\\2\\r\\n");
}

TEST(CaptureLog, AReceptionReadBack) {
  CaptureStart start;
  start.time = {2024, 5, 1, 9, 8, 7, 6};
  start.port = "/dev/ttyUSB0";
  start.baudRate = 2400;
  start.framing = {7, Parity::Even, 2};
  std::string log = LogHeader(start);
  log += LogReceived(120, 23) + LogCount(TransferDirection::Receive, 1);
  log += LogReceived(140, 7);
  log += LogReceived(160, 40) + LogCount(TransferDirection::Receive, 3);

  TransferSummary expected;
  expected.stem = "s";
  expected.start = "2024-05-01 09:08:07";
  expected.port = "/dev/ttyUSB0";
  expected.baudRate = 2400;
  expected.framing = "7E2";
  expected.bytesReceived = 70;
  expected.count = 3;
  // The program was killed before the end: every line read so far counts.
  EXPECT_EQ(SummarizeCaptureLog("s", log), expected);
  EXPECT_EQ(SummarizeCaptureLog("s", log + "rx 200 1"), expected) << "a line cut off while written";

  expected.ending = CaptureEnding::DeviceLost;
  EXPECT_EQ(SummarizeCaptureLog("s", log + LogEnd(900, CaptureEnding::DeviceLost)), expected);
  expected.incomplete = true;
  EXPECT_EQ(SummarizeCaptureLog(
                "s", log + LogIncomplete() + "rx garbage\nnew-key 1\n" + LogEnd(900, CaptureEnding::DeviceLost)),
            expected);

  EXPECT_EQ(SummarizeCaptureLog("s", "EST     P,1,C\r\n"), std::nullopt);
  EXPECT_EQ(SummarizeCaptureLog("s", ""), std::nullopt);
}

TEST(CaptureLog, AnUploadReadBack) {
  CaptureStart start;
  start.direction = TransferDirection::Send;
  start.port = "ttyS0";
  start.baudRate = 115200;
  start.queued = 3;
  const std::string log = LogHeader(start) + LogReceived(10, 3) + LogSent(11, "P1 X 0 1 2 3 0\r\n") +
                          LogCount(TransferDirection::Send, 1) + LogReceived(30, 3) + LogSent(31, "P2\r\n") +
                          LogCount(TransferDirection::Send, 2) + LogEnd(2100, CaptureEnding::Complete);
  const auto summary = SummarizeCaptureLog("s", log);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->direction, TransferDirection::Send);
  EXPECT_EQ(summary->bytesReceived, 6u);
  EXPECT_EQ(summary->bytesSent, 20u);
  EXPECT_EQ(summary->count, 2);
  EXPECT_EQ(summary->queued, 3);
  EXPECT_EQ(summary->framing, "8N1");
  EXPECT_EQ(summary->ending, CaptureEnding::Complete);
}

TEST(CaptureLog, HistoryRowsInBothLanguages) {
  TransferSummary s;
  s.start = "2024-05-01 09:08:07";
  s.direction = TransferDirection::Send;
  s.port = "ttyUSB0";
  s.baudRate = 9600;
  s.framing = "7E2";
  s.bytesReceived = 9;
  s.bytesSent = 120;
  s.count = 2;
  s.queued = 5;
  s.ending = CaptureEnding::DeviceLost;
  const HistoryRow en = HistoryRowOf(s, Lang::English);
  EXPECT_EQ(en.direction, "send");
  EXPECT_EQ(en.port, "ttyUSB0 9600 7E2");
  EXPECT_EQ(en.bytes, "120");
  EXPECT_EQ(en.count, "2 of 5 records");
  EXPECT_EQ(en.ending, "port gone");
  s.direction = TransferDirection::Receive;
  s.incomplete = true;
  s.ending = CaptureEnding::Unfinished;
  const HistoryRow zh = HistoryRowOf(s, Lang::Chinese);
  EXPECT_EQ(zh.direction, "接收");
  EXPECT_EQ(zh.bytes, "9");
  EXPECT_EQ(zh.count, "2 行");
  EXPECT_EQ(zh.ending, "中断，记录不完整");
}

TEST(CaptureLog, HowEachStepEndsATransfer) {
  Transfer link;
  EXPECT_EQ(EndingOfStep(link.TimerFired()), CaptureEnding::Complete);
  EXPECT_EQ(EndingOfStep(link.Stop()), CaptureEnding::Stopped);
  EXPECT_EQ(EndingOfStep(link.PortFailed(TextId::LinkDeviceLost)), CaptureEnding::DeviceLost);
  EXPECT_EQ(EndingOfStep(link.PortFailed(TextId::LinkWriteFailed)), CaptureEnding::WriteFailed);
}

TEST(Retention, OnlyTheOldestTransfersGo) {
  const std::vector<std::string> folder = {
      "20240503-080000-000-send.log",    "20240501-090000-000-receive.raw", "notes.txt",
      "20240501-090000-000-receive.log", "20240502-120000-500-receive.raw", "20240503-080000-000-send.raw",
      "20240502-120000-500-receive.log", "19990101-000000-000-receive.txt", "20240502-120000-500-receive-2.log",
  };
  EXPECT_EQ(TransfersToDelete(folder, 4), std::vector<std::string>{});
  EXPECT_EQ(TransfersToDelete(folder, 3),
            (std::vector<std::string>{"20240501-090000-000-receive.log", "20240501-090000-000-receive.raw"}));
  EXPECT_EQ(TransfersToDelete(folder, 1),
            (std::vector<std::string>{"20240501-090000-000-receive.log", "20240501-090000-000-receive.raw",
                                      "20240502-120000-500-receive-2.log", "20240502-120000-500-receive.log",
                                      "20240502-120000-500-receive.raw"}));
  EXPECT_EQ(TransfersToDelete(folder, 0).size(), 7u) << "foreign files stay whatever the limit";
}

// Captures dated later than now (a clock set back, files from another machine) must not make the
// capture being written look like the oldest.
TEST(Retention, TheCaptureInProgressIsNeverChosen) {
  const std::vector<std::string> folder = {
      "20240101-080000-000-receive.raw", "20240101-080000-000-receive.log", "20991231-235959-000-send.raw",
      "20991231-235959-000-send.log",    "20300101-000000-000-receive.raw", "20300101-000000-000-receive.log",
  };
  const std::string current = "20240101-080000-000-receive";
  EXPECT_EQ(TransfersToDelete(folder, 3, current), std::vector<std::string>{});
  EXPECT_EQ(TransfersToDelete(folder, 2, current),
            (std::vector<std::string>{"20300101-000000-000-receive.log", "20300101-000000-000-receive.raw"}));
  EXPECT_EQ(TransfersToDelete(folder, 1, current),
            (std::vector<std::string>{"20300101-000000-000-receive.log", "20300101-000000-000-receive.raw",
                                      "20991231-235959-000-send.log", "20991231-235959-000-send.raw"}));
}

// The silence ends every upload, so "complete" only when every record went out.
TEST(CaptureLog, AnUploadTheInstrumentStoppedAskingFor) {
  TransferSummary s;
  s.direction = TransferDirection::Send;
  s.ending = CaptureEnding::Complete;
  s.queued = 100;
  struct Case {
    int count;
    std::string english, chinese;
  };
  for (const Case& c : {Case{1, "stopped after 1 of 100", "在 1 / 100 后停止"},
                        Case{0, "stopped after 0 of 100", "在 0 / 100 后停止"}, Case{100, "complete", "完成"}}) {
    s.count = c.count;
    EXPECT_EQ(HistoryRowOf(s, Lang::English).ending, c.english);
    EXPECT_EQ(HistoryRowOf(s, Lang::Chinese).ending, c.chinese);
  }
  s.count = 1;
  s.ending = CaptureEnding::Stopped;
  EXPECT_EQ(HistoryRowOf(s, Lang::English).ending, "stopped");
}

// A job as the instrument exports it, with an empty line and an unfinished last line.
const std::string kExport =
    "EST     PT1,1.500,ABC\r\n"
    "ENZ     1000.000,2000.000,50.000\r\n"
    "DI      P2,1.600,CODE\r\n"
    "\r\n"
    "HVD     324000,163800,123.456\r\n"
    "HV      12x,0\r\n"
    "RE      B1,1.2,C\r\n"
    "ENZ     7.0,8";

TEST(Replay, GivesTheRowsAndCounterOfTheLiveReception) {
  // The live reception, fed in random chunks and ended by the silence.
  Table live;
  Transfer liveLink;
  std::optional<StatusText> counter;
  liveLink.StartReceive(live, Lang::English);
  std::mt19937 random(7);
  for (std::size_t at = 0; at < kExport.size();) {
    const std::size_t n = std::uniform_int_distribution<std::size_t>(1, 9)(random);
    if (auto out = liveLink.Feed(live, kExport.substr(at, n)); out.panel1) counter = out.panel1;
    at += n;
  }
  liveLink.TimerFired();

  Table replayed;
  replayed.SetRowCount(9);
  replayed.SetCell(2, 8, "left from before");
  Transfer link;
  const ReplayResult result = ReplayReception(link, replayed, kExport, Lang::English);
  EXPECT_EQ(Cells(replayed), Cells(live));
  EXPECT_EQ(result.lines, 6);
  ASSERT_TRUE(counter);
  EXPECT_EQ(result.counter, *counter);
  EXPECT_EQ(result.counter.Text(Lang::English), "Rx: 3");
  EXPECT_EQ(link.State().FLinkMode, kLinkIdle);
  EXPECT_EQ(link.State().FLinkBuffer, "");

  Table empty;
  const ReplayResult nothing = ReplayReception(link, empty, "", Lang::Chinese);
  EXPECT_EQ(nothing.lines, 0);
  EXPECT_EQ(nothing.counter.Text(Lang::Chinese), "接收: 0");
  EXPECT_EQ(empty.RowCount(), 2);
}

}  // namespace
}  // namespace quorvane
