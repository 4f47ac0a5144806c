#include "files/gts7_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/text_lines.h"

namespace quorvane {
namespace {

using Row = std::vector<std::string>;  // columns 1..5

Table MakeTable(const std::vector<Row>& rows) {
  Table table;
  table.SetColCount(6);
  table.SetRowCount(static_cast<int>(rows.size()) + 1);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    table.SetCell(0, static_cast<int>(r) + 1, std::to_string(r + 1));
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      table.SetCell(static_cast<int>(c) + 1, static_cast<int>(r) + 1, rows[r][c]);
    }
  }
  return table;
}

const std::vector<Row> kSite4 = {
    {"STA", "P1", "1.5000", "NONAME"}, {"NEZ", "1000.0000", "2000.0000", "50.0000"},
    {"SD", "P3", "1.6000", ""},        {"HVD", "123.4530", "90.0000", "25.1230"},
    {"SC", "P5", "1.6000", "WALL"},    {"NEZ", "1200.0000", "2100.0000", "51.0000"},
};

TEST(Gts7Lines, WorkedExampleByteForByte) {
  const auto lines =
      Gts7Lines(MakeTable(kSite4), smAngle | smDistance | smCoordinate, JobNameOf("C:\\jobs\\site4.gt7"));
  EXPECT_EQ(JoinCrLf(lines),
            "JOB     site4,\r\n"
            "INST    TotalStation\r\n"
            "UNITS   M,D\r\n"
            "STN     P1,1.5000,NONAME\r\n"
            "XYZ     2000.0000,1000.0000,50.0000\r\n"
            "SS      P3,1.6000,\r\n"
            "SD      123.4530,90.0000,25.1230\r\n"
            "SS      P5,1.6000,WALL\r\n"
            "XYZ     2100.0000,1200.0000,51.0000\r\n");
}

}  // namespace
}  // namespace quorvane
