#include "link/instrument_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/transfer.h"
#include "table_rows.h"

namespace quorvane {
namespace {

using test_rows::DataRows;
using test_rows::MeasureTable;
using test_rows::Row;

TEST(InstrumentLines, ExportLinesAsTheInstrumentWritesThem) {
  const Table job = MeasureTable({{"STA", "PT1", "1.500", "ABC"},
                                  {"NEZ", "1000.000", "2000.000", "50.000"},
                                  {"SD", "P2", "1.600", ""},
                                  {"HVD", "90.0000", "123.4530", "12.345"},
                                  {"SA", "P3", "", "C"},
                                  {"HV", "0.0005", "bad", ""},
                                  {"SS", "BS", "1.2", "X"}});
  EXPECT_EQ(InstrumentLines(job), (std::vector<std::string>{
                                      "EST     PT1,1.500,ABC\r\n",
                                      "ENZ     2000.000,1000.000,50.000\r\n",
                                      "DI      P2,1.600\r\n",
                                      "HVD     324000,445530,12.345\r\n",
                                      "SA      P3,,C\r\n",
                                      "HV      5,bad\r\n",
                                      "RE      BS,1.2,X\r\n",
                                  }));
}

TEST(InstrumentLines, ReceivedBackGiveTheSameRows) {
  const Table job = MeasureTable({{"STA", "PT1", "1.500", "ABC"},
                                  {"NEZ", "1000.000", "2000.000", "50.000"},
                                  {"SD", "P2", "1.600", "C"},
                                  {"HVD", "359.5959", "0.0001", "12.345"},
                                  {"SS", "B", "1.2", "X"},
                                  {"NEZ", "1", "2", "3"}});
  Table received;
  Transfer link;
  link.StartReceive(received, Lang::English);
  for (const auto& line : InstrumentLines(job)) link.Feed(received, line);
  std::vector<Row> rows = DataRows(received);
  for (auto& row : rows) row[0] = std::string(TrimBlanks(row[0]));  // received tags are blank-filled
  EXPECT_EQ(rows, DataRows(job));
}

TEST(AngleTextSeconds, WholeSecondsOrNothing) {
  EXPECT_EQ(AngleTextSeconds("123.4530"), "445530");
  EXPECT_EQ(AngleTextSeconds("360.0000"), "1296000");
  EXPECT_EQ(AngleTextSeconds("-1.0203"), "-3723");
  EXPECT_EQ(AngleTextSeconds("90"), "324000");
  for (const char* bad : {"", "1.5", "x", "1.2345x", "+1.0000", "1.-100"}) EXPECT_FALSE(AngleTextSeconds(bad)) << bad;
}

TEST(UploadedRecords, LinesAndCoordinateFields) {
  std::string buffer = "101 TREE 0 1.0 2.0 3.0 0\r\nCODE\r\npart";
  EXPECT_EQ(TakeRecordLine(buffer), "101 TREE 0 1.0 2.0 3.0 0");
  EXPECT_EQ(ParseCoordinateRecord("101 TREE 0 1.0 2.0 3.0 0"), (CoordinateRecord{"101", "TREE", "1.0", "2.0", "3.0"}));
  EXPECT_EQ(ParseCoordinateRecord(" X 0 1 2 3 0"), (CoordinateRecord{"", "X", "1", "2", "3"}));
  EXPECT_EQ(TakeRecordLine(buffer), "CODE");
  EXPECT_FALSE(ParseCoordinateRecord("CODE"));
  EXPECT_FALSE(TakeRecordLine(buffer));
  EXPECT_EQ(buffer, "part");
}

}  // namespace
}  // namespace quorvane
