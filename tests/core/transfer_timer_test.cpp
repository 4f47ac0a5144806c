#include <gtest/gtest.h>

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
  EXPECT_EQ(stop.panel0->Text(Lang::English), "Stop the operation!");
  EXPECT_EQ(stop.panel0->Text(Lang::Chinese), "停止操作！");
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

}  // namespace
}  // namespace quorvane
