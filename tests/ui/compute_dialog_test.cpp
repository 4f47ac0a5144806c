#include "ui/compute_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "window_fixture.h"

namespace quorvane {
namespace {

// The job is the Civil 3D user guide's inverse radial example (see the command-line tests): station 1
// oriented on the known points 2 and 4, a set-up on 4 without backsight, an angles-only row 11.
class ComputeTest : public WindowTest {
 protected:
  TForm1& StartWithJob() {
    WriteIni("[Form]\nEnglish=1\n");
    TForm1& w = Start();
    dialogs.openNames.push_back(QStringLiteral(QUORVANE_TEST_DATA "/reduce_job.txt"));
    w.OpenBtnClick();
    WaitForFileWork(w);
    return w;
  }

  // Runs the menu command with `script` playing the user in the dialog.
  void Compute(TForm1& w, std::function<void(ComputeDlg&)> script) {
    dialogs.dialogScripts.push_back([script](QDialog& dialog) {
      auto* compute = qobject_cast<ComputeDlg*>(&dialog);
      ASSERT_NE(compute, nullptr);
      script(*compute);
    });
    w.ComputeAction->trigger();
  }
};

TEST_F(ComputeTest, TheMenuBesideTransfersInBothLanguages) {
  for (const bool english : {true, false}) {
    WriteIni(english ? "[Form]\nEnglish=1\n" : "[Form]\nEnglish=0\n");
    TForm1& w = Start();
    // File, Transfers, Compute; the View menu comes after them.
    ASSERT_GE(w.menuBar()->actions().size(), 3);
    EXPECT_EQ(w.menuBar()->actions()[2]->menu(), w.ComputeMenu);
    EXPECT_EQ(w.ComputeMenu->actions(), (QList<QAction*>{w.ComputeAction, w.TraverseAction, w.AdjustAction}));
    EXPECT_EQ(w.ComputeMenu->title(), english ? QStringLiteral("&Compute") : QStringLiteral("计算(&C)"));
    EXPECT_EQ(w.ComputeAction->text(),
              english ? QStringLiteral("Compute &coordinates...") : QStringLiteral("计算坐标(&C)..."));
  }
}

TEST_F(ComputeTest, ShowsOrientationResidualsAndWarningsAndFindsTheRow) {
  TForm1& w = StartWithJob();
  Compute(w, [&](ComputeDlg& d) {
    EXPECT_FALSE(d.ExportBtn->isEnabled()) << "nothing computed yet";
    // Every control can be reached by the keyboard and is named for screen readers.
    for (QWidget* control : std::initializer_list<QWidget*>{d.KnownEdit,
                                                            d.KnownBtn,
                                                            d.KnownLayoutBox,
                                                            d.KnownSepBox,
                                                            d.KnownUnitBox,
                                                            d.RefractionCheck,
                                                            d.ToleranceSecondsEdit,
                                                            d.ToleranceMetresEdit,
                                                            d.ToleranceHeightEdit,
                                                            d.OrientKnownCheck,
                                                            d.OriginNEdit,
                                                            d.OriginEEdit,
                                                            d.OriginZEdit,
                                                            d.ComputeBtn,
                                                            d.SetupTree,
                                                            d.WarningTable,
                                                            d.RepeatedTable,
                                                            d.ExportLayoutBox,
                                                            d.ExportSepBox,
                                                            d.ExportUnitBox,
                                                            d.RepeatedRuleBox,
                                                            d.ExportBtn,
                                                            d.ToTableBtn,
                                                            d.CloseBtn}) {
      EXPECT_NE(control->focusPolicy() & Qt::TabFocus, 0) << control->objectName().toStdString();
      EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }
    QTest::mouseClick(d.ComputeBtn, Qt::LeftButton);
    ASSERT_EQ(d.SetupTree->topLevelItemCount(), 2);
    const QTreeWidgetItem* first = d.SetupTree->topLevelItem(0);
    EXPECT_EQ(first->text(0), QStringLiteral("1"));
    // 2 orients the set-up; 4, a station given later, is a check beside it.
    EXPECT_EQ(first->text(1), QStringLiteral("2"));
    EXPECT_EQ(first->text(2), QStringLiteral("45.0000"));
    EXPECT_EQ(first->text(5), QStringLiteral("2"));
    ASSERT_EQ(first->childCount(), 2);
    EXPECT_EQ(first->child(1)->text(0), QStringLiteral("4 (check)"));
    EXPECT_EQ(first->child(1)->text(6), QStringLiteral("off by 0.000 m, height 0.000 m"));
    EXPECT_EQ(d.SetupTree->topLevelItem(1)->text(2), QStringLiteral("0.0000 (circle set in the field)"));
    ASSERT_EQ(d.WarningTable->rowCount(), 2);
    EXPECT_EQ(d.WarningTable->item(0, 0)->text(), QStringLiteral("11"));
    EXPECT_EQ(d.WarningTable->item(0, 1)->text(), QStringLiteral("9: angles only, no distance"));
    EXPECT_EQ(d.WarningTable->item(1, 0)->text(), QStringLiteral("13"));
    EXPECT_EQ(d.WarningTable->item(1, 1)->text(),
              QStringLiteral("set-up 4 has no backsight, no stated orientation and no known point; its circle is "
                             "taken as oriented"));
    EXPECT_EQ(d.SummaryLabel->text(), QStringLiteral("2 set-ups, 7 points, 2 warnings"));

    d.WarningTable->setCurrentCell(0, 1);
    QTest::keyClick(d.WarningTable, Qt::Key_Return);
    EXPECT_EQ(w.Grid().Row(), 11);
  });
  EXPECT_EQ(dialogs.dialogsRun, 1);
}

TEST_F(ComputeTest, ExportsAsTheToolDoesAndPutsTheCoordinatesIntoTheTable) {
  TForm1& w = StartWithJob();
  const QString points = PathOf(QStringLiteral("points.txt"));
  const QString drawing = PathOf(QStringLiteral("points.dxf"));
  dialogs.saveNames = {points, drawing};
  dialogs.answers = {false, true};  // keep the job at first, then let the table be cleared
  Compute(w, [&](ComputeDlg& d) {
    QTest::mouseClick(d.ComputeBtn, Qt::LeftButton);
    QTest::mouseClick(d.ExportBtn, Qt::LeftButton);
    EXPECT_EQ(ReadFile(points), ReadFile(QStringLiteral(QUORVANE_TEST_DATA "/reduce_job_points.txt")));
    d.ExportLayoutBox->setCurrentIndex(6);
    QTest::mouseClick(d.ExportBtn, Qt::LeftButton);
    EXPECT_EQ(ReadFile(drawing), ReadFile(QStringLiteral(QUORVANE_TEST_DATA "/reduce_job.dxf")));
    EXPECT_EQ(dialogs.filters.last(), QStringLiteral("DXF file(*.dxf)|*.dxf|Text file(*.txt)|*.txt|Any file(*.*)|*.*"));

    QTest::mouseClick(d.ToTableBtn, Qt::LeftButton);
    EXPECT_EQ(w.DataKind(), dkMeasure) << "the user said no";
    QTest::mouseClick(d.ToTableBtn, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
  });
  EXPECT_EQ(dialogs.questions, QStringList({QStringLiteral("Clear: Are you sure you want to clear all data?"),
                                            QStringLiteral("Clear: Are you sure you want to clear all data?")}));
  EXPECT_EQ(w.DataKind(), dkCoordinate);
  EXPECT_EQ(w.ComboBox2->currentIndex(), dkCoordinate - 1);
  EXPECT_TRUE(w.SendBtn->isEnabled()) << "ready to upload";
  ASSERT_EQ(w.Grid().RowCount(), 8);
  EXPECT_EQ(w.Grid().Cell(1, 3), "3");
  EXPECT_EQ(w.Grid().Cell(2, 3), "175.0002");
  EXPECT_EQ(w.Grid().Cell(3, 3), "299.9999");
  EXPECT_EQ(w.Grid().Cell(5, 3), "TREE");
  EXPECT_EQ(w.PanelText(1), QStringLiteral("Total: 7"));
}

TEST_F(ComputeTest, RefusesWhatCannotBeComputed) {
  TForm1& w = StartWithJob();
  const QString control = PathOf(QStringLiteral("control.txt"));
  // A control list with a row that is no point stops the computation: what was left would orient it.
  WriteFile(control, "1,100.0050,100.0000,50.0000,CP\r\nX,east,north,,\r\n");
  Compute(w, [&](ComputeDlg& d) {
    d.RefractionCheck->setChecked(true);
    d.RefractionEdit->setText(QStringLiteral("1.5"));
    QTest::mouseClick(d.ComputeBtn, Qt::LeftButton);
    EXPECT_EQ(d.Reduction(), nullptr);
    d.RefractionEdit->setText(QStringLiteral("0.13"));
    d.KnownEdit->setText(control);
    QTest::mouseClick(d.ComputeBtn, Qt::LeftButton);
    EXPECT_EQ(d.Reduction(), nullptr);
    WriteFile(control, "1,100.0050,100.0000,50.0000,CP\r\n");
    QTest::mouseClick(d.ComputeBtn, Qt::LeftButton);
    ASSERT_NE(d.Reduction(), nullptr);
    EXPECT_EQ(d.WarningTable->item(0, 1)->text(),
              QStringLiteral("station 1 differs from the control list by 0.005 m; the control list's coordinates are "
                             "used"));
  });
  EXPECT_EQ(dialogs.messages, QStringList({QStringLiteral("'1.5' is no coefficient of refraction (0 to below 1)")}));
  EXPECT_EQ(dialogs.errors, QStringList({control + QStringLiteral(", line 2: N 'north' is not a number; the control "
                                                                  "list must be mended first")}));

  // Coordinates are computed from measurement data only.
  dialogs.answers = {true};
  w.ComboBox2->setCurrentIndex(1);
  w.ComboBox2Change();
  w.ComputeAction->trigger();
  EXPECT_EQ(dialogs.messages.last(), QStringLiteral("Coordinates are computed from measurement data only!"));
  EXPECT_EQ(dialogs.dialogsRun, 1);
}

// The options are those of reduce, with its defaults: 30" and 2 cm, backsights first, the origin at
// 0, 0, 0. Point 4 is a check 0.2" off (see the command-line tests): it orients the set-up once every
// known point does, and is beyond tolerances of nothing.
TEST_F(ComputeTest, TheOptionsSteerTheComputation) {
  TForm1& w = StartWithJob();
  Compute(w, [&](ComputeDlg& d) {
    EXPECT_EQ(d.ToleranceSecondsEdit->text(), QStringLiteral("30"));
    EXPECT_EQ(d.ToleranceMetresEdit->text(), QStringLiteral("0.02"));
    EXPECT_EQ(d.ToleranceHeightEdit->text(), QStringLiteral("0.05"));
    EXPECT_FALSE(d.OrientKnownCheck->isChecked());
    EXPECT_EQ(d.OrientKnownCheck->text(), QStringLiteral("Orient on every &known point"));
    for (QLineEdit* origin : {d.OriginNEdit, d.OriginEEdit, d.OriginZEdit})
      EXPECT_EQ(origin->text(), QStringLiteral("0"));
    EXPECT_EQ(d.KnownUnitBox->currentText(), QStringLiteral("metres (m)"));
    EXPECT_EQ(d.ExportUnitBox->currentText(), QStringLiteral("metres (m)"));
    EXPECT_EQ(d.RepeatedRuleBox->currentText(), QStringLiteral("every computation"));

    const struct {
      const char* what;
      std::function<void()> set;
      QString backsights;  // of set-up 1
      int warnings;
    } cases[] = {
        // The angles-only shot, and set-up 4, which nothing orients.
        {"defaults", [] {}, QStringLiteral("2"), 2},
        {"every known point orients", [&] { d.OrientKnownCheck->setChecked(true); }, QStringLiteral("2, 4"), 2},
        // Backsight 2 is 0.04 mm long, check 4 lands 0.2 mm off and a hair off in height.
        {"no tolerance at all",
         [&] {
           d.ToleranceSecondsEdit->setText(QStringLiteral("0"));
           d.ToleranceMetresEdit->setText(QStringLiteral("0"));
           d.ToleranceHeightEdit->setText(QStringLiteral("0"));
         },
         QStringLiteral("2"), 5},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      d.OrientKnownCheck->setChecked(false);
      d.ToleranceSecondsEdit->setText(QStringLiteral("30"));
      d.ToleranceMetresEdit->setText(QStringLiteral("0.02"));
      d.ToleranceHeightEdit->setText(QStringLiteral("0.05"));
      c.set();
      QTest::mouseClick(d.ComputeBtn, Qt::LeftButton);
      ASSERT_NE(d.Reduction(), nullptr);
      EXPECT_EQ(d.SetupTree->topLevelItem(0)->text(1), c.backsights);
      EXPECT_EQ(d.WarningTable->rowCount(), c.warnings);
    }
    EXPECT_EQ(d.WarningTable->item(0, 0)->text(), QStringLiteral("5"));

    // Values that are no numbers are refused, and the last result stays.
    const struct {
      QLineEdit* edit;
      const char* text;
    } refused[] = {{d.ToleranceSecondsEdit, "-1"},
                   {d.ToleranceMetresEdit, "2 cm"},
                   {d.ToleranceHeightEdit, "5 cm"},
                   {d.OriginEEdit, "x"}};
    for (const auto& r : refused) {
      r.edit->setText(QString::fromLatin1(r.text));
      QTest::mouseClick(d.ComputeBtn, Qt::LeftButton);
      r.edit->setText(r.edit == d.OriginEEdit ? QStringLiteral("0") : QStringLiteral("30"));
    }
    EXPECT_EQ(d.WarningTable->rowCount(), 5);
  });
  EXPECT_EQ(dialogs.messages, QStringList({QStringLiteral("'-1' is no tolerance (a number, 0 or more)"),
                                           QStringLiteral("'2 cm' is no tolerance (a number, 0 or more)"),
                                           QStringLiteral("'5 cm' is no tolerance (a number, 0 or more)"),
                                           QStringLiteral("'x' is no coordinate of the origin")}));
}

// A job of shots only stands at the origin the dialog gives: P 10 m due north of N 100, E 200, Z 5.
TEST_F(ComputeTest, AJobWithoutAGivenStationStandsAtTheOrigin) {
  WriteIni("[Form]\nEnglish=1\n");
  TForm1& w = StartWithFile(QStringLiteral("shots.txt"), "SD      ,P,0.000,\r\nHVD     ,0.0000,90.0000,10.0000\r\n");
  w.OpenBtnClick();
  WaitForFileWork(w);
  Compute(w, [&](ComputeDlg& d) {
    d.OriginNEdit->setText(QStringLiteral("100"));
    d.OriginEEdit->setText(QStringLiteral("200"));
    d.OriginZEdit->setText(QStringLiteral("5"));
    QTest::mouseClick(d.ComputeBtn, Qt::LeftButton);
    ASSERT_NE(d.Reduction(), nullptr);
    const survey::ReducedPoint& p = d.Reduction()->points.back();
    EXPECT_EQ(p.name, "P");
    EXPECT_NEAR(p.n, 110, 1e-9);
    EXPECT_NEAR(p.e, 200, 1e-9);
    EXPECT_NEAR(p.z, 5, 1e-9);
  });
}

// The control list of the command-line tests in feet (E 328.1004, N 328.0840, Z 164.0420 ft: 5 mm east
// of station 1), and the coordinates written in feet: the drawing says so in its header.
TEST_F(ComputeTest, TheControlListAndTheExportInFeet) {
  TForm1& w = StartWithJob();
  const QString control = PathOf(QStringLiteral("control.txt"));
  WriteFile(control, "1,328.1004,328.0840,164.0420,CP\r\n");
  const QString points = PathOf(QStringLiteral("feet.txt"));
  const QString drawing = PathOf(QStringLiteral("feet.dxf"));
  dialogs.saveNames = {points, drawing};
  Compute(w, [&](ComputeDlg& d) {
    d.KnownEdit->setText(control);
    d.KnownUnitBox->setCurrentIndex(1);
    EXPECT_EQ(d.KnownUnitBox->currentText(), QStringLiteral("international feet (ft, 0.3048 m)"));
    QTest::mouseClick(d.ComputeBtn, Qt::LeftButton);
    ASSERT_NE(d.Reduction(), nullptr);
    EXPECT_EQ(d.WarningTable->item(0, 1)->text(),
              QStringLiteral("station 1 differs from the control list by 0.005 m; the control list's coordinates are "
                             "used"));

    d.KnownEdit->clear();
    QTest::mouseClick(d.ComputeBtn, Qt::LeftButton);
    d.ExportUnitBox->setCurrentIndex(1);
    QTest::mouseClick(d.ExportBtn, Qt::LeftButton);
    // Point 1 at N 100, E 100, Z 50 m.
    EXPECT_NE(ReadFile(points).find("1,328.0840,328.0840,164.0420,\r\n"), std::string::npos) << ReadFile(points);
    d.ExportLayoutBox->setCurrentIndex(6);
    QTest::mouseClick(d.ExportBtn, Qt::LeftButton);
    EXPECT_TRUE(ReadFile(drawing).starts_with("  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$INSUNITS\r\n 70\r\n2\r\n"));
  });
}

// Point 6 is measured twice, 3 mm apart: the dialog lists it, finds its first computation in the table,
// and writes it as the chooser says, into a file or into the table.
TEST_F(ComputeTest, RepeatedNamesAreListedAndWrittenAsChosen) {
  TForm1& w = StartWithJob();
  const QString points = PathOf(QStringLiteral("mean.txt"));
  dialogs.saveNames = {points};
  dialogs.answers = {true};
  Compute(w, [&](ComputeDlg& d) {
    QTest::mouseClick(d.ComputeBtn, Qt::LeftButton);
    ASSERT_EQ(d.RepeatedTable->rowCount(), 1);
    const QStringList row = {d.RepeatedTable->item(0, 0)->text(), d.RepeatedTable->item(0, 1)->text(),
                             d.RepeatedTable->item(0, 2)->text(), d.RepeatedTable->item(0, 3)->text()};
    EXPECT_EQ(
        row, QStringList({QStringLiteral("6"), QStringLiteral("2"), QStringLiteral("0.003"), QStringLiteral("0.000")}));
    d.RepeatedTable->setCurrentCell(0, 0);
    QTest::keyClick(d.RepeatedTable, Qt::Key_Return);
    EXPECT_EQ(w.Grid().Row(), 15);

    d.RepeatedRuleBox->setCurrentIndex(1);
    EXPECT_EQ(d.RepeatedRuleBox->currentText(), QStringLiteral("their mean"));
    QTest::mouseClick(d.ExportBtn, Qt::LeftButton);
    const std::string written = ReadFile(points);
    EXPECT_TRUE(written.ends_with("4,200.0000,300.0000,50.0000,\r\n6,250.0015,300.0000,50.0000,\r\n")) << written;
    QTest::mouseClick(d.ToTableBtn, Qt::LeftButton);
  });
  ASSERT_EQ(w.Grid().RowCount(), 7);
  EXPECT_EQ(w.Grid().Cell(3, 6), "250.0015");
}

// At its first size the set-ups' columns are not cut and several warnings are in view.
TEST_F(ComputeTest, ItsFirstSizeShowsTheColumnsUncut) {
  TForm1& w = StartWithJob();
  Compute(w, [&](ComputeDlg& d) {
    d.OrientKnownCheck->setChecked(true);
    QTest::mouseClick(d.ComputeBtn, Qt::LeftButton);
    d.show();
    QCoreApplication::processEvents();
    const QHeaderView* header = d.SetupTree->header();
    for (int c = 0; c < header->count(); ++c) {
      SCOPED_TRACE(c);
      // The hint is public only on the base class.
      EXPECT_GE(header->sectionSize(c), static_cast<QAbstractItemView*>(d.SetupTree)->sizeHintForColumn(c));
      EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c));
    }
    EXPECT_LE(header->length(), d.SetupTree->viewport()->width());
    EXPECT_GE(d.WarningTable->viewport()->height(), 4 * d.WarningTable->verticalHeader()->defaultSectionSize());
    EXPECT_GE(d.WarningTable->columnWidth(1), static_cast<QAbstractItemView*>(d.WarningTable)->sizeHintForColumn(1));
  });
}

}  // namespace
}  // namespace quorvane
