#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "link/transfer.h"

namespace quorvane {
namespace {

using Row = std::vector<std::string>;  // columns 0..5

Row RowOf(const Table& t, int r) {
  Row cells;
  for (int c = 0; c < t.ColCount(); ++c) cells.emplace_back(t.Cell(c, r));
  return cells;
}

std::vector<Row> DataRows(const Table& t) {
  std::vector<Row> rows;
  for (int r = 1; r < t.RowCount(); ++r) rows.push_back(RowOf(t, r));
  return rows;
}

// What the instrument sends, with the cases a reception meets: a fourth field,
// an unknown tag, angles, E before N, an empty line, an angle that is no
// whole number, a short line.
const std::string kStream =
    "EST     PT1,1.500,ABC\r\n"
    "ENZ     1000.000,2000.000,50.000\r\n"
    "DI      P2,1.600,CODE,EXTRA\r\n"
    "HVD     324000,0,123.456\r\n"
    "\r\n"
    "XYZ     a,b,c\r\n"
    "HV      324000,12.5\r\n"
    "RE      B1,1.2\r\n"
    "ENZ     7.0";  // not complete: waits for its CR LF

const std::vector<Row> kRows = {
    {"1", "STA     ", "PT1", "1.500", "ABC", ""}, {"2", "NEZ     ", "2000.000", "1000.000", "50.000", ""},
    {"3", "SD      ", "P2", "1.600", "CODE", ""}, {"4", "HVD     ", "90.0000", "0.0000", "123.456", ""},
    {"5", "XYZ     ", "a", "b", "c", ""},         {"6", "HV      ", "90.0000", "12.5", "", ""},
    {"7", "SS      ", "B1", "1.2", "", ""},
};

struct Reception {
  Table table;
  Transfer link;
  int restarts = 0;
  std::optional<StatusText> rx;

  Reception() { link.StartReceive(table, Lang::English); }

  void Feed(std::string_view bytes) {
    const LinkOutput out = link.Feed(table, bytes);
    EXPECT_TRUE(out.write.empty());
    if (out.restartTimerMs) {
      EXPECT_EQ(*out.restartTimerMs, 2000);
      ++restarts;
    }
    if (out.panel1) rx = out.panel1;
  }
};

std::vector<std::string> Chunks(const std::string& stream, const char* how) {
  std::vector<std::string> chunks;
  if (std::string_view(how) == "whole") {
    chunks.push_back(stream);
  } else if (std::string_view(how) == "bytes") {
    for (char c : stream) chunks.emplace_back(1, c);
  } else {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> size(1, 40);
    for (std::size_t at = 0; at < stream.size();) {
      const std::size_t n = size(random);
      chunks.push_back(stream.substr(at, n));
      at += n;
    }
  }
  return chunks;
}

TEST(ParseReceivedLines, SameRowsHoweverTheBytesArrive) {
  for (const char* how : {"whole", "bytes", "random"}) {
    SCOPED_TRACE(how);
    Reception r;
    for (const auto& chunk : Chunks(kStream, how)) r.Feed(chunk);
    EXPECT_EQ(DataRows(r.table), kRows);
    EXPECT_EQ(r.table.Cell(1, 0), "Logo");  // laid out for measurement data
    EXPECT_EQ(r.link.LinesReceived(), 7);
    ASSERT_TRUE(r.rx);
    EXPECT_EQ(r.rx->Text(Lang::English), "Rx: 4");
    EXPECT_EQ(r.rx->Text(Lang::Chinese), "接收: 4");
    EXPECT_EQ(r.link.State().FLinkBuffer, "ENZ     7.0");
    // Each chunk that completes a line restarts the countdown once.
    if (std::string_view(how) != "random") {
      EXPECT_EQ(r.restarts, std::string_view(how) == "whole" ? 1 : 7);
    }
  }
}

TEST(ParseReceivedLines, RxCountsRecordsBegunAfterFiveLines) {
  Reception r;
  r.Feed("EST     A,1,C\r\nENZ     1,2,3\r\nDI      B,1,C\r\nHVD     0,0,1\r\nDI      C,1,C\r\n");
  ASSERT_TRUE(r.rx);
  EXPECT_EQ(r.rx->Text(Lang::English), "Rx: 3");
}

TEST(ParseReceivedLines, LinesInOneChunkAndSplitOverChunks) {
  Reception r;
  r.Feed("EST     PT1,1.5");
  EXPECT_EQ(r.table.RowCount(), 2);
  EXPECT_EQ(r.table.Cell(1, 1), "");
  r.Feed("00,ABC\r");
  EXPECT_EQ(r.table.Cell(1, 1), "");  // CR alone does not end a line
  const LinkOutput out = r.link.Feed(r.table, "\nENZ     1,2,3\r\nDI      a,b\r\n");
  EXPECT_EQ(out.firstRow, 1);
  EXPECT_EQ(out.lastRow, 3);
  EXPECT_EQ(DataRows(r.table), (std::vector<Row>{{"1", "STA     ", "PT1", "1.500", "ABC", ""},
                                                 {"2", "NEZ     ", "2", "1", "3", ""},
                                                 {"3", "SD      ", "a", "b", "", ""}}));
}

TEST(ParseReceivedLines, OddLines) {
  struct Case {
    std::string line;
    Row row;
  };
  const Case cases[] = {
      {"  EST     P,1,C  \r\n", {"1", "STA     ", "P", "1", "C", ""}},  // blanks at the ends go first
      {"SD\r\n", {"1", "SD", "", "", "", ""}},                          // shorter than the tag field
      {"HV      324000,324000\r\n", {"1", "HV      ", "90.0000", "90.0000", "", ""}},
      {"HV      4455\r\n", {"1", "HV      ", "4455", "", "", ""}},  // a lone first field is not converted
      {"HVD     ,,\r\n", {"1", "HVD     ", "", "", "", ""}},        // empty angles keep their (empty) text
      {"est     P,1,C\r\n", {"1", "est     ", "P", "1", "C", ""}},  // tags are case-sensitive
      {"ENZ     1,2,3,4\r\n", {"1", "NEZ     ", "2", "1", "3", ""}},
      {"EST1234567P,1,C\r\n", {"1", "EST12345", "67P", "1", "C", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Reception r;
    r.Feed(c.line);
    EXPECT_EQ(DataRows(r.table), std::vector<Row>{c.row});
    EXPECT_EQ(r.restarts, 1);
  }
}

// Noise on the line, or a device that never sends CR LF: an unfinished line is dropped once it
// passes 4096 bytes, up to its CR LF, and panel 0 says so; the lines around it arrive, and the
// buffer never holds much more than one line, however the bytes arrive.
TEST(ParseReceivedLines, OverlongLinesAreDroppedAndSaidSo) {
  std::string garbage(1 << 20, '\0');
  std::mt19937 random(7);
  for (char& c : garbage) c = static_cast<char>(random() % 256 == '\r' ? 'x' : random() % 256);
  garbage.erase(std::remove(garbage.begin(), garbage.end(), '\r'), garbage.end());
  const std::string limitLine = "EST     " + std::string(4096 - 8, 'P');  // just fits
  const std::string stream = "EST     P1,1,C\r\n" + garbage + "\r\nENZ     1,2,3\r\n" + std::string(4097, 'Q') +
                             "\r\n" + limitLine + "\r\nDI      B,1,C\r\n";
  for (const char* how : {"whole", "bytes", "random"}) {
    SCOPED_TRACE(how);
    Reception r;
    std::optional<StatusText> panel0;
    std::size_t biggest = 0;
    for (const auto& chunk : Chunks(stream, how)) {
      const LinkOutput out = r.link.Feed(r.table, chunk);
      if (out.panel0) panel0 = out.panel0;
      biggest = std::max(biggest, r.link.State().FLinkBuffer.size());
    }
    ASSERT_EQ(r.table.RowCount(), 5);
    EXPECT_EQ(RowOf(r.table, 1), (Row{"1", "STA     ", "P1", "1", "C", ""}));
    EXPECT_EQ(RowOf(r.table, 2), (Row{"2", "NEZ     ", "2", "1", "3", ""}));
    EXPECT_EQ(r.table.Cell(2, 3), std::string(4096 - 8, 'P'));
    EXPECT_EQ(RowOf(r.table, 4), (Row{"4", "SD      ", "B", "1", "C", ""}));
    ASSERT_TRUE(panel0);
    EXPECT_EQ(panel0->Text(Lang::English), "A received line longer than 4096 bytes was dropped!");
    EXPECT_EQ(panel0->Text(Lang::Chinese), "接收的一行超过 4096 字节，已丢弃！");
    EXPECT_LE(biggest, std::string_view(how) == "whole" ? stream.size() : 4096 + 41);
    EXPECT_EQ(r.link.State().FLinkBuffer, "");
  }
}

TEST(ParseReceivedLines, DroppingEndsWithTheLineAndWithANewReception) {
  Reception r;
  r.Feed(std::string(5000, 'x') + "\r");
  EXPECT_EQ(r.link.State().FLinkBuffer, "\r") << "the CR may be half of the line's end";
  r.Feed("\nDI      B,1,C\r\n");
  EXPECT_EQ(RowOf(r.table, 1), (Row{"1", "SD      ", "B", "1", "C", ""}));

  r.Feed(std::string(5000, 'y'));
  r.link.StartReceive(r.table, Lang::English);
  r.Feed("tail of nothing\r\nRE      B,2,X\r\n");
  EXPECT_EQ(RowOf(r.table, 1), (Row{"1", "tail of ", "nothing", "", "", ""}));
  EXPECT_EQ(RowOf(r.table, 2), (Row{"2", "SS      ", "B", "2", "X", ""}));
}

TEST(ParseReceivedLines, BytesWhileIdleAreDropped) {
  Table table;
  Transfer link;
  const LinkOutput out = link.Feed(table, "EST     P,1,C\r\n");
  EXPECT_EQ(link.State().FLinkBuffer, "");
  EXPECT_EQ(table.Cell(1, 1), "");
  EXPECT_FALSE(out.restartTimerMs);
}

TEST(ParseReceivedLines, ReceiveAgainStartsAfresh) {
  Reception r;
  r.Feed("EST     P,1,C\r\nENZ     1,2,3\r\nDI      half");
  const LinkOutput again = r.link.StartReceive(r.table, Lang::Chinese);
  EXPECT_TRUE(again.tableReset);
  EXPECT_EQ(again.restartTimerMs, 20000);
  EXPECT_EQ(r.link.State().FLinkBuffer, "");
  EXPECT_EQ(r.table.Cell(1, 0), "标识");
  EXPECT_EQ(r.table.Cell(1, 1), "");
  r.Feed("RE      B,2,X\r\n");
  EXPECT_EQ(RowOf(r.table, 1), (Row{"1", "SS      ", "B", "2", "X", ""}));
}

}  // namespace
}  // namespace quorvane
