#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>

#include "ui/adjust_dialog.h"
#include "ui/plan_canvas.h"
#include "ui/plan_panel.h"
#include "ui/traverse_dialog.h"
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

  static std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
  }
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

TEST_F(PlanViewTest, ARowChosenInTheTableBringsItsPointIntoSight) {
  TForm1& w = StartWithPoints();
  PlanCanvas* canvas = w.PlanDock->Canvas;
  const plan::PlanPoint& p1 = canvas->Plan().points.at(0);
  plan::View near = canvas->View();
  near.centreN = p1.n;
  near.centreE = p1.e;
  near.scale = 10;  // P3, 4.4 km north, is far out of sight
  canvas->SetView(near);
  ASSERT_FALSE(canvas->rect().contains(ScreenOf(w, 2)));

  w.StrGrid->SetCurrentCell(4, 3);  // P3's row
  EXPECT_DOUBLE_EQ(canvas->View().scale, 10) << "the zoom stays";
  const plan::PlanPoint& p3 = canvas->Plan().points.at(2);
  EXPECT_DOUBLE_EQ(canvas->View().centreN, p3.n);
  EXPECT_DOUBLE_EQ(canvas->View().centreE, p3.e);
  EXPECT_TRUE(canvas->Shows(2));

  // A point in sight leaves the view where it is.
  QTest::keyClick(canvas, Qt::Key_Home);
  const plan::View fitted = canvas->View();
  w.StrGrid->SetCurrentCell(4, 1);
  EXPECT_DOUBLE_EQ(canvas->View().centreN, fitted.centreN);
  EXPECT_DOUBLE_EQ(canvas->View().centreE, fitted.centreE);
}

TEST_F(PlanViewTest, AnEditedTableRedrawsAndThePictureIsSaved) {
  TForm1& w = StartWithPoints();
  PlanCanvas* canvas = w.PlanDock->Canvas;
  // A coordinate typed into the table moves its point once the edits pause.
  w.StrGridSetEditText(2, 3, QStringLiteral("4600"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->Plan().points.at(2).n == 4600; }));

  // The size is asked first, then the file.
  auto size = [](int width, int height, bool ok) {
    return [=](QDialog& dialog) {
      auto* widthBox = dialog.findChild<QSpinBox*>(QStringLiteral("PlanWidthBox"));
      auto* heightBox = dialog.findChild<QSpinBox*>(QStringLiteral("PlanHeightBox"));
      ASSERT_TRUE(widthBox && heightBox);
      EXPECT_FALSE(widthBox->accessibleName().isEmpty());
      widthBox->setValue(width);
      heightBox->setValue(height);
      ok ? dialog.accept() : dialog.reject();
    };
  };
  const QString svg = PathOf(QStringLiteral("plan.svg"));
  const QString png = PathOf(QStringLiteral("plan.png"));
  dialogs.dialogScripts = {size(640, 480, true), size(320, 200, true), size(100, 100, false)};
  dialogs.saveNames = {svg, png, PathOf(QStringLiteral("cancelled.svg"))};
  for (int i = 0; i < 3; ++i) w.PlanDock->SavePictureBtn->click();
  EXPECT_EQ(dialogs.dialogsRun, 3);
  EXPECT_EQ(dialogs.saveNames.size(), 1u) << "a cancelled size asks for no file";
  EXPECT_TRUE(dialogs.messages.isEmpty());
  const std::string text = ReadFile(svg);
  EXPECT_NE(text.find("viewBox=\"0 0 640 480\""), std::string::npos);
  EXPECT_NE(text.find("data-name=\"P3\" data-kind=\"point\""), std::string::npos);
  EXPECT_NE(text.find("data-name=\"测站\""), std::string::npos);
  const std::string bytes = ReadFile(png);
  ASSERT_GT(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\x01\x40\0\0\0\xc8", 8)) << "320 x 200";

  // Zoomed in, a picture twice as wide keeps the middle and the scale of the view.
  const plan::PlanPoint& p1 = canvas->Plan().points.at(0);
  plan::View near = canvas->View();
  near.centreN = p1.n;
  near.centreE = p1.e;
  near.scale = 10;
  canvas->SetView(near);
  const plan::Drawing wide = canvas->DrawingOfSize(2 * canvas->width(), canvas->height());
  const auto marker =
      std::find_if(wide.markers.begin(), wide.markers.end(), [](const plan::Marker& m) { return m.point == 0; });
  ASSERT_NE(marker, wide.markers.end());
  EXPECT_DOUBLE_EQ(marker->x, canvas->width());
  EXPECT_DOUBLE_EQ(marker->y, canvas->height() / 2.0);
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
  // The shot before any station gives no point but counts. Both backsights are 15" (7 mm) out,
  // within the reduction's 30" and 0.02 m: no point is coloured.
  EXPECT_EQ(w.PlanDock->accessibleDescription(), QStringLiteral("Plan of 6 points, 1 set-ups, 1 warnings"));
  EXPECT_EQ(w.PlanDock->StatusLabel->text(), w.PlanDock->accessibleDescription());
  const plan::PlanPoint& b1 = canvas->Plan().points.at(0);
  EXPECT_EQ(b1.kind, plan::PlanKind::Backsight);
  EXPECT_EQ(b1.warning, "");

  // Beyond the angular limit they are warnings once the plan is made again, in the reduction's words.
  w.PlanDock->ToleranceBox->setValue(10);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas->Plan().points.at(0).warning.empty(); }));
  EXPECT_EQ(canvas->Plan().points.at(0).warning,
            "B1: backsight residual 15.0\" (0.007 m) is beyond the tolerance of 10.0\"");
  EXPECT_EQ(w.PlanDock->accessibleDescription(), QStringLiteral("Plan of 6 points, 1 set-ups, 3 warnings"));
  for (QWidget* box : std::initializer_list<QWidget*>{w.PlanDock->ToleranceBox, w.PlanDock->ToleranceMetresBox}) {
    EXPECT_FALSE(box->accessibleName().isEmpty()) << box->objectName().toStdString();
  }

  // A shot's record in the table is its point in the plan, and back: a click on B2 finds row 5.
  w.StrGrid->SetCurrentCell(1, 14);  // P1's value row
  ASSERT_EQ(canvas->Selected().size(), 1u);
  EXPECT_EQ(canvas->Plan().points.at(static_cast<std::size_t>(canvas->Selected()[0])).name, "P1");
  QTest::mouseClick(canvas, Qt::LeftButton, {}, ScreenOf(w, 1));
  EXPECT_EQ(CurrentTableRow(w), 5);
}

// The fixtures of the tool's tests (sources there): the loop A-B-C-D-E with a side shot T1 from C,
// and our quadrilateral A, B (known), C, D.
TEST_F(PlanViewTest, TheTraverseAndTheAdjustmentAreDrawnOverThePlan) {
  TForm1& w = Start();
  auto open = [&](const char* name) {
    dialogs.openNames.push_back(QString::fromStdString(DataFile(name)));
    w.OpenBtnClick();
    WaitForFileWork(w);
  };
  open("traverse_loop.txt");
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.PlanAction->trigger();
  PlanPanel* panel = w.PlanDock;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->Canvas));
  EXPECT_FALSE(panel->OverlayBox->isEnabled()) << "nothing computed yet";

  // A dialog closed without computing leaves the plan as it was.
  w.TraverseAction->trigger();
  EXPECT_TRUE(panel->Canvas->Overlay().Empty());
  dialogs.dialogScripts.push_back([](QDialog& dialog) {
    auto* traverse = qobject_cast<TraverseDlg*>(&dialog);
    ASSERT_NE(traverse, nullptr);
    traverse->Compute();
    ASSERT_NE(traverse->Traverse(), nullptr);
  });
  w.TraverseAction->trigger();
  const plan::Overlay& loop = panel->Canvas->Overlay();
  ASSERT_EQ(loop.points.size(), 6u);  // five stations and T1
  EXPECT_EQ(loop.lines.size(), 5u);   // round the loop
  EXPECT_TRUE(loop.ellipses.empty());
  EXPECT_TRUE(panel->OverlayBox->isEnabled());
  EXPECT_TRUE(panel->OverlayBox->isChecked());
  plan::Drawing drawing = panel->Canvas->CurrentDrawing(false);
  EXPECT_EQ(drawing.traverse.size(), 5u);
  EXPECT_EQ(drawing.adjusted.size(), 6u);
  ASSERT_FALSE(drawing.legend.entries.empty());
  EXPECT_EQ(drawing.legend.entries.back().text, "traverse");
  // Turned off, the plan is the plan alone.
  panel->OverlayBox->setChecked(false);
  drawing = panel->Canvas->CurrentDrawing(false);
  EXPECT_TRUE(drawing.traverse.empty());
  EXPECT_TRUE(drawing.adjusted.empty());
  panel->OverlayBox->setChecked(true);
  const QString svg = PathOf(QStringLiteral("loop.svg"));
  dialogs.dialogScripts.push_back([](QDialog& dialog) { dialog.accept(); });
  dialogs.saveNames.push_back(svg);
  panel->SavePictureBtn->click();
  EXPECT_EQ(Count(ReadFile(svg), "class=\"traverse\""), 5u);

  // Another job: the results of the last one go, and the adjustment's come with their ellipses.
  open("network_quad.txt");
  w.RefreshPlan();
  EXPECT_TRUE(panel->Canvas->Overlay().Empty());
  dialogs.dialogScripts.push_back([](QDialog& dialog) {
    auto* adjust = qobject_cast<AdjustDlg*>(&dialog);
    ASSERT_NE(adjust, nullptr);
    adjust->Compute();
    ASSERT_NE(adjust->Adjustment(), nullptr);
  });
  w.AdjustAction->trigger();
  const plan::Overlay& network = panel->Canvas->Overlay();
  EXPECT_EQ(network.points.size(), 2u) << "A and B are fixed";
  EXPECT_EQ(network.ellipses.size(), 2u);
  EXPECT_TRUE(network.lines.empty());
  // The exaggeration the user sets is the ellipses' size on screen.
  panel->EllipseScaleBox->setValue(100);
  drawing = panel->Canvas->CurrentDrawing(false);
  ASSERT_FALSE(drawing.ellipses.empty());
  const double small = drawing.ellipses[0].rx;
  panel->EllipseScaleBox->setValue(1000);
  drawing = panel->Canvas->CurrentDrawing(false);
  ASSERT_FALSE(drawing.ellipses.empty());
  EXPECT_NEAR(drawing.ellipses[0].rx, 10 * small, 1e-9);
  EXPECT_EQ(drawing.legend.entries.back().text, "error ellipse ×1000");
  EXPECT_FALSE(panel->EllipseScaleBox->accessibleName().isEmpty());
  EXPECT_EQ(panel->EllipseScaleBox->maximum(), 100000);
}

// plan_huge_job.txt (written for this test): backsight B1, station S1, shots P1 and P2, and a
// coordinate record FAR at N, E (1e200, 1e200), which no plan can hold beside the others.
TEST_F(PlanViewTest, AJobWithACoordinateTooFarToDrawShowsTheRest) {
  TForm1& w = Start();
  dialogs.openNames.push_back(QString::fromStdString(DataFile("plan_huge_job.txt")));
  w.OpenBtnClick();
  WaitForFileWork(w);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.PlanAction->trigger();
  PlanCanvas* canvas = w.PlanDock->Canvas;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas));
  QTest::qWait(50);
  ASSERT_TRUE(w.isVisible());
  std::vector<std::string> names;
  for (const plan::PlanPoint& point : canvas->Plan().points) names.push_back(point.name);
  EXPECT_EQ(names, (std::vector<std::string>{"B1", "S1", "P1", "P2"}));
  EXPECT_GT(canvas->View().scale, 0.1) << "fitted to the points that are drawn";
  EXPECT_EQ(w.PlanDock->StatusLabel->text(),
            QStringLiteral("Plan of 4 points, 1 set-ups, 0 warnings; 1 point(s) could not be drawn (a coordinate "
                           "beyond 1e8 m)"));
}

}  // namespace
}  // namespace quorvane
