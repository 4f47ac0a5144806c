#include <QApplication>
#include <QComboBox>
#include <QDir>

#include "../platform/file_size_limit.h"
#include "files/gts7_writer.h"
#include "window_fixture.h"

namespace quorvane {
namespace {

class OpenSaveTest : public WindowTest {
 protected:
  static void Open(TForm1& w) {
    w.OpenBtnClick();
    WaitForFileWork(w);
  }
  static void Save(TForm1& w) {
    w.SaveBtnClick();
    WaitForFileWork(w);
  }
};

const std::string kJob =
    "STA     ,P1,1.5000,NONAME,\r\n"
    "NEZ     ,1000.0000,2000.0000,50.0000,\r\n"
    "SD      ,P3,1.6000,,\r\n"
    "HVD     ,123.4530,90.0000,25.1230,\r\n"
    "SC      ,P5,1.6000,WALL,\r\n"
    "NEZ     ,1200.0000,2100.0000,51.0000,\r\n";

TEST_F(OpenSaveTest, OpenTextFileFillsRowsAndStatus) {
  TForm1& w = StartWithFile(QStringLiteral("job.mea"), kJob.substr(0, kJob.rfind("NEZ")));  // five lines
  Open(w);
  EXPECT_EQ(dialogs.filters.value(0),
            QStringLiteral("Measure File(*.mea)|*.mea|Csv File(*.csv)|*.csv|Text File(*.txt)|*.txt|Any File(*.*)|*.*"));
  EXPECT_TRUE(dialogs.messages.isEmpty());
  ASSERT_EQ(w.Grid().RowCount(), 6);
  EXPECT_EQ(w.Grid().Cell(1, 4), "HVD");
  EXPECT_EQ(w.Grid().Cell(4, 4), "25.1230");
  EXPECT_EQ(w.Grid().Cell(0, 5), "5");
  EXPECT_EQ(w.PanelText(1), QStringLiteral("Total: 2"));
  EXPECT_EQ(w.PanelText(2), PathOf(QStringLiteral("job.mea")));
  EXPECT_EQ(w.DataKind(), dkMeasure);
}

TEST_F(OpenSaveTest, CancelledOpenChangesNothing) {
  TForm1& w = Start();
  Open(w);
  EXPECT_EQ(w.Grid().RowCount(), 2);
  EXPECT_EQ(w.PanelText(1), QStringLiteral("总计: 0"));
}

TEST_F(OpenSaveTest, ProbeFailureLeavesTableAndStatusAlone) {
  TForm1& w = StartWithFile(QStringLiteral("job.mea"), kJob);
  Open(w);
  WriteFile(PathOf(QStringLiteral("empty.mea")), "");
  dialogs.openNames.push_back(PathOf(QStringLiteral("empty.mea")));
  dialogs.openNames.push_back(PathOf(QStringLiteral("missing.mea")));
  Open(w);
  Open(w);
  EXPECT_EQ(dialogs.messages, (QStringList{QStringLiteral("file is empty"), QStringLiteral("unable to open file")}));
  EXPECT_EQ(w.Grid().RowCount(), 7);
  EXPECT_EQ(w.PanelText(1), QStringLiteral("Total: 3"));
  EXPECT_EQ(w.PanelText(2), PathOf(QStringLiteral("job.mea")));
}

TEST_F(OpenSaveTest, DamagedBinaryFileIsReportedAndLoadsNothing) {
  const struct {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      // Kind byte 1, then a record type 9.
      {"bad.txt", std::string("\x01\x09", 2), "undefined data type in file"},
      // Kind byte 1, then a 40-byte angle record whose height (bytes 20..23) is a float NaN.
      {"nan.mea",
       std::string("\x01\x02", 2) + std::string(19, '\0') + std::string("\0\0\xC0\x7F", 4) + std::string(16, '\0'),
       "bad data in file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.messages.clear();
    TForm1& w = StartWithFile(QString::fromLatin1(c.name), c.bytes);
    Open(w);
    EXPECT_EQ(dialogs.messages, QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(w.Grid().RowCount(), 1);
    EXPECT_EQ(w.PanelText(1), QStringLiteral("Total: 0"));
    EXPECT_EQ(w.PanelText(2), PathOf(QString::fromLatin1(c.name)));
  }
}

TEST_F(OpenSaveTest, BinaryMessagesInChinese) {
  WriteIni("[Form]\nEnglish=0\n");
  TForm1& w = StartWithFile(QStringLiteral("bad.mea"), std::string("\x07", 1));
  Open(w);
  EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("文件格式错误")});
  EXPECT_EQ(w.PanelText(1), QStringLiteral("总数: 0"));
}

TEST_F(OpenSaveTest, SaveWritesMeasurementTextThatOpensToTheSameRows) {
  // A Chinese first point name ("测点", GBK) must not make the file look binary.
  const std::string job = "STA     ,\xB2\xE2\xB5\xE3,1.5000,NONAME,\r\nNEZ     ,1.0000,2.0000,3.0000,\r\n";
  TForm1& w = StartWithFile(QStringLiteral("in.mea"), job);
  Open(w);
  ASSERT_EQ(w.Grid().Cell(2, 1), "\xB2\xE2\xB5\xE3");
  dialogs.saveNames.push_back(PathOf(QStringLiteral("out.mea")));
  Save(w);
  EXPECT_EQ(dialogs.filters.value(1),
            QStringLiteral("Measure File(*.mea)|*.mea|GTS-7 File(*.gt7)|*.gt7|Csv File(*.csv)|*.csv|Text "
                           "File(*.txt)|*.txt|Any File(*.*)|*.*"));
  EXPECT_EQ(dialogs.suffixes.value(0), QStringLiteral("txt"));
  EXPECT_TRUE(dialogs.questions.isEmpty());
  EXPECT_EQ(ReadFile(PathOf(QStringLiteral("out.mea"))), job);

  dialogs.openNames.push_back(PathOf(QStringLiteral("out.mea")));
  Open(w);
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_EQ(w.Grid().Cell(2, 1), "\xB2\xE2\xB5\xE3");
  EXPECT_EQ(w.Grid().Cell(4, 2), "3.0000");
}

TEST_F(OpenSaveTest, CancelledSaveWritesNothingAndAsksNothing) {
  TForm1& w = StartWithFile(QStringLiteral("in.mea"), kJob);
  Open(w);
  Save(w);
  EXPECT_EQ(dialogs.filters.size(), 2);
  EXPECT_TRUE(dialogs.questions.isEmpty());
  EXPECT_EQ(dialogs.maskQuestions, 0);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{QStringLiteral("in.mea")}));
}

TEST_F(OpenSaveTest, ReplaceQuestionNoKeepsTheFileYesReplacesIt) {
  TForm1& w = StartWithFile(QStringLiteral("in.mea"), kJob);
  Open(w);
  WriteFile(PathOf(QStringLiteral("old.mea")), "old");
  dialogs.saveNames = {PathOf(QStringLiteral("old.mea")), PathOf(QStringLiteral("old.mea"))};
  dialogs.answers = {false, true};
  Save(w);
  EXPECT_EQ(ReadFile(PathOf(QStringLiteral("old.mea"))), "old");
  Save(w);
  EXPECT_EQ(ReadFile(PathOf(QStringLiteral("old.mea"))), kJob);
  EXPECT_EQ(dialogs.questions.value(0),
            QStringLiteral("File replace: Do you really want to replace the current file?"));
}

TEST_F(OpenSaveTest, Gts7SaveAsksForTheGroupsAndWritesTheChosenOnes) {
  TForm1& w = StartWithFile(QStringLiteral("in.mea"), kJob);
  Open(w);
  const QString target = PathOf(QStringLiteral("site4.gt7"));
  dialogs.saveNames = {target, target};
  dialogs.masks = {std::nullopt, smAngle | smDistance};
  Save(w);  // options cancelled: nothing written
  EXPECT_EQ(ReadFile(target), "<missing>");
  Save(w);
  EXPECT_EQ(dialogs.maskQuestions, 2);
  EXPECT_EQ(ReadFile(target),
            "JOB     site4,\r\nINST    TotalStation\r\nUNITS   M,D\r\nSTN     P1,1.5000,NONAME\r\n"
            "XYZ     2000.0000,1000.0000,50.0000\r\nSS      P3,1.6000,\r\nSD      123.4530,90.0000,25.1230\r\n");
}

TEST_F(OpenSaveTest, UpperCaseGt7GetsMeasurementText) {
  TForm1& w = StartWithFile(QStringLiteral("in.mea"), kJob);
  Open(w);
  dialogs.saveNames.push_back(PathOf(QStringLiteral("SITE.GT7")));
  Save(w);
  EXPECT_EQ(dialogs.maskQuestions, 0);
  EXPECT_EQ(ReadFile(PathOf(QStringLiteral("SITE.GT7"))), kJob);
}

TEST_F(OpenSaveTest, FailedSaveIsReportedAndKeepsTheOldFile) {
  TForm1& w = StartWithFile(QStringLiteral("in.mea"), kJob);
  Open(w);
  WriteFile(PathOf(QStringLiteral("blocker")), "x");
  dialogs.saveNames.push_back(PathOf(QStringLiteral("blocker/out.mea")));
  Save(w);
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_EQ(dialogs.errors[0], QStringLiteral("Cannot create file ") + PathOf(QStringLiteral("blocker/out.mea")));
  EXPECT_EQ(ReadFile(PathOf(QStringLiteral("blocker"))), "x");
}

// The disk fills up during the save (a file size limit stands in for it, as it stops root too).
TEST_F(OpenSaveTest, FullDiskKeepsTheEarlierFileAndSaysWhy) {
  TForm1& w = StartWithFile(QStringLiteral("in.mea"), kJob);
  Open(w);
  WriteFile(PathOf(QStringLiteral("old.mea")), "earlier");
  dialogs.saveNames.push_back(PathOf(QStringLiteral("old.mea")));
  dialogs.answers = {true};
  {
    ScopedFileSizeLimit limit(8);
    ASSERT_TRUE(limit.Active());
    Save(w);
  }
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_EQ(dialogs.errors[0], QStringLiteral("Stream write error"));
  EXPECT_EQ(ReadFile(PathOf(QStringLiteral("old.mea"))), "earlier");
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

// A window destroyed while shown (the session ends) hides its grid one last
// time, which asks the model for its headers: the table must still be there.
TEST_F(OpenSaveTest, ShownWindowWithAJobIsDestroyedCleanly) {
  TForm1& w = StartWithFile(QStringLiteral("job.mea"), kJob);
  w.show();
  QApplication::processEvents();
  Open(w);
  form.reset();
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

// The window writes the same bytes as quorvane-cli: both are checked against one set of golden files.
TEST_F(OpenSaveTest, SavesMatchTheGoldenFiles) {
  TForm1& w = Start();
  const QString data = QStringLiteral(QUORVANE_TEST_DATA);
  dialogs.openNames.push_back(data + QStringLiteral("/mixed_job.mea"));
  Open(w);
  ASSERT_TRUE(dialogs.messages.isEmpty());
  for (const char* name : {"mixed_job.txt", "mixed_keep5.gt7", "mixed_keep7.gt7"}) {
    dialogs.saveNames.push_back(PathOf(QLatin1String(name)));
  }
  dialogs.masks = {smAngle | smCoordinate, smAngle | smDistance | smCoordinate};
  for (int i = 0; i < 3; ++i) Save(w);
  for (const char* name : {"mixed_job.txt", "mixed_keep5.gt7", "mixed_keep7.gt7"}) {
    EXPECT_EQ(ReadFile(PathOf(QLatin1String(name))), ReadFile(data + QLatin1Char('/') + QLatin1String(name))) << name;
  }
}

}  // namespace
}  // namespace quorvane

#include <QAction>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>

#include "../core/record_builder.h"
#include "files/measure_text_writer.h"

namespace quorvane {
namespace {

// A binary job large enough that reading or writing it takes a while: stations with
// coordinates and observations with angles and distance, in turn.
std::string LargeJob(int records) {
  std::vector<test_records::Record> list;
  list.reserve(static_cast<std::size_t>(records));
  for (int i = 0; i < records; ++i) {
    const std::string name = "P" + std::to_string(i);
    list.push_back(i % 2 == 0 ? test_records::Coordinates(1, name, "CODE", 1.5f, 1000.0 + i, 2000.0 + i, 50.0)
                              : test_records::Angles(3, name, "", 1.6f, (i * 37) % 1296000, 324000, 25.123));
  }
  return test_records::RecordFile(list);
}

// What a user could reach while the work runs.
struct WindowState {
  bool seen = false;
  bool working = false;
  bool open = false, save = false, receive = false, kind = false, history = false, editing = false;
  int rows = 0;
  QString panel0;
};

WindowState StateOf(const TForm1& w) {
  return {true,
          w.FileWorkRunning(),
          w.OpenBtn->isEnabled(),
          w.SaveBtn->isEnabled(),
          w.ReceiveBtn->isEnabled(),
          w.ComboBox2->isEnabled(),
          w.HistoryAction->isEnabled(),
          w.StrGrid->Editing(),
          w.Grid().RowCount(),
          w.PanelText(0)};
}

// An event posted before the click is handled by the event loop after the click
// returned: with the file read on the GUI thread it would find the job loaded.
TEST_F(OpenSaveTest, LargeOpenKeepsTheEventLoopRunningWithTheWindowLocked) {
  constexpr int kRecords = 200000;
  TForm1& w = StartWithFile(QStringLiteral("large.mea"), LargeJob(kRecords));
  const QString welcome = w.PanelText(0);
  WindowState during;
  QTimer::singleShot(0, &w, [&] { during = StateOf(w); });
  w.OpenBtnClick();
  ASSERT_TRUE(w.FileWorkRunning());
  WaitForFileWork(w);

  ASSERT_TRUE(during.seen);
  EXPECT_TRUE(during.working);
  EXPECT_EQ(during.rows, 2) << "the table changes only once the file is read";
  EXPECT_EQ(during.panel0, QStringLiteral("Opening..."));
  EXPECT_FALSE(during.open || during.save || during.receive || during.kind || during.history || during.editing);

  const WindowState after = StateOf(w);
  EXPECT_TRUE(after.open && after.save && after.receive && after.kind && after.history);
  EXPECT_FALSE(after.editing) << "measurement cells are never typed into";
  EXPECT_EQ(after.panel0, welcome);
  EXPECT_EQ(after.rows, 2 * kRecords + 1);
  EXPECT_EQ(w.PanelText(1), QStringLiteral("Total: 200000"));
  EXPECT_EQ(w.Grid().Cell(2, 2 * kRecords - 1), "P199999");
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(OpenSaveTest, SaveSaysSoInChineseAndLocksTheWindowUntilTheFileIsWritten) {
  WriteIni("[Form]\nEnglish=0\n");
  TForm1& w = StartWithFile(QStringLiteral("in.mea"), kJob);
  Open(w);
  const QString before = w.PanelText(0);
  dialogs.saveNames.push_back(PathOf(QStringLiteral("out.mea")));
  WindowState during;
  QTimer::singleShot(0, &w, [&] { during = StateOf(w); });
  w.SaveBtnClick();
  WaitForFileWork(w);

  ASSERT_TRUE(during.seen);
  EXPECT_TRUE(during.working);
  EXPECT_EQ(during.panel0, QStringLiteral("正在保存..."));
  EXPECT_FALSE(during.open || during.save || during.receive || during.kind || during.history);
  const WindowState after = StateOf(w);
  EXPECT_TRUE(after.open && after.save && after.receive && after.kind && after.history);
  EXPECT_EQ(after.panel0, before);
  EXPECT_EQ(ReadFile(PathOf(QStringLiteral("out.mea"))), kJob);
}

// The window closes, or goes, while the job is being written: the file is complete all the same.
TEST_F(OpenSaveTest, ClosingOrDestroyingTheWindowDuringASaveLeavesTheWholeFile) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "closed");
    TForm1& w = StartWithFile(QStringLiteral("large.mea"), LargeJob(200000));
    Open(w);
    const std::string expected = MeasureTextBytes(w.Grid());
    const QString target = PathOf(destroy ? QStringLiteral("destroyed.mea") : QStringLiteral("closed.mea"));
    dialogs.saveNames.push_back(target);
    w.SaveBtnClick();
    ASSERT_TRUE(w.FileWorkRunning());
    if (destroy) {
      form.reset();
    } else {
      w.close();
      EXPECT_FALSE(w.FileWorkRunning());
    }
    EXPECT_EQ(ReadFile(target).size(), expected.size());
    EXPECT_TRUE(ReadFile(target) == expected);
    EXPECT_TRUE(dialogs.errors.isEmpty());
  }
}

// A save that fails while the window closes is still reported.
TEST_F(OpenSaveTest, FailedSaveDuringCloseIsReported) {
  TForm1& w = StartWithFile(QStringLiteral("in.mea"), kJob);
  Open(w);
  WriteFile(PathOf(QStringLiteral("blocker")), "x");
  dialogs.saveNames.push_back(PathOf(QStringLiteral("blocker/out.mea")));
  w.SaveBtnClick();
  w.close();
  EXPECT_EQ(dialogs.errors,
            QStringList{QStringLiteral("Cannot create file ") + PathOf(QStringLiteral("blocker/out.mea"))});
}

// Going while a file is read: nothing of it reaches a window that is gone.
TEST_F(OpenSaveTest, WindowDestroyedDuringAnOpenGoesCleanly) {
  TForm1& w = StartWithFile(QStringLiteral("large.mea"), LargeJob(200000));
  w.show();
  w.OpenBtnClick();
  ASSERT_TRUE(w.FileWorkRunning());
  form.reset();
  QApplication::processEvents();
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

}  // namespace
}  // namespace quorvane
