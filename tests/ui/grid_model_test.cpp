#include "ui/grid_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "model/table_ops.h"
#include "platform/code_page.h"

namespace quorvane {
namespace {

class GridModelTest : public ::testing::Test {
 protected:
  GridModelTest() : codePage(QStringLiteral("GBK")), model(table, codePage) {
    model.Rebuild([](Table& t) {
      LoadMeasureLines(t, dkMeasure, {"STA     ,\xB2\xE2\xB5\xE3,1.5,C", "NEZ     ,1,2,3"}, Lang::English);
    });
  }
  Table table;
  CodePage codePage;
  GridModel model;
};

TEST_F(GridModelTest, RowsArrivingAreInsertedWithoutAReset) {
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  table.SetRowCount(5);
  table.SetCell(1, 3, "HV");
  table.SetCell(1, 4, "SD");
  EXPECT_EQ(model.rowCount(), 2) << "the view learns of rows when they are shown";
  model.ShowRows(3, 4);
  EXPECT_EQ(model.rowCount(), 4);
  ASSERT_EQ(inserted.size(), 1);
  EXPECT_EQ(inserted[0][1].toInt(), 2);
  EXPECT_EQ(inserted[0][2].toInt(), 3);
  EXPECT_EQ(reset.size(), 0);
  EXPECT_EQ(model.data(model.index(3, 1), Qt::DisplayRole), QStringLiteral("SD"));
}

TEST_F(GridModelTest, ShowsRowZeroAsHeaderAndDecodesCells) {
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.columnCount(), 6);
  EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::DisplayRole), QStringLiteral("Ph/E/HD/VA"));
  EXPECT_EQ(model.data(model.index(0, 2), Qt::DisplayRole), QStringLiteral("测点"));
  EXPECT_EQ(model.data(model.index(1, 0), Qt::DisplayRole), QStringLiteral("2"));
}

TEST_F(GridModelTest, OnlyDataColumnsOfAnEditableTableCanBeEdited) {
  EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
  model.SetEditable(true);
  EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
  EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("9"), Qt::EditRole));
  EXPECT_EQ(table.Cell(0, 1), "1");
}

TEST_F(GridModelTest, TypedTextIsStoredInTheCodePageOrRefused) {
  model.SetEditable(true);
  QSignalSpy refused(&model, &GridModel::EncodeRefused);
  EXPECT_TRUE(model.setData(model.index(0, 2), QStringLiteral("点"), Qt::EditRole));
  EXPECT_EQ(table.Cell(2, 1), "\xB5\xE3");
  // Hangul has no GBK form: the cell keeps its bytes, nothing becomes "?".
  EXPECT_FALSE(model.setData(model.index(0, 2), QStringLiteral("한"), Qt::EditRole));
  EXPECT_EQ(table.Cell(2, 1), "\xB5\xE3");
  EXPECT_EQ(refused.count(), 1);
}

}  // namespace
}  // namespace quorvane
