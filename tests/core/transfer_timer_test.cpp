#include <gtest/gtest.h>

#include <string>

#include "link/capture.h"
#include "link/transfer.h"

namespace quorvane {
namespace {

// The timer is driven by the test: an expiry is a call, never a wait.

TEST(TransferTimer, ReceptionThatNeverStartsEndsWhenTheTimerFires) {
  Table table;
  Transfer link;
  const LinkOutput start = link.StartReceive(table, Lang::English);
  EXPECT_EQ(start.restartTimerMs, 20000);
  EXPECT_EQ(start.panel0->Text(Lang::English), "Sending，If you want to stop, press the stop button");
  EXPECT_EQ(start.panel0->Text(Lang::Chinese), "发送中，如果你想停止, 请按停止按钮!");
  EXPECT_EQ(start.panel1->Text(Lang::English), "Rx: 0");
  EXPECT_EQ(start.panel1->Text(Lang::Chinese), "接收: 0");
  EXPECT_EQ(link.State().FLinkMode, kLinkReceiving);

  const LinkOutput fired = link.TimerFired();
  EXPECT_EQ(fired.panel0->Text(Lang::English), "Operation is complete!");
  EXPECT_EQ(fired.panel0->Text(Lang::Chinese), "操作完成！");
  EXPECT_TRUE(fired.stopTimer);
  EXPECT_TRUE(fired.closePort);
  EXPECT_TRUE(fired.ended);
  EXPECT_FALSE(fired.panel1);  // the last count stays
  EXPECT_EQ(link.State().FLinkMode, kLinkIdle);
  EXPECT_EQ(link.LinesReceived(), 0);
  EXPECT_EQ(table.RowCount(), 2);
}

TEST(TransferTimer, StopKeepsRowsAndTimerAndDropsTheUnfinishedLine) {
  Table table;
  Transfer link;
  link.StartReceive(table, Lang::English);
  link.Feed(table, "EST     P,1,C\r\nENZ     1,2");
  const LinkOutput stop = link.Stop();
  EXPECT_EQ(stop.panel0->Text(Lang::English),
            "Stop the operation! (the last line (11 bytes without CR LF) was dropped)");
  EXPECT_EQ(stop.panel0->Text(Lang::Chinese), "停止操作！（最后一行（11 字节，没有 CR LF）已丢弃）");
  EXPECT_EQ(link.LastLineBytes(), 11u);
  EXPECT_TRUE(stop.closePort);
  EXPECT_FALSE(stop.stopTimer);
  EXPECT_FALSE(stop.restartTimerMs);
  EXPECT_EQ(link.State().FLinkBuffer, "");
  link.Feed(table, ",3\r\n");  // after the stop: dropped
  EXPECT_EQ(table.RowCount(), 2);
  EXPECT_EQ(table.Cell(1, 1), "STA     ");
  // The countdown still runs out later and says so.
  EXPECT_EQ(link.TimerFired().panel0->id, TextId::LinkComplete);
}

TEST(TransferTimer, UploadAfterSuccessEndsByTheTimer) {
  Table table;
  table.SetColCount(2);
  table.SetCell(1, 1, "C1");
  Transfer link;
  link.StartSend(table, dkCode);
  EXPECT_EQ(link.Feed(table, "\r").restartTimerMs, 2000);
  EXPECT_EQ(link.Feed(table, "\r").panel0->id, TextId::LinkSentOk);
  EXPECT_EQ(link.Feed(table, "\r").write, "");  // idle now: dropped
  const LinkOutput fired = link.TimerFired();
  EXPECT_EQ(fired.panel0->id, TextId::LinkComplete);
  EXPECT_TRUE(link.State().sentAll);
}

TEST(TransferTimer, PortFailureEndsTheTransferAndKeepsItsMessage) {
  Table table;
  Transfer link;
  link.StartReceive(table, Lang::English);
  link.Feed(table, "EST     P,1,C\r\nENZ     1,");
  const LinkOutput failed = link.PortFailed(TextId::LinkDeviceLost);
  EXPECT_EQ(failed.panel0->id, TextId::LinkDeviceLost);
  EXPECT_TRUE(failed.closePort);
  EXPECT_TRUE(failed.stopTimer);  // "Operation is complete!" would hide what happened
  EXPECT_TRUE(failed.ended);
  EXPECT_EQ(link.State().FLinkMode, kLinkIdle);
  EXPECT_EQ(table.Cell(2, 1), "P");
  EXPECT_EQ(link.LinesReceived(), 1);
}

// A vanished port after the upload: complete only once the instrument asked again after the
// last record, which it does when it has them all; earlier it is the fault it seems.
TEST(TransferTimer, APortLostAfterAFinishedUploadLeavesItComplete) {
  struct Case {
    int requests;  // two records queued
    TextId panel0;
    CaptureEnding ending;
  };
  const Case cases[] = {
      {1, TextId::LinkDeviceLost, CaptureEnding::DeviceLost},
      {2, TextId::LinkDeviceLost, CaptureEnding::DeviceLost},  // the last record is not acknowledged yet
      {3, TextId::LinkComplete, CaptureEnding::Complete},      // "Sent successfully!" was shown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requests);
    Table table;
    table.SetColCount(2);
    table.SetRowCount(3);
    table.SetCell(1, 1, "C1");
    table.SetCell(1, 2, "C2");
    Transfer link;
    link.StartSend(table, dkCode);
    for (int i = 0; i < c.requests; ++i) link.Feed(table, "\r");
    const LinkOutput lost = link.PortFailed(TextId::LinkDeviceLost);
    EXPECT_EQ(lost.panel0->id, c.panel0);
    EXPECT_EQ(EndingOfStep(lost), c.ending);
    EXPECT_TRUE(lost.ended);
    EXPECT_TRUE(lost.stopTimer);
  }
  // A reception cannot know its end: a lost port is always said.
  Table table;
  Transfer link;
  link.StartReceive(table, Lang::English);
  link.Feed(table, "EST     P,1,C\r\n");
  EXPECT_EQ(link.PortFailed(TextId::LinkDeviceLost).panel0->id, TextId::LinkDeviceLost);
}

// What a reception lost is said at its end, however it ends; the message of the moment is long
// replaced by then.
TEST(TransferTimer, TheEndSaysWhatTheReceptionLost) {
  const std::string overlong(5000, 'x');
  struct Case {
    std::string stream;
    std::string english;
    std::string chinese;
  };
  const Case cases[] = {
      {"EST     P,1,C\r\n", "Operation is complete!", "操作完成！"},
      // A last line the silence cut off; blanks and a lone CR after the last line are none.
      {"EST     P,1,C\r\nENZ     1,2", "Operation is complete! (the last line (11 bytes without CR LF) was dropped)",
       "操作完成！（最后一行（11 字节，没有 CR LF）已丢弃）"},
      {"EST     P,1,C\r\n  \t\r", "Operation is complete!", "操作完成！"},
      {"EST     P,1,C\r\n" + overlong + "\r\nDI      B,1,C\r\n",
       "Operation is complete! (1 line longer than 4096 bytes was dropped)",
       "操作完成！（1 行超过 4096 字节，已丢弃）"},
      {overlong + "\r\nEST     P,1,C\r\n" + overlong + "\r\n",
       "Operation is complete! (2 lines longer than 4096 bytes were dropped)",
       "操作完成！（2 行超过 4096 字节，已丢弃）"},
      // Lines that end in CR only or LF only: bytes came, no line.
      {"EST     P,1,C\rDI      B,1,C\r",
       "Operation is complete! (28 bytes arrived, but no complete line (CR LF) among them; the capture of this "
       "transfer keeps them)",
       "操作完成！（收到 28 字节，但其中没有完整的行 (CR LF)；本次传输的记录保留了这些字节）"},
      {"EST     P,1,C\nDI      B,1,C\n",
       "Operation is complete! (28 bytes arrived, but no complete line (CR LF) among them; the capture of this "
       "transfer keeps them)",
       "操作完成！（收到 28 字节，但其中没有完整的行 (CR LF)；本次传输的记录保留了这些字节）"},
      {std::string(200000, 'y'),
       "Operation is complete! (200000 bytes arrived, but no complete line (CR LF) among them; the capture of this "
       "transfer keeps them) (1 line longer than 4096 bytes was dropped)",
       "操作完成！（收到 200000 字节，但其中没有完整的行 (CR LF)；本次传输的记录保留了这些字节）（1 行超过 4096 "
       "字节，已丢弃）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english);
    Table table;
    Transfer link;
    link.StartReceive(table, Lang::English);
    for (std::size_t at = 0; at < c.stream.size(); at += 1000) link.Feed(table, c.stream.substr(at, 1000));
    const LinkOutput fired = link.TimerFired();
    EXPECT_EQ(fired.panel0->Text(Lang::English), c.english);
    EXPECT_EQ(fired.panel0->Text(Lang::Chinese), c.chinese);
    EXPECT_EQ(EndingOfStep(fired), CaptureEnding::Complete);
  }
  // Stopped by hand, the same; a new transfer starts with nothing lost.
  Table table;
  Transfer link;
  link.StartReceive(table, Lang::English);
  link.Feed(table, std::string(5000, 'x') + "\r\n");
  EXPECT_EQ(link.Stop().panel0->Text(Lang::English),
            "Stop the operation! (5002 bytes arrived, but no complete line (CR LF) among them; the capture of this "
            "transfer keeps them) (1 line longer than 4096 bytes was dropped)");
  link.StartReceive(table, Lang::English);
  EXPECT_EQ(link.TimerFired().panel0->Text(Lang::English), "Operation is complete!");
  table.SetColCount(2);
  table.SetCell(1, 1, "C1");
  link.StartSend(table, dkCode);
  EXPECT_EQ(link.TimerFired().panel0->Text(Lang::English), "Operation is complete!") << "an upload has no lines";
}

}  // namespace
}  // namespace quorvane
