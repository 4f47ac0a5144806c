#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QWheelEvent>

#include "model/table_edit.h"
#include "ui/dialogs.h"
#include "window_fixture.h"

namespace quorvane {
namespace {

using Row = std::vector<std::string>;

class TableCommandsTest : public WindowTest {
 protected:
  // The user picks a kind in the chooser; `answer` is the reply to the question, if one is asked.
  void PickKind(TDataKind kind, bool answer = true) {
    dialogs.answers.push_back(answer);
    form->ComboBox2->setCurrentIndex(kind - 1);
    form->ComboBox2Change();
    dialogs.answers.clear();
  }

  // A table typed in as a user would: New, Append for each further row, then the cells.
  void TypeRows(const std::vector<Row>& rows) {
    form->NewBtnClick();
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (r > 0) form->AppendBtnClick();
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        form->StrGridSetEditText(static_cast<int>(c) + 1, static_cast<int>(r) + 1, QString::fromStdString(rows[r][c]));
      }
    }
  }

  // Input for coordinate data, then Import of a file holding `text` in layout 2 (name, N, E, Z, code).
  void ImportCoordinates(const std::string& text) {
    const QString file = PathOf(QStringLiteral("points.txt"));
    WriteFile(file, text);
    PickKind(dkCoordinate);
    form->InputBtnClick();
    form->ComboBox1->setCurrentIndex(1);
    dialogs.openNames.push_back(file);
    form->ImportBtnClick();
    ASSERT_EQ(form->PanelText(0), QStringLiteral("Entered successfully!"));
  }

  std::vector<Row> DataRows() const {
    std::vector<Row> rows;
    const Table& t = form->Grid();
    for (int r = 1; r < t.RowCount(); ++r) {
      Row row;
      for (int c = 0; c < t.ColCount(); ++c) row.emplace_back(t.Cell(c, r));
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(TableCommandsTest, KindChangeAskedAndAnswered) {
  TForm1& w = Start();
  PickKind(dkCoordinate);
  EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("Change data type: Would you want to clear all data?")});
  TypeRows({{"A"}, {"B"}, {"C"}, {"D"}, {"E"}});
  ASSERT_EQ(w.Grid().RowCount(), 6);

  PickKind(dkCode, false);
  EXPECT_EQ(w.ComboBox2->currentIndex(), 1);
  EXPECT_EQ(w.DataKind(), dkCoordinate);
  EXPECT_EQ(w.Grid().RowCount(), 6);

  PickKind(dkCode);
  EXPECT_EQ(w.DataKind(), dkCode);
  EXPECT_EQ(w.Grid().ColCount(), 2);
  EXPECT_EQ(w.Grid().RowCount(), 2);
  EXPECT_EQ(w.Grid().Cell(1, 0), "PCODE");
  EXPECT_EQ(w.Grid().Cell(0, 1), "1");
  EXPECT_EQ(w.PanelText(1), QStringLiteral("Total: 0"));

  // The kind that is already current asks nothing.
  dialogs.questions.clear();
  PickKind(dkCode);
  EXPECT_TRUE(dialogs.questions.isEmpty());
}

TEST_F(TableCommandsTest, EnabledCommandsFollowTheKind) {
  TForm1& w = Start();
  const std::vector<QWidget*> measureOnly = {w.OpenBtn, w.SaveBtn, w.ReceiveBtn};
  const std::vector<QWidget*> typedOnly = {w.InputBtn, w.NewBtn, w.SendBtn, w.PasteBtn, w.CopyBtn};
  for (TDataKind kind : {dkCoordinate, dkCode, dkMeasure}) {
    PickKind(kind);
    const bool measure = kind == dkMeasure;
    for (QWidget* widget : measureOnly) EXPECT_EQ(widget->isEnabled(), measure) << widget->objectName().toStdString();
    for (QWidget* widget : typedOnly) EXPECT_EQ(widget->isEnabled(), !measure) << widget->objectName().toStdString();
    EXPECT_TRUE(w.OutputBtn->isEnabled());
    EXPECT_EQ(w.StrGrid->editTriggers() != QAbstractItemView::NoEditTriggers, !measure);
  }
  // Chinese zero total after a kind change.
}

TEST_F(TableCommandsTest, ChineseTextsOfTheKindChangeAndTotal) {
  WriteIni("[Form]\nEnglish=0\n");
  TForm1& w = Start();
  PickKind(dkCoordinate);
  EXPECT_EQ(dialogs.questions.value(0), QStringLiteral("变更操作数据: 变更操作数据类型将清空当前数据，确认要变更吗？"));
  EXPECT_EQ(w.PanelText(1), QStringLiteral("总数: 0"));
}

TEST_F(TableCommandsTest, NewKeepsTheRowsEmptyAndReturnClearsPanelZero) {
  TForm1& w = Start();
  PickKind(dkCoordinate);
  TypeRows({{"A", "1", "2"}, {"B"}, {"C"}});
  const QString total = w.PanelText(1);
  w.NewBtnClick();
  EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet2);
  EXPECT_EQ(DataRows(), (std::vector<Row>{{"1", "", "", "", "", ""}, Row(6), Row(6)}));
  EXPECT_EQ(w.PanelText(1), total);

  w.OKBtnClick();
  EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet1);
  EXPECT_EQ(w.PanelText(0), QString());
}

TEST_F(TableCommandsTest, ExchangeReturnRemovesOnlyTheSeventhLayout) {
  TForm1& w = Start();
  w.BitBtn1Click();
  EXPECT_EQ(w.ComboBox1->count(), 6);
  w.ComboBox1->addItem(QStringLiteral("7) *.DXF"));
  w.ComboBox1->setCurrentIndex(6);
  w.BitBtn1Click();
  EXPECT_EQ(w.ComboBox1->count(), 6);
  EXPECT_EQ(w.ComboBox1->currentIndex(), -1);
  EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet1);
}

TEST_F(TableCommandsTest, RowCommandsKeepNumbersAndTotal) {
  TForm1& w = Start();
  PickKind(dkCoordinate);
  TypeRows({{"A"}, {"B"}, {"C"}});
  EXPECT_EQ(w.PanelText(1), QStringLiteral("Total: 3"));
  w.StrGrid->SetCurrentCell(1, 2);
  w.InsertBtnClick();
  EXPECT_EQ(w.Grid().Cell(1, 3), "B");
  EXPECT_EQ(w.Grid().Cell(0, 4), "4");
  EXPECT_EQ(w.PanelText(1), QStringLiteral("Total: 4"));

  dialogs.answers = {false};
  w.DelBtnClick();
  EXPECT_EQ(w.Grid().RowCount(), 5);
  dialogs.answers = {true};
  w.DelBtnClick();
  EXPECT_EQ(w.Grid().Cell(1, 2), "B");
  EXPECT_EQ(w.PanelText(1), QStringLiteral("Total: 3"));
  EXPECT_EQ(dialogs.questions.last(), QStringLiteral("Delete: Are you sure you want to delete files?"));
}

TEST_F(TableCommandsTest, DeleteOfTheLastRowBlanksItAndKeepsTheTotal) {
  TForm1& w = Start();
  PickKind(dkCode);
  TypeRows({{"TREE"}});
  w.ClearBtnClick();  // unanswered: nothing happens
  EXPECT_EQ(w.Grid().Cell(1, 1), "TREE");
  const QString total = w.PanelText(1);
  dialogs.answers = {true};
  w.DelBtnClick();
  EXPECT_EQ(DataRows(), (std::vector<Row>{{"", ""}}));
  EXPECT_EQ(w.PanelText(1), total);
}

TEST_F(TableCommandsTest, ClearKeepsTheLayout) {
  TForm1& w = Start();
  PickKind(dkCode);
  TypeRows({{"A"}, {"B"}});
  dialogs.answers = {true};
  w.ClearBtnClick();
  EXPECT_EQ(dialogs.questions.last(), QStringLiteral("Clear: Are you sure you want to clear all data?"));
  EXPECT_EQ(w.Grid().ColCount(), 2);
  EXPECT_EQ(w.Grid().Cell(1, 0), "PCODE");
  EXPECT_EQ(DataRows(), (std::vector<Row>{{"1", ""}}));
  EXPECT_EQ(w.PanelText(1), QStringLiteral("Total: 0"));
}

TEST_F(TableCommandsTest, SearchFindsDataRowsOnly) {
  TForm1& w = Start();
  PickKind(dkCoordinate);
  TypeRows({{"A"}, {"B"}, {"C"}, {"P1"}});
  w.Edit1->setText(QStringLiteral("p1"));
  w.SearchBtnClick();
  EXPECT_EQ(w.Grid().Row(), 4);
  EXPECT_EQ(w.StrGrid->currentIndex().row(), 3);
  w.Edit1->setText(QStringLiteral("PT#"));
  w.SearchBtnClick();
  EXPECT_EQ(w.Grid().Row(), 4);
  EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("You want to search the data does not exist!")});
}

TEST_F(TableCommandsTest, RefusedCellTextIsShownAndEmptied) {
  TForm1& w = Start();
  PickKind(dkCoordinate);
  w.StrGridSetEditText(1, 1, QStringLiteral("123456789"));
  w.StrGridSetEditText(2, 1, QStringLiteral("100000000"));
  w.StrGridSetEditText(3, 1, QStringLiteral("1234567.8901234"));
  w.StrGridSetEditText(4, 1, QStringLiteral("x"));
  w.StrGridSetEditText(1, 1, QStringLiteral("测点测点"));  // four Chinese characters: 8 bytes
  EXPECT_EQ(dialogs.messages, (QStringList{QStringLiteral("Too many char!"), QStringLiteral("Oversize or Undersize!"),
                                           QStringLiteral("Too many data!"), QStringLiteral("Illegal data type!")}));
  EXPECT_EQ(DataRows(), (std::vector<Row>{{"1", "\xB2\xE2\xB5\xE3\xB2\xE2\xB5\xE3", "", "", "", ""}}));
}

// Keys go where a user's would: to the grid, or to the cell editor it has open.
QWidget* KeyTarget(TForm1& w) {
  // A closed editor may linger until it is deleted: the open one is the visible one.
  for (auto* editor : w.StrGrid->findChildren<QLineEdit*>(QStringLiteral("StrGridEditor"))) {
    if (editor->isVisible()) return editor;
  }
  return w.StrGrid;
}

void TypeKeys(TForm1& w, const QString& keys) {
  for (QChar key : keys) QTest::keyClick(KeyTarget(w), key.toLatin1());
}

// The editor commits Enter, and a refusal is shown, through the event loop.
void PressEnter(TForm1& w) {
  QTest::keyClick(KeyTarget(w), Qt::Key_Return);
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

TEST_F(TableCommandsTest, TypingANegativeNumberSignFirstThenEnterMovesOn) {
  TForm1& w = Start();
  PickKind(dkCoordinate);
  w.show();
  w.StrGrid->SetCurrentCell(2, 1);
  TypeKeys(w, QStringLiteral("-12.5"));
  EXPECT_EQ(w.Grid().Cell(2, 1), "-12.5") << "checked and kept on every key";
  PressEnter(w);
  EXPECT_EQ(w.StrGrid->currentIndex().column(), 3);
  EXPECT_TRUE(dialogs.messages.isEmpty());

  // A lone sign left in the cell is refused when it is committed.
  TypeKeys(w, QStringLiteral("-"));
  PressEnter(w);
  EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Illegal data type!")});
  EXPECT_EQ(w.Grid().Cell(3, 1), "");

  // A refused key empties the cell and the editor; the user starts the value again.
  w.StrGrid->SetCurrentCell(4, 1);
  TypeKeys(w, QStringLiteral("1x"));
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(dialogs.messages.value(1), QStringLiteral("Illegal data type!"));
  EXPECT_EQ(w.Grid().Cell(4, 1), "");
  TypeKeys(w, QStringLiteral("7"));
  EXPECT_EQ(w.Grid().Cell(4, 1), "7");
  PressEnter(w);

  // Escape gives the cell its text back.
  w.StrGrid->SetCurrentCell(2, 1);
  TypeKeys(w, QStringLiteral("7"));
  EXPECT_EQ(w.Grid().Cell(2, 1), "7");
  QTest::keyClick(KeyTarget(w), Qt::Key_Escape);
  EXPECT_EQ(w.Grid().Cell(2, 1), "-12.5");

  // Measurement data is not typed into.
  PickKind(dkMeasure);
  w.StrGrid->SetCurrentCell(2, 1);
  TypeKeys(w, QStringLiteral("5"));
  EXPECT_EQ(w.Grid().Cell(2, 1), "");
}

// Values a file may hold but a user could not type: more digits than a typed number, names and codes
// of nine bytes (the binary coordinate record allows them).
const std::string kLongValues =
    "P1,4321234.567890,512345.123456,12.345678,C\r\n"
    "BOUNDARY1,1,2,,FENCEPOST\r\n";

TEST_F(TableCommandsTest, AnEditorOpenedAndClosedUntouchedKeepsTheCell) {
  TForm1& w = Start();
  ImportCoordinates(kLongValues);
  w.show();
  const auto imported = DataRows();
  for (const auto& [col, row] : {std::pair{2, 1}, {3, 1}, {4, 1}, {1, 2}, {5, 2}, {4, 2}}) {
    w.StrGrid->SetCurrentCell(col, row);
    QTest::keyClick(KeyTarget(w), Qt::Key_F2);
    PressEnter(w);
  }
  EXPECT_EQ(DataRows(), imported);
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('|')).toStdString();

  // What the user types is still checked: one more byte after the long name is refused.
  w.StrGrid->SetCurrentCell(1, 2);
  QTest::keyClick(KeyTarget(w), Qt::Key_F2);
  QTest::keyClick(KeyTarget(w), Qt::Key_End);
  TypeKeys(w, QStringLiteral("X"));
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  PressEnter(w);
  EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Too many char!")});
  EXPECT_EQ(w.Grid().Cell(1, 2), "");
}

TEST_F(TableCommandsTest, AnImportedTableCopiesAndPastesBack) {
  TForm1& w = Start();
  ImportCoordinates(kLongValues);
  const auto imported = DataRows();
  w.CopyBtnClick();
  dialogs.answers = {true};
  w.PasteBtnClick();
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(DataRows(), imported);
  EXPECT_EQ(w.PanelText(0), QStringLiteral("Paste successfully!"));
  EXPECT_EQ(w.PanelText(1), QStringLiteral("Total: 2")) << "the total follows the pasted rows";
}

TEST_F(TableCommandsTest, CopyRefusesCellsTheCodePageCannotRead) {
  TForm1& w = Start();
  // A UTF-8 file imported into a GBK table: the last byte of the code's UTF-8 is no GBK character.
  ImportCoordinates("P1,1,2,3,C\r\nP2,4,5,6,\xE7\x82\xB9\r\n");
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  w.CopyBtnClick();
  EXPECT_EQ(dialogs.messages,
            QStringList{QStringLiteral("Row 2 holds bytes the code page GBK cannot read; nothing was copied!")});
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(TableCommandsTest, AWheelNotchOverTheKindChooserChangesNothing) {
  TForm1& w = Start();
  w.show();
  for (bool focused : {false, true}) {
    if (focused) w.ComboBox2->setFocus();
    const QPointF at(5, 5);
    QWheelEvent notch(at, w.ComboBox2->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.ComboBox2, &notch);
    EXPECT_EQ(w.ComboBox2->currentIndex(), 0) << focused;
    EXPECT_TRUE(dialogs.questions.isEmpty()) << focused;
    EXPECT_EQ(w.DataKind(), dkMeasure);
  }
}

TEST_F(TableCommandsTest, CopyThenPasteGivesTheSameTable) {
  TForm1& w = Start();
  struct Case {
    TDataKind kind;
    std::vector<Row> rows;
  };
  const Case cases[] = {
      {dkCoordinate, {{"P1", "1.5", "-2", "3", "C1"}, {"", "4", "5", "", ""}, {"测点", "7", "8", "9", "树"}}},
      {dkCode, {{"TREE"}, {"测点"}, {"WALL"}}},
  };
  for (const auto& c : cases) {
    PickKind(c.kind);
    TypeRows(c.rows);
    const auto typed = DataRows();
    w.CopyBtnClick();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith(QStringLiteral("\r\n")));

    dialogs.answers = {true};
    w.ClearBtnClick();
    dialogs.answers = {true};
    w.PasteBtnClick();
    EXPECT_EQ(DataRows(), typed) << c.kind;
    EXPECT_EQ(w.PanelText(0), QStringLiteral("Paste successfully!"));
  }
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(TableCommandsTest, PasteRefusals) {
  TForm1& w = Start();
  QGuiApplication::clipboard()->setText(QStringLiteral("P1\t1\t2\r\n"));
  dialogs.answers = {true};
  w.PasteBtnClick();
  EXPECT_EQ(dialogs.messages.value(0), QStringLiteral("Unable to paste measure file!"));
  EXPECT_EQ(dialogs.questions.value(0), QStringLiteral("Paste new data: Would you want to clear all data?"));

  PickKind(dkCoordinate);
  TypeRows({{"KEEP", "1", "2"}});
  QGuiApplication::clipboard()->clear();
  dialogs.answers = {true};
  w.PasteBtnClick();
  EXPECT_EQ(dialogs.messages.value(1), QStringLiteral("No any data!"));
  EXPECT_EQ(w.Grid().Cell(1, 1), "KEEP");

  QGuiApplication::clipboard()->setText(QStringLiteral("P1\t1\t2\r\nP2\tx\t2\r\n"));
  dialogs.answers = {false};
  w.PasteBtnClick();
  EXPECT_EQ(w.Grid().Cell(1, 1), "KEEP");
  dialogs.answers = {true};
  w.PasteBtnClick();
  EXPECT_EQ(dialogs.messages.value(2), QStringLiteral("Input error data!"));
  EXPECT_EQ(DataRows(), (std::vector<Row>{{"1", "", "", "", "", ""}}));

  // A failed paste after a successful one: no success left in panel 0, and the total of the emptied table.
  QGuiApplication::clipboard()->setText(QStringLiteral("P1\t1\t2\r\nP2\t3\t4\r\n"));
  dialogs.answers = {true};
  w.PasteBtnClick();
  ASSERT_EQ(w.PanelText(1), QStringLiteral("Total: 2"));
  QGuiApplication::clipboard()->setText(QStringLiteral("P1\t1\t2\r\nP2\tx\t2\r\n"));
  dialogs.answers = {true};
  w.PasteBtnClick();
  EXPECT_EQ(dialogs.messages.value(3), QStringLiteral("Input error data!"));
  EXPECT_EQ(w.PanelText(0), QString());
  EXPECT_EQ(w.PanelText(1), QStringLiteral("Total: 0"));
}

TEST(FileDialogs, TheSuffixFollowsTheChosenFilter) {
  EXPECT_EQ(SuffixOf(QStringLiteral("GTS-7 File(*.gt7)")), QStringLiteral("gt7"));
  EXPECT_EQ(SuffixOf(QStringLiteral("Any File(*.*)")), QString());
  EXPECT_EQ(SuffixOf(QStringLiteral("Text File (*.txt)")), QStringLiteral("txt"));
}

}  // namespace
}  // namespace quorvane
