#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>

#include "ui/plan_canvas.h"
#include "ui/plan_panel.h"
#include "window_fixture.h"

namespace quorvane {
namespace {

std::string DataFile(const char* name) { return std::string(QUORVANE_TEST_DATA) + "/" + name; }

class PlanViewTest : public WindowTest {
 protected:
  // Three points in layout 1: P1 (N 100.5, E 200.25), a Chinese name (N -3.125, E 0) and P3 far north.
  TForm1& StartWithPoints() {
    TForm1& w = Start();
    dialogs.answers.push_back(true);
    w.ComboBox2->setCurrentIndex(dkCoordinate - 1);
    w.ComboBox2Change();
    w.InputBtnClick();
    w.ComboBox1->setCurrentIndex(0);
    dialogs.openNames.push_back(QString::fromStdString(DataFile("points_layout1_comma.txt")));
    w.ImportBtnClick();
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.PlanAction->trigger();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.PlanDock->Canvas));
    return w;
  }

  QPoint ScreenOf(const TForm1& w, int point) const {
    const plan::PlanPoint& p = w.PlanDock->Canvas->Plan().points.at(static_cast<std::size_t>(point));
    const plan::ScreenPoint at = w.PlanDock->Canvas->View().ToScreen(p.n, p.e);
    return QPoint(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
  }

  static int CurrentTableRow(const TForm1& w) { return w.StrGrid->currentIndex().row() + 1; }
};

TEST_F(PlanViewTest, TheMenuOpensThePanelInBothLanguages) {
  for (const bool english : {true, false}) {
    WriteIni(english ? "[Form]\nEnglish=1\n" : "[Form]\nEnglish=0\n");
    TForm1& w = Start();
    EXPECT_EQ(w.ViewMenu->title(), english ? QStringLiteral("&View") : QStringLiteral("视图(&V)"));
    EXPECT_EQ(w.ViewMenu->actions(), QList<QAction*>{w.PlanAction});
    EXPECT_EQ(w.PlanAction->text(), english ? QStringLiteral("&Plan view") : QStringLiteral("平面图(&P)"));
    EXPECT_EQ(w.PlanAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    EXPECT_EQ(w.PlanDock->accessibleName(), english ? QStringLiteral("Plan view") : QStringLiteral("平面图"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const int pageWidth = w.PageControl1->width();
    EXPECT_FALSE(w.PlanDock->isVisible());
    w.PlanAction->trigger();
    EXPECT_TRUE(w.PlanDock->isVisible());
    EXPECT_EQ(w.dockWidgetArea(w.PlanDock), Qt::RightDockWidgetArea);
    QTest::qWait(0);
    EXPECT_EQ(w.PageControl1->width(), pageWidth);
    EXPECT_EQ(w.PlanDock->accessibleDescription(), english ? QStringLiteral("Plan of 0 points, 0 set-ups, 0 warnings")
                                                           : QStringLiteral("平面图：0 个点，0 个测站，0 个警告"));
  }
}

TEST_F(PlanViewTest, SelectionFollowsBothWays) {
  TForm1& w = StartWithPoints();
  PlanCanvas* canvas = w.PlanDock->Canvas;
  ASSERT_EQ(canvas->Plan().points.size(), 3u);
  EXPECT_EQ(w.PlanDock->accessibleDescription(), QStringLiteral("Plan of 3 points, 0 set-ups, 0 warnings"));

  // The row chosen in the table is the point chosen in the plan.
  for (const int row : {3, 1, 2}) {
    w.StrGrid->SetCurrentCell(4, row);
    EXPECT_EQ(canvas->Selected(), std::vector<int>{row - 1}) << row;
  }
  w.StrGrid->setCurrentIndex({});
  EXPECT_TRUE(canvas->Selected().empty());

  // A click a few pixels off a point finds its row; one on open ground changes nothing.
  for (const int point : {1, 0, 2}) {
    QTest::mouseClick(canvas, Qt::LeftButton, {}, ScreenOf(w, point) + QPoint(2, -3));
    EXPECT_EQ(CurrentTableRow(w), canvas->Plan().points[static_cast<std::size_t>(point)].row) << point;
    EXPECT_EQ(canvas->Selected(), std::vector<int>{point}) << point;
  }
  QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(canvas->width() - 3, canvas->height() / 2));
  EXPECT_EQ(CurrentTableRow(w), 3);
}

TEST_F(PlanViewTest, KeysNavigateAndAnnounceTheFocusedPoint) {
  TForm1& w = StartWithPoints();
  PlanCanvas* canvas = w.PlanDock->Canvas;
  canvas->setFocus();
  const plan::View fitted = canvas->View();

  QTest::keyClick(canvas, Qt::Key_Plus);
  EXPECT_GT(canvas->View().scale, fitted.scale);
  QTest::keyClick(canvas, Qt::Key_Right);
  EXPECT_GT(canvas->View().centreE, fitted.centreE);
  QTest::keyClick(canvas, Qt::Key_Up);
  EXPECT_GT(canvas->View().centreN, fitted.centreN);
  QTest::keyClick(canvas, Qt::Key_Home);
  EXPECT_DOUBLE_EQ(canvas->View().scale, fitted.scale);
  EXPECT_DOUBLE_EQ(canvas->View().centreN, fitted.centreN);

  // From no chosen point Page Down starts at the first.
  w.StrGrid->setCurrentIndex({});
  QTest::keyClick(canvas, Qt::Key_PageDown);
  EXPECT_EQ(CurrentTableRow(w), 1);
  EXPECT_EQ(canvas->accessibleName(), QStringLiteral("P1, row 1: N 100.5000, E 200.2500"));
  QTest::keyClick(canvas, Qt::Key_PageDown);
  EXPECT_EQ(canvas->accessibleName(), QStringLiteral("测站, row 2: N -3.1250, E 0.0000"));
  QTest::keyClick(canvas, Qt::Key_PageUp);
  EXPECT_EQ(CurrentTableRow(w), 1);

  // The wheel zooms about the cursor: the ground under it stays.
  const QPoint at = ScreenOf(w, 2);
  QWheelEvent wheel(at, canvas->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
  QApplication::sendEvent(canvas, &wheel);
  EXPECT_NEAR(canvas->View().scale, fitted.scale * std::sqrt(2.0), 1e-9);
  EXPECT_EQ(ScreenOf(w, 2), at);
}

TEST_F(PlanViewTest, AnEditedTableRedrawsAndThePictureIsSaved) {
  TForm1& w = StartWithPoints();
  PlanCanvas* canvas = w.PlanDock->Canvas;
  // A coordinate typed into the table moves its point once the edits pause.
  w.StrGridSetEditText(2, 3, QStringLiteral("4600"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->Plan().points.at(2).n == 4600; }));

  const QString svg = PathOf(QStringLiteral("plan.svg"));
  const QString png = PathOf(QStringLiteral("plan.png"));
  dialogs.saveNames = {svg, png};
  w.PlanDock->SavePictureBtn->click();
  w.PlanDock->SavePictureBtn->click();
  EXPECT_TRUE(dialogs.messages.isEmpty());
  const std::string text = ReadFile(svg);
  EXPECT_NE(text.find("data-name=\"P3\" data-kind=\"point\""), std::string::npos);
  EXPECT_NE(text.find("data-name=\"测站\""), std::string::npos);
  EXPECT_EQ(ReadFile(png).substr(1, 3), "PNG");
}

TEST_F(PlanViewTest, AMeasurementJobShowsItsSetupsAndWarnings) {
  TForm1& w = Start();
  dialogs.openNames.push_back(QString::fromStdString(DataFile("plan_job.txt")));
  w.OpenBtnClick();
  WaitForFileWork(w);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  ASSERT_EQ(w.Grid().Total(), 18);
  w.PlanAction->trigger();
  PlanCanvas* canvas = w.PlanDock->Canvas;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas));
  ASSERT_EQ(canvas->Plan().points.size(), 6u);
  // The shot before any station gives no point but counts; both backsights are 15" out.
  EXPECT_EQ(w.PlanDock->accessibleDescription(), QStringLiteral("Plan of 6 points, 1 set-ups, 3 warnings"));
  const plan::PlanPoint& b1 = canvas->Plan().points.at(0);
  EXPECT_EQ(b1.kind, plan::PlanKind::Backsight);
  EXPECT_EQ(b1.warning, "backsight residual 15.0\" exceeds 10.0\"");

  // A wider tolerance clears them once the plan is made again.
  w.PlanDock->ToleranceBox->setValue(20);
  ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->Plan().points.at(0).warning.empty(); }));
  EXPECT_EQ(w.PlanDock->accessibleDescription(), QStringLiteral("Plan of 6 points, 1 set-ups, 1 warnings"));

  // A shot's record in the table is its point in the plan, and back: a click on B2 finds row 5.
  w.StrGrid->SetCurrentCell(1, 14);  // P1's value row
  ASSERT_EQ(canvas->Selected().size(), 1u);
  EXPECT_EQ(canvas->Plan().points.at(static_cast<std::size_t>(canvas->Selected()[0])).name, "P1");
  QTest::mouseClick(canvas, Qt::LeftButton, {}, ScreenOf(w, 1));
  EXPECT_EQ(CurrentTableRow(w), 5);
}

}  // namespace
}  // namespace quorvane
