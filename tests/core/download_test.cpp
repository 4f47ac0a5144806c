#include "link/download.h"

#include <gtest/gtest.h>

#include <bit>
#include <optional>
#include <string>
#include <vector>

#include "link/capture.h"
#include "link/framing.h"
#include "link/history.h"
#include "link/instrument_presets.h"

namespace quorvane {
namespace {

struct Fed {
  std::string bytes;
  int lines = 0;
  std::uint64_t lineErrors = 0;
  std::uint64_t highBytes = 0;
  bool operator==(const Fed&) const = default;
};

// The stream fed in pieces of `piece` bytes (0: all at once), then ended by the silence. What the
// steps gave the capture to keep is, joined, exactly what the download holds: marks never among it.
Fed FeedInPieces(std::string_view stream, std::size_t piece, DownloadSettings settings,
                 std::vector<LineMark>* marks = nullptr) {
  Download download;
  download.Start(settings);
  if (piece == 0) piece = stream.size() + 1;
  std::string kept;
  const auto take = [&](const DownloadStep& step) {
    kept += step.kept;
    if (marks) marks->insert(marks->end(), step.marks.begin(), step.marks.end());
  };
  for (std::size_t at = 0; at < stream.size(); at += piece) take(download.Feed(stream.substr(at, piece)));
  take(download.TimerFired());
  EXPECT_EQ(kept, download.Bytes());
  return {download.Bytes(), download.Lines(), download.LineErrors(), download.HighBytes()};
}

// The terminal interface marks a character with a parity or framing error as 0xFF 0x00 c, a break
// as 0xFF 0x00 0x00 and a 0xFF received as 0xFF 0xFF (termios(3), PARMRK).
TEST(Download, PortMarksAreTakenOutAndCountedHoweverTheBytesArrive) {
  struct Case {
    std::string stream;
    Fed expected;
    bool marked = true;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"*110001+0000000000000P01 \r\n", {"*110001+0000000000000P01 \r\n", 1, 0, 0}},
      {"AB\xFF\x00"
       "CD\r\n"s,
       {"ABCD\r\n", 1, 1, 0}},
      {"AB\xFF\x00\x00"
       "CD\n"s,
       {"ABCD\n", 1, 1, 0}},
      {"\xFF\xFF\xFF\xFF\r"s, {"\xFF\xFF\r", 1, 0, 2}},
      {"x\xFF\x00\xE9y"s, {"x\xE9y", 0, 1, 1}},
      // A 0xFF that is no mark, and one cut off by the end, stay bytes.
      {"a\xFF"
       "b\xFF"s,
       {"a\xFF"
        "b\xFF",
        0, 0, 2}},
      // Without marking, the same bytes are all data.
      {"AB\xFF\x00"
       "CD\r\n"s,
       {"AB\xFF\x00"
        "CD\r\n"s,
        1, 0, 1},
       false},
      // CR LF, CR alone and LF alone each end one line.
      {"a\r\nb\rc\nd\r\n\r\n", {"a\r\nb\rc\nd\r\n\r\n", 5, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.stream));
    DownloadSettings settings;
    settings.markedErrors = c.marked;
    for (std::size_t piece : {0, 1, 2, 3}) EXPECT_EQ(FeedInPieces(c.stream, piece, settings), c.expected) << piece;
  }
}

// Where the port marked something is told by the position among the instrument's bytes, the marks
// taken out: a bad character at its own place, a break where it came between two characters.
TEST(Download, MarksAreNotedWhereTheyCame) {
  using namespace std::string_literals;
  struct Case {
    std::string stream;
    std::vector<LineMark> marks;
  };
  const Case cases[] = {
      {"AB\xFF\x00"
       "CD\r\n"s,
       {{2, false}}},
      {"\xFF\xFF\xFF\x00\x00"
       "x\xFF\x00y\r\n"s,
       {{1, true}, {2, false}}},
      {"\xFF\x00\x00\xFF\x00\x00"s, {{0, true}, {0, true}}},
      {"\xFF\xFF\xFF\xFF\r\n"s, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.stream));
    DownloadSettings settings;
    settings.markedErrors = true;
    for (std::size_t piece : {0, 1, 2}) {
      std::vector<LineMark> marks;
      FeedInPieces(c.stream, piece, settings, &marks);
      EXPECT_EQ(marks, c.marks) << piece;
    }
  }
  // In the capture's log they stand on lines of their own.
  EXPECT_EQ(LogMark({2, false}), "mark 2 error\n");
  EXPECT_EQ(LogMark({0, true}), "mark 0 break\n");
}

// The silence ends a download; when its last byte leaves a line open, the instrument may only have
// paused, and the end may be missing.
TEST(Download, AnEndInTheMiddleOfALineIsTold) {
  struct Case {
    std::string fed;
    DownloadStep (Download::*end)();
    bool midLine;
  };
  const Case cases[] = {
      {"*110001+00\r\n*1100", &Download::TimerFired, true},
      {"a\r\nb\r\n", &Download::TimerFired, false},
      {"a\rb\r", &Download::TimerFired, false},
      {"a\nb\n", &Download::TimerFired, false},
      {"a\r\n\x1A", &Download::TimerFired, false},
      {"a\r\n\x03", &Download::TimerFired, false},
      {"a\r\n\x04", &Download::TimerFired, false},
      {"a\r\nb", &Download::Stop, false},
      {"a\r\nb", &Download::PortFailed, false},
      {"", &Download::TimerFired, false},
      {"a\r\x8A", &Download::TimerFired, false},  // LF with its parity bit (7O1 read at 8N1)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.fed));
    Download download;
    download.Start({});
    download.Feed(c.fed);
    (download.*c.end)();
    EXPECT_EQ(download.EndedMidLine(), c.midLine);
  }
}

// 7-bit characters with their parity bit read as an eighth data bit: every byte's bit count comes
// out even (7E1) or odd (7O1). The lines are GSI words as in Leica's GSI description.
TEST(Framing, ParityBitsReadAsDataAreRecognised) {
  const auto withParity = [](std::string_view text, Parity parity) {
    std::string bytes(text);
    for (char& c : bytes) {
      const auto low = static_cast<unsigned char>(c);
      const bool odd = std::popcount(low) % 2 == 1;
      if (odd != (parity == Parity::Odd)) c = static_cast<char>(low | 0x80);
    }
    return bytes;
  };
  const std::string text = "*110001+0000000000000P01 81..00+0000000012345678 \r\n";
  struct Case {
    std::string bytes;
    std::optional<Parity> parity;
  };
  const Case cases[] = {
      {withParity(text, Parity::Even), Parity::Even},
      {withParity(text, Parity::Odd), Parity::Odd},
      {text, std::nullopt},                                        // plain 7-bit text: no top bit anywhere
      {"Caf\xC3\xA9 \xE6\xB5\x8B\xE9\x87\x8F\r\n", std::nullopt},  // UTF-8: bit counts of both kinds
      {withParity("AB\r\n", Parity::Even), std::nullopt},          // too few to tell
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(EighthBitParity(c.bytes), c.parity);
  }
  EXPECT_EQ(StripEighthBit(withParity(text, Parity::Even)), text);
  EXPECT_EQ(StripEighthBit(withParity(text, Parity::Odd)), text);
}

TEST(Download, WaitsForTheFirstByteThenEndsAtTheSilence) {
  DownloadSettings settings;
  settings.waitMs = 120000;
  settings.idleMs = 5000;
  Download download;
  const DownloadStep start = download.Start(settings);
  EXPECT_EQ(start.restartTimerMs, 120000);
  EXPECT_TRUE(download.Running());
  // Every chunk restarts the silence: a pause shorter than it ends nothing.
  for (const char* chunk : {"*11", "0001+", "\r\n"}) {
    const DownloadStep step = download.Feed(chunk);
    EXPECT_EQ(step.restartTimerMs, 5000);
    EXPECT_TRUE(step.progress);
    EXPECT_FALSE(step.ended);
  }
  EXPECT_FALSE(download.Feed("").restartTimerMs);
  const DownloadStep end = download.TimerFired();
  EXPECT_TRUE(end.ended);
  EXPECT_TRUE(end.stopTimer);
  EXPECT_EQ(download.Ending(), DownloadEnd::Idle);
  EXPECT_EQ(download.Bytes(), "*110001+\r\n");
  // Nothing is taken after the end, and it does not end twice.
  EXPECT_FALSE(download.Feed("late").progress);
  EXPECT_FALSE(download.Stop().ended);
  EXPECT_EQ(download.Bytes(), "*110001+\r\n");
}

TEST(Download, HowItEnds) {
  struct Case {
    std::string fed;
    DownloadStep (Download::*end)();
    DownloadEnd ending;
  };
  const Case cases[] = {
      {"", &Download::TimerFired, DownloadEnd::NothingArrived}, {"abc", &Download::TimerFired, DownloadEnd::Idle},
      {"abc", &Download::Stop, DownloadEnd::Stopped},           {"", &Download::Stop, DownloadEnd::Stopped},
      {"abc", &Download::PortFailed, DownloadEnd::DeviceLost},
  };
  for (const Case& c : cases) {
    Download download;
    download.Start({});
    download.Feed(c.fed);
    EXPECT_TRUE((download.*c.end)().ended);
    EXPECT_EQ(download.Ending(), c.ending);
    EXPECT_EQ(download.Bytes(), c.fed) << "what arrived stays, however it ended";
  }
  // Only breaks arrived: something came, though no byte of data.
  DownloadSettings marked;
  marked.markedErrors = true;
  Download breaks;
  breaks.Start(marked);
  breaks.Feed(std::string("\xFF\x00\x00", 3));
  breaks.TimerFired();
  EXPECT_EQ(breaks.Ending(), DownloadEnd::Idle);
  EXPECT_EQ(breaks.LineErrors(), 1u);
}

TEST(Download, BytesAboveAsciiPutSevenBitFramingInDoubt) {
  for (int dataBits : {7, 8}) {
    DownloadSettings settings;
    settings.framing.dataBits = dataBits;
    Download download;
    download.Start(settings);
    download.Feed("Caf\xE9\r\n");
    EXPECT_EQ(download.HighBytes(), 1u);
    EXPECT_EQ(download.FramingDoubtful(), dataBits == 7);
    EXPECT_EQ(download.Bytes(), "Caf\xE9\r\n");
  }
}

TEST(DownloadSettings, FramingFlowAndFamilies) {
  struct Case {
    const char* text;
    std::optional<Framing> framing;
  };
  const Case cases[] = {{"8N1", Framing{8, Parity::None, 1}},
                        {"7E2", Framing{7, Parity::Even, 2}},
                        {"7o1", Framing{7, Parity::Odd, 1}},
                        {"8E1", Framing{8, Parity::Even, 1}},
                        {"6N1", std::nullopt},
                        {"8X1", std::nullopt},
                        {"8N3", std::nullopt},
                        {"8N", std::nullopt},
                        {"8N1 ", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseFramingText(c.text), c.framing) << c.text;
  EXPECT_EQ(BitsPerCharacter({8, Parity::None, 1}), 10);
  EXPECT_EQ(BitsPerCharacter({7, Parity::Even, 2}), 11);
  for (FlowControl flow : {FlowControl::None, FlowControl::XonXoff, FlowControl::RtsCts})
    EXPECT_EQ(ParseFlowControl(FlowControlName(flow)), flow);
  EXPECT_EQ(ParseFlowControl("xon"), std::nullopt);

  // Every family has a name of its own and settings a port can take.
  ASSERT_EQ(InstrumentPresets().size(), 6u);
  for (const InstrumentPreset& preset : InstrumentPresets()) {
    EXPECT_EQ(FindPreset(preset.id), &preset);
    EXPECT_GE(preset.baudRate, 1200);
    EXPECT_LE(preset.baudRate, 115200);
    EXPECT_EQ(ParseFramingText(FramingText(preset.framing)), preset.framing);
  }
  EXPECT_EQ(FindPreset("leica"), nullptr);
}

TEST(DownloadCapture, ListedAsADownloadWithFramingAndFlow) {
  CaptureStart start;
  start.time = {2024, 5, 1, 9, 8, 7, 6};
  start.direction = TransferDirection::Download;
  start.port = "/dev/ttyUSB0";
  start.baudRate = 2400;
  start.framing = {7, Parity::Even, 2};
  start.flow = FlowControl::XonXoff;
  EXPECT_EQ(CaptureStem(start.time, start.direction), "20240501-090807-006-download");
  EXPECT_EQ(CaptureStemOf("20240501-090807-006-download.raw"), "20240501-090807-006-download");
  EXPECT_EQ(CaptureStemOf("20240501-090807-006-download-2.log"), "20240501-090807-006-download-2");
  const std::string log = LogHeader(start) + LogReceived(100, 40) + LogCount(TransferDirection::Download, 2) +
                          LogLineErrors(3) + LogEnd(5200, CaptureEnding::Complete);
  const auto summary = SummarizeCaptureLog("s", log);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->direction, TransferDirection::Download);
  EXPECT_EQ(summary->flow, "xonxoff");
  EXPECT_EQ(summary->lineErrors, 3u);
  EXPECT_EQ(summary->bytesReceived, 40u);
  const HistoryRow en = HistoryRowOf(*summary, Lang::English);
  EXPECT_EQ(en.direction, "download");
  EXPECT_EQ(en.port, "/dev/ttyUSB0 2400 7E2 xonxoff");
  EXPECT_EQ(en.count, "2 lines");
  EXPECT_EQ(en.ending, "complete (3 parity or framing errors)");
  const HistoryRow zh = HistoryRowOf(*summary, Lang::Chinese);
  EXPECT_EQ(zh.direction, "下载");
  // A reception's log stays as it was: no flow line.
  CaptureStart receive = start;
  receive.direction = TransferDirection::Receive;
  EXPECT_EQ(LogHeader(receive).find("flow"), std::string::npos);
}

}  // namespace
}  // namespace quorvane
