#include <QAccessible>
#include <QHeaderView>
#include <string>

#include "ui/grid_model.h"
#include "window_fixture.h"

namespace quorvane {
namespace {

// Measurement text as Save writes it: a station row and its coordinate row per record.
std::string MeasureJob(int records) {
  std::string text;
  for (int i = 0; i < records; ++i) {
    text += "STA     ,P" + std::to_string(i) + ",1.5000,NONAME,\r\n";
    text += "NEZ     ," + std::to_string(1000 + i) + ".0000,2000.0000,50.0000,\r\n";
  }
  return text;
}

class GridAccessibleTest : public WindowTest {
 protected:
  TForm1& StartAndOpen(int records) {
    WriteFile(PathOf(QStringLiteral("job.txt")), MeasureJob(records));
    TForm1& w = Start();
    w.resize(900, 600);
    w.show();
    Open(w, records);
    return w;
  }
  void Open(TForm1& w, int records) {
    WriteFile(PathOf(QStringLiteral("job.txt")), MeasureJob(records));
    dialogs.openNames.push_back(PathOf(QStringLiteral("job.txt")));
    w.OpenBtnClick();
    WaitForFileWork(w);
  }
  static QAccessibleInterface* TableOf(TForm1& w) { return QAccessible::queryAccessibleInterface(w.StrGrid); }
  static int RowsOnScreen(GridView& view) {
    const int last = view.rowAt(view.viewport()->height() - 1);
    return (last < 0 ? view.model()->rowCount() - 1 : last) - view.rowAt(0) + 1;
  }
};

// Without a bridge (offscreen) Qt sends no accessibility events at all, so what is checked here is
// what they would follow: one reset, nothing per row. The bench measures a real client.
TEST_F(GridAccessibleTest, OpeningALargeJobChangesTheModelOnceNotRowByRow) {
  TForm1& w = StartAndOpen(10);
  QSignalSpy inserted(w.StrGrid->model(), &QAbstractItemModel::rowsInserted);
  QSignalSpy reset(w.StrGrid->model(), &QAbstractItemModel::modelReset);
  Open(w, 10000);
  EXPECT_EQ(w.StrGrid->model()->rowCount(), 20000);
  EXPECT_EQ(inserted.size(), 0) << "the rows come as one reset, not row by row";
  EXPECT_EQ(reset.size(), 1);
}

TEST_F(GridAccessibleTest, TheTableGivesTheWholeJobsCountsButOnlyTheCellsOnScreenAsChildren) {
  TForm1& w = StartAndOpen(10000);
  QAccessibleInterface* table = TableOf(w);
  ASSERT_TRUE(table && table->tableInterface());
  EXPECT_EQ(table->role(), QAccessible::Table);
  EXPECT_EQ(table->tableInterface()->rowCount(), 20000);
  EXPECT_EQ(table->tableInterface()->columnCount(), 6);

  const int onScreen = RowsOnScreen(*w.StrGrid);
  ASSERT_GT(onScreen, 5);
  ASSERT_LT(onScreen, 100);
  EXPECT_EQ(table->childCount(), 6 * (1 + onScreen)) << "the column headers, then the rows on screen";
  for (int i = 0; i < table->childCount(); ++i) {
    QAccessibleInterface* child = table->child(i);
    ASSERT_TRUE(child) << i;
    EXPECT_EQ(table->indexOfChild(child), i);
    EXPECT_EQ(child->parent(), table);
  }

  struct Case {
    int child;
    QAccessible::Role role;
    QString text;
  };
  const Case cases[] = {
      {0, QAccessible::ColumnHeader, QStringLiteral("NUM")},
      {2, QAccessible::ColumnHeader, QStringLiteral("Pt/N/HA")},
      {6, QAccessible::Cell, QStringLiteral("1")},
      {6 + 2, QAccessible::Cell, QStringLiteral("P0")},
      {6 + 6 + 2, QAccessible::Cell, QStringLiteral("1000.0000")},
  };
  for (const Case& c : cases) {
    QAccessibleInterface* child = table->child(c.child);
    ASSERT_TRUE(child) << c.child;
    EXPECT_EQ(child->role(), c.role) << c.child;
    EXPECT_EQ(child->text(QAccessible::Name), c.text) << c.child;
  }
}

TEST_F(GridAccessibleTest, AnyCellIsReadByRowAndColumnAndTheChildrenFollowTheScreen) {
  TForm1& w = StartAndOpen(10000);
  QAccessibleTableInterface* table = TableOf(w)->tableInterface();

  // Far below the screen, read the way a reader moving by row does.
  QAccessibleInterface* far = table->cellAt(19998, 2);
  ASSERT_TRUE(far);
  EXPECT_EQ(far->text(QAccessible::Name), QStringLiteral("P9999"));
  EXPECT_EQ(far->tableCellInterface()->rowIndex(), 19998);
  EXPECT_EQ(far->tableCellInterface()->columnIndex(), 2);
  EXPECT_TRUE(far->state().offscreen);
  EXPECT_EQ(TableOf(w)->indexOfChild(far), -1) << "not among the children while off the screen";
  EXPECT_EQ(table->cellAt(20000, 0), nullptr);
  EXPECT_EQ(table->cellAt(0, 6), nullptr);

  w.StrGrid->SetCurrentCell(2, 19999);
  const int first = w.StrGrid->rowAt(0);
  ASSERT_GT(first, 19000);
  QAccessibleInterface* top = TableOf(w)->child(6 + 2);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->tableCellInterface()->rowIndex(), first);
  EXPECT_EQ(top->text(QAccessible::Name), w.StrGrid->model()->index(first, 2).data().toString());
  EXPECT_FALSE(far->state().offscreen);
  EXPECT_GE(TableOf(w)->indexOfChild(far), 6);
}

TEST_F(GridAccessibleTest, AReaderFindsTheCurrentCellWhereverItIs) {
  TForm1& w = StartAndOpen(10000);
  w.activateWindow();
  w.StrGrid->setFocus();
  ASSERT_TRUE(w.StrGrid->hasFocus());

  struct Case {
    int col;
    int row;  // the table's row: row 1 is the first data row
    QString text;
  };
  const Case cases[] = {
      {2, 1, QStringLiteral("P0")},
      {2, 2, QStringLiteral("1000.0000")},
      {2, 15001, QStringLiteral("P7500")},
      {1, 20000, QStringLiteral("NEZ")},
  };
  for (const Case& c : cases) {
    w.StrGrid->SetCurrentCell(c.col, c.row);
    QAccessibleInterface* focus = TableOf(w)->focusChild();
    ASSERT_TRUE(focus) << c.row;
    EXPECT_EQ(focus->text(QAccessible::Name), c.text) << c.row;
    EXPECT_TRUE(focus->state().focused) << c.row;
  }
}

TEST_F(GridAccessibleTest, CellsOfRowsThatAreGoneAreNotOffered) {
  TForm1& w = StartAndOpen(100);
  QAccessibleInterface* table = TableOf(w);
  QAccessibleInterface* last = table->tableInterface()->cellAt(198, 2);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->text(QAccessible::Name), QStringLiteral("P99"));

  Open(w, 3);
  table = TableOf(w);
  EXPECT_EQ(table->tableInterface()->rowCount(), 6);
  EXPECT_EQ(table->tableInterface()->cellAt(198, 2), nullptr);
  EXPECT_EQ(table->childCount(), 6 * (1 + 6));
  QAccessibleInterface* again = table->tableInterface()->cellAt(4, 2);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->text(QAccessible::Name), QStringLiteral("P2"));
}

}  // namespace
}  // namespace quorvane
