#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include "window_fixture.h"

namespace quorvane {
namespace {

std::string DataFile(const char* name) { return std::string(QUORVANE_TEST_DATA) + "/" + name; }

class ExchangeTest : public WindowTest {
 protected:
  TForm1& StartRecordingPreviews() {
    FormDeps deps;
    deps.settingsPath = SettingsPath();
    deps.dialogs = &dialogs;
    deps.listPorts = [] { return QStringList{QStringLiteral("ttyS0")}; };
    deps.preview = [this](const QString& path) { previews << path; };
    form = std::make_unique<TForm1>(deps);
    return *form;
  }

  void PickKind(TDataKind kind) {
    dialogs.answers.push_back(true);
    form->ComboBox2->setCurrentIndex(kind - 1);
    form->ComboBox2Change();
  }

  // Input for coordinate data, then Import of `file` in layout `layout` (0-based).
  void ImportCoordinates(const std::string& file, int layout) {
    PickKind(dkCoordinate);
    form->InputBtnClick();
    form->ComboBox1->setCurrentIndex(layout);
    dialogs.openNames.push_back(QString::fromStdString(file));
    form->ImportBtnClick();
  }

  QStringList LayoutItems() const {
    QStringList items;
    for (int i = 0; i < form->ComboBox1->count(); ++i) items << form->ComboBox1->itemText(i);
    return items;
  }

  QStringList previews;
};

TEST_F(ExchangeTest, ImportThenExportInAnotherLayout) {
  TForm1& w = StartRecordingPreviews();
  ImportCoordinates(DataFile("two_points.txt"), 1);
  EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet1);
  EXPECT_EQ(w.PanelText(0), QStringLiteral("Entered successfully!"));
  EXPECT_EQ(w.PanelText(2), QString::fromStdString(DataFile("two_points.txt")));
  EXPECT_EQ(w.Grid().Cell(1, 1), "P1");
  EXPECT_EQ(w.Grid().Cell(2, 1), "100.5");  // layout 2 gives N first
  EXPECT_EQ(w.Grid().Cell(5, 1), "TREE");

  w.OutputBtnClick();
  EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet3);
  EXPECT_FALSE(w.ImportBtn->isEnabled());
  EXPECT_TRUE(w.ExportBtn->isEnabled());
  EXPECT_EQ(w.ComboBox1->currentIndex(), 0);
  w.RadioButton3->setChecked(true);
  const QString out = PathOf(QStringLiteral("out.txt"));
  dialogs.saveNames.push_back(out);
  w.CheckBox1->setChecked(true);
  w.ExportBtnClick();
  EXPECT_EQ(ReadFile(out), "P1\t200.25\t100.5\t10\tTREE\r\nP2\t-1\t2.0004\t5.5\t\r\n");
  EXPECT_EQ(previews, QStringList{out});
  EXPECT_EQ(w.PanelText(0), QStringLiteral("Successfully exported!"));
  EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet1);
}

TEST_F(ExchangeTest, DrawingItemAppendedOnceAndRemovedByInputAndReturn) {
  TForm1& w = StartRecordingPreviews();
  ImportCoordinates(DataFile("two_points.txt"), 1);
  w.OutputBtnClick();
  w.OutputBtnClick();
  ASSERT_EQ(LayoutItems().count(QStringLiteral("7) *.DXF")), 1);
  EXPECT_EQ(LayoutItems().size(), 7);

  w.ComboBox1->setCurrentIndex(6);
  const QString drawing = PathOf(QStringLiteral("points.dxf"));
  dialogs.saveNames.push_back(drawing);
  w.ExportBtnClick();
  EXPECT_EQ(ReadFile(drawing), ReadFile(QString::fromStdString(DataFile("two_points.dxf"))));
  EXPECT_TRUE(previews.isEmpty());
  EXPECT_EQ(LayoutItems().size(), 7) << "the export leaves the item";

  w.InputBtnClick();
  EXPECT_EQ(LayoutItems().size(), 6);
  EXPECT_EQ(w.ComboBox1->currentIndex(), -1);
  EXPECT_EQ(w.PanelText(0), QStringLiteral("Choose to import data format and click \"Import\" button to import"));
  EXPECT_EQ(w.PanelText(1), QString());
  EXPECT_TRUE(w.ImportBtn->isEnabled());
  EXPECT_FALSE(w.ExportBtn->isEnabled());

  w.OutputBtnClick();
  EXPECT_EQ(LayoutItems().size(), 7);
  w.BitBtn1Click();
  EXPECT_EQ(LayoutItems().size(), 6);
}

TEST_F(ExchangeTest, CancelledOrDeclinedExportWritesNothing) {
  TForm1& w = StartRecordingPreviews();
  ImportCoordinates(DataFile("two_points.txt"), 1);
  w.OutputBtnClick();
  w.ExportBtnClick();  // cancelled: back to the main page, panel 0 empty
  EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet1);
  EXPECT_EQ(w.PanelText(0), QString());

  w.OutputBtnClick();
  const QString existing = PathOf(QStringLiteral("old.txt"));
  WriteFile(existing, "keep");
  dialogs.saveNames.push_back(existing);
  dialogs.answers = {false};
  w.ExportBtnClick();
  EXPECT_EQ(ReadFile(existing), "keep");
  EXPECT_EQ(dialogs.questions.last(),
            QStringLiteral("File replace: Are you sure you want to replace the current file?"));
  EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet3);
}

TEST_F(ExchangeTest, DrawingOfANonNumberStopsBeforeWriting) {
  TForm1& w = StartRecordingPreviews();
  PickKind(dkCoordinate);
  w.StrGridSetEditText(1, 1, QStringLiteral("P1"));
  w.StrGridSetEditText(2, 1, QStringLiteral("1"));
  w.OutputBtnClick();
  w.ComboBox1->setCurrentIndex(6);
  const QString drawing = PathOf(QStringLiteral("bad.dxf"));
  dialogs.saveNames.push_back(drawing);
  w.ExportBtnClick();
  EXPECT_EQ(dialogs.errors.size(), 1);
  EXPECT_FALSE(QFile::exists(drawing));
  EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet3);

  // Over an earlier drawing: it stays as it was, and nothing is left beside it.
  {
    QFile earlier(drawing);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier drawing");
  }
  dialogs.saveNames.push_back(drawing);
  dialogs.answers.push_back(true);
  w.ExportBtnClick();
  ASSERT_EQ(dialogs.errors.size(), 2);
  EXPECT_EQ(dialogs.errors.back(), QStringLiteral("Row 1 has no N or E coordinate; nothing was exported!"));
  EXPECT_EQ(ReadFile(drawing), "earlier drawing");
  EXPECT_EQ(QDir(QFileInfo(drawing).path()).entryList({QStringLiteral("bad*")}, QDir::Files),
            QStringList{QStringLiteral("bad.dxf")});
}

TEST_F(ExchangeTest, MeasurementOutputNeedsARecord) {
  TForm1& w = StartRecordingPreviews();
  w.OutputBtnClick();
  EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Unable to export an empty file!")});
  EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet1);
}

TEST_F(ExchangeTest, CodeListsInAndOut) {
  TForm1& w = StartRecordingPreviews();
  PickKind(dkCode);
  w.InputBtnClick();  // cancelled: a blank measurement table
  EXPECT_EQ(w.DataKind(), dkMeasure);
  EXPECT_EQ(w.Grid().ColCount(), 6);

  const QString list = PathOf(QStringLiteral("codes.cod"));
  WriteFile(list, "  TREE01  \r\n\r\nABCDEFGH1234\r\n");
  PickKind(dkCode);
  dialogs.openNames.push_back(list);
  w.InputBtnClick();
  EXPECT_EQ(w.Grid().RowCount(), 4);
  EXPECT_EQ(w.Grid().Cell(1, 1), "TREE01");
  EXPECT_EQ(w.Grid().Cell(1, 3), "ABCDEFGH");
  EXPECT_EQ(w.PanelText(1), QStringLiteral("Total: 3"));
  EXPECT_EQ(w.PanelText(2), list);

  const QString out = PathOf(QStringLiteral("out.cod"));
  dialogs.saveNames.push_back(out);
  w.OutputBtnClick();
  EXPECT_EQ(ReadFile(out), "TREE01\r\n\r\nABCDEFGH\r\n");

  dialogs.saveNames.push_back(out);
  dialogs.answers = {false};
  WriteFile(out, "keep");
  w.OutputBtnClick();
  EXPECT_EQ(ReadFile(out), "keep");

  // An empty list leaves a blank table, and panel 1 no longer shows the earlier total.
  ASSERT_EQ(w.PanelText(1), QStringLiteral("Total: 3"));
  const QString empty = PathOf(QStringLiteral("empty.cod"));
  WriteFile(empty, "");
  dialogs.openNames.push_back(empty);
  w.InputBtnClick();
  EXPECT_EQ(dialogs.messages.last(), QStringLiteral("Unable to open an empty file!"));
  EXPECT_EQ(w.Grid().RowCount(), 2);
  EXPECT_EQ(w.Grid().Cell(1, 1), "");
  EXPECT_EQ(w.PanelText(1), QStringLiteral("Total: 0"));
}

TEST_F(ExchangeTest, AFailedExportLeavesNoEarlierSuccessInPanelZero) {
  TForm1& w = StartRecordingPreviews();
  ImportCoordinates(DataFile("two_points.txt"), 1);
  struct Case {
    const char* what;
    int layout;
    QString path;
  };
  const Case failures[] = {
      {"folder missing", 0, PathOf(QStringLiteral("missing/out.txt"))},
      {"drawing of a row without N and E", 6, PathOf(QStringLiteral("out.dxf"))},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.what);
    w.OutputBtnClick();
    dialogs.saveNames.push_back(PathOf(QStringLiteral("good%1.txt").arg(c.layout)));
    w.ExportBtnClick();
    ASSERT_EQ(w.PanelText(0), QStringLiteral("Successfully exported!"));

    if (c.layout == 6) w.AppendBtnClick();
    w.OutputBtnClick();
    w.ComboBox1->setCurrentIndex(c.layout);
    dialogs.saveNames.push_back(c.path);
    const auto errors = dialogs.errors.size();
    w.ExportBtnClick();
    EXPECT_EQ(dialogs.errors.size(), errors + 1);
    EXPECT_EQ(w.PanelText(0), QString());
    EXPECT_FALSE(QFile::exists(c.path));
  }
  EXPECT_EQ(dialogs.errors.last(), QStringLiteral("Row 3 has no N or E coordinate; nothing was exported!"));
}

// A file read by mistake is refused with a message that names it and the line, after the usual text.
TEST_F(ExchangeTest, LoadErrorsNameTheFileAndTheLine) {
  TForm1& w = StartRecordingPreviews();
  const QString numbers = PathOf(QStringLiteral("numbers.txt"));
  WriteFile(numbers, "1,P1,C,1,2,3\r\n" + std::string(5000, '9') + "x,P2,C,4,5,6\r\n");
  ImportCoordinates(numbers.toStdString(), 4);
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_EQ(dialogs.errors.last(), QStringLiteral("'") + QString(32, QLatin1Char('9')) +
                                       QStringLiteral("\u2026' is not a valid integer value (") + numbers +
                                       QStringLiteral(", line 2)"));
  EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet3);

  const QString garbage = PathOf(QStringLiteral("garbage.cod"));
  WriteFile(garbage, "TREE01\r\n\x1B[2J\x07\r\n");
  PickKind(dkCode);
  dialogs.openNames.push_back(garbage);
  w.InputBtnClick();
  EXPECT_EQ(dialogs.messages.last(), QStringLiteral("This is no code list: a line holds control characters (") +
                                         garbage + QStringLiteral(", line 2)"));
  // Nothing of it is loaded: the blank code table stays, and its name is not shown.
  EXPECT_EQ(w.DataKind(), dkCode);
  EXPECT_EQ(w.Grid().RowCount(), 2);
  EXPECT_EQ(w.Grid().Cell(1, 1), "");
  EXPECT_NE(w.PanelText(2), garbage);
}

}  // namespace
}  // namespace quorvane
