#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/send_records.h"
#include "link/transfer.h"

namespace quorvane {
namespace {

using Row = std::vector<std::string>;  // columns 1..ColCount-1

Table TableOf(TDataKind kind, const std::vector<Row>& rows) {
  Table t;
  t.SetColCount(ColCountOf(kind));
  t.SetRowCount(static_cast<int>(rows.size()) + 1);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int row = static_cast<int>(r) + 1;
    t.SetCell(0, row, std::to_string(row));
    for (std::size_t c = 0; c < rows[r].size(); ++c) t.SetCell(static_cast<int>(c) + 1, row, rows[r][c]);
  }
  return t;
}

// Plays the instrument: sends requests, collects what the PC writes.
struct Upload {
  Table table;
  Transfer link;
  std::vector<std::string> writes;
  std::vector<std::string> counters;
  std::optional<StatusText> panel0;

  Upload(TDataKind kind, const std::vector<Row>& rows) : table(TableOf(kind, rows)) {
    EXPECT_FALSE(CheckUpload(table, kind));
    const LinkOutput start = link.StartSend(table, kind);
    EXPECT_EQ(start.write, "");  // the instrument speaks first
    EXPECT_EQ(start.restartTimerMs, 20000);
    EXPECT_EQ(start.panel0->Text(Lang::English), "Start transferring files!");
    EXPECT_EQ(start.panel0->Text(Lang::Chinese), "开始传输文件！");
    counters.push_back(start.panel1->Text(Lang::English));
  }

  void Request(std::string_view chunk) {
    const LinkOutput out = link.Feed(table, chunk);
    if (!out.write.empty()) writes.push_back(out.write);
    if (out.panel1) counters.push_back(out.panel1->Text(Lang::English));
    if (out.panel0) panel0 = out.panel0;
  }
};

TEST(SendNextLine, ThreeCoordinateRowsThenSuccess) {
  Upload u(dkCoordinate, {{"101", "1000.000", "2000.000", "50.000", "TREE"},
                          {"102", "1.5", "2.5", "3.5", "WALL"},
                          {"103", "-7", "8", "9", "C"}});
  u.Request("OK\r");
  u.Request("\r\n");
  u.Request("NEXT\r");
  EXPECT_EQ(u.writes, (std::vector<std::string>{"101 TREE 0 1000.000 2000.000 50.000 0\r\n",
                                                "102 WALL 0 1.5 2.5 3.5 0\r\n", "103 C 0 -7 8 9 0\r\n"}));
  EXPECT_EQ(u.counters, (std::vector<std::string>{"Tx: 0", "Tx: 1", "Tx: 2", "Tx: 3"}));
  EXPECT_FALSE(u.panel0);
  EXPECT_EQ(u.link.State().FLinkMode, kLinkSending);

  const LinkOutput last = u.link.Feed(u.table, "\r");
  EXPECT_EQ(last.write, "");
  EXPECT_EQ(last.panel0->Text(Lang::English), "Sent successfully!");
  EXPECT_EQ(last.panel0->Text(Lang::Chinese), "发送成功！");
  EXPECT_EQ(last.restartTimerMs, 2000);
  EXPECT_FALSE(last.closePort);  // the timer closes it two seconds later
  EXPECT_EQ(u.link.State().FLinkMode, kLinkIdle);
  EXPECT_TRUE(u.link.State().sentAll);
}

TEST(SendNextLine, OneRecordPerChunkWithACr) {
  Upload u(dkCode, {{"A"}, {"B"}, {"C"}});
  u.Request("\r\r");       // two requests in one chunk fetch one record
  u.Request("no cr yet");  // not a request, and dropped
  EXPECT_EQ(u.link.State().FLinkBuffer, "");
  u.Request("\n\r");
  EXPECT_EQ(u.writes, (std::vector<std::string>{"A\r\n", "B\r\n"}));
  EXPECT_EQ(u.counters, (std::vector<std::string>{"Tx: 0", "Tx: 1", "Tx: 2"}));
  const LinkOutput out = u.link.Feed(u.table, "x");
  EXPECT_FALSE(out.restartTimerMs);
}

TEST(SendNextLine, CodeRowsWithGapsSendOnlyCodes) {
  Upload u(dkCode, {{"TREE"}, {""}, {" WALL "}, {""}, {"HOUSE"}});
  for (int i = 0; i < 4; ++i) u.Request("\r");
  EXPECT_EQ(u.writes, (std::vector<std::string>{"TREE\r\n", "WALL\r\n", "HOUSE\r\n"}));
  EXPECT_EQ(u.counters.back(), "Tx: 3");
  ASSERT_TRUE(u.panel0);
  EXPECT_EQ(u.panel0->id, TextId::LinkSentOk);
  EXPECT_EQ(u.table.Cell(1, 3), " WALL ");  // code cells are not rewritten
}

TEST(SendNextLine, CountInChineseSaysReceive) {
  Upload u(dkCode, {{"A"}});
  const LinkOutput out = u.link.Feed(u.table, "\r");
  EXPECT_EQ(out.panel1->Text(Lang::Chinese), "接收: 1");
}

TEST(BuildSendQueue, CoordinateCellsAreCleanedInTheTable) {
  Upload u(dkCoordinate, {{"P9", "", " ", "\t", ""}, {"", " 1.0 ", "2", "3", " X1 "}, {"Q", "1,5", "2", "3", "A,B"}});
  for (int i = 0; i < 3; ++i) u.Request("\r");
  EXPECT_EQ(u.writes, (std::vector<std::string>{
                          "P9 X 0 0 0 0 0\r\n",
                          " X1 0 1.0 2 3 0\r\n",  // an empty name leaves the record starting with a blank
                          "Q 3 0 1 5 2 0\r\n",    // a comma in a cell moves the later fields on
                      }));
  EXPECT_EQ(
      (std::vector<std::string_view>{u.table.Cell(2, 1), u.table.Cell(3, 1), u.table.Cell(4, 1), u.table.Cell(5, 1)}),
      (std::vector<std::string_view>{"0", "0", "0", "X"}));
  EXPECT_EQ(u.table.Cell(2, 2), "1.0");
  EXPECT_EQ(u.table.Cell(5, 2), "X1");
  EXPECT_EQ(u.table.Cell(1, 2), "");  // the name is neither cleaned nor tested
}

TEST(CheckUpload, RefusesEmptyTablesAndMeasurements) {
  EXPECT_EQ(CheckUpload(TableOf(dkCoordinate, {{"", "1", "2", "3", "C"}, {"P2", "1", "2", "3", "C"}}), dkCoordinate),
            TextId::LinkEmptyUpload);
  EXPECT_EQ(CheckUpload(TableOf(dkMeasure, {{"STA", "P", "1", "C"}}), dkMeasure), TextId::LinkUploadKinds);
  EXPECT_EQ(Text(TextId::LinkEmptyUpload, Lang::English), "Can not upload an empty file to the instrument!");
  EXPECT_EQ(Text(TextId::LinkUploadKinds, Lang::Chinese), "只有坐标文件和代码文件能被上传到仪器！");
}

TEST(FormatRecords, FieldsAndEnds) {
  EXPECT_EQ(FormatCoordinateLine("101,1000.000,2000.000,50.000,TREE"), "101 TREE 0 1000.000 2000.000 50.000 0\r\n");
  EXPECT_EQ(FormatCoordinateLine("  P,1,2,3,C,extra,more \r"), "P C 0 1 2 3 0\r\n");
  EXPECT_EQ(FormatCoordinateLine("P,1"), "P  0 1   0\r\n");
  EXPECT_EQ(FormatCodeLine("\tTREE "), "TREE\r\n");
}

}  // namespace
}  // namespace quorvane
