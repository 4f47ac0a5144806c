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
  TForm1& StartWithFile(const QString& name, const std::string& bytes) {
    WriteFile(PathOf(name), bytes);
    TForm1& w = Start();
    dialogs.openNames.push_back(PathOf(name));
    return w;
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
  w.OpenBtnClick();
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
  w.OpenBtnClick();
  EXPECT_EQ(w.Grid().RowCount(), 2);
  EXPECT_EQ(w.PanelText(1), QStringLiteral("总计: 0"));
}

TEST_F(OpenSaveTest, ProbeFailureLeavesTableAndStatusAlone) {
  TForm1& w = StartWithFile(QStringLiteral("job.mea"), kJob);
  w.OpenBtnClick();
  WriteFile(PathOf(QStringLiteral("empty.mea")), "");
  dialogs.openNames.push_back(PathOf(QStringLiteral("empty.mea")));
  dialogs.openNames.push_back(PathOf(QStringLiteral("missing.mea")));
  w.OpenBtnClick();
  w.OpenBtnClick();
  EXPECT_EQ(dialogs.messages, (QStringList{QStringLiteral("file is empty"), QStringLiteral("unable to open file")}));
  EXPECT_EQ(w.Grid().RowCount(), 7);
  EXPECT_EQ(w.PanelText(1), QStringLiteral("Total: 3"));
  EXPECT_EQ(w.PanelText(2), PathOf(QStringLiteral("job.mea")));
}

TEST_F(OpenSaveTest, DamagedBinaryFileIsReportedAndLoadsNothing) {
  // Kind byte 1, then a record type 9.
  TForm1& w = StartWithFile(QStringLiteral("bad.txt"), std::string("\x01\x09", 2));
  w.OpenBtnClick();
  EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("undefined data type in file")});
  EXPECT_EQ(w.Grid().RowCount(), 1);
  EXPECT_EQ(w.PanelText(1), QStringLiteral("Total: 0"));
  EXPECT_EQ(w.PanelText(2), PathOf(QStringLiteral("bad.txt")));
}

TEST_F(OpenSaveTest, BinaryMessagesInChinese) {
  WriteIni("[Form]\nEnglish=0\n");
  TForm1& w = StartWithFile(QStringLiteral("bad.mea"), std::string("\x07", 1));
  w.OpenBtnClick();
  EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("文件格式错误")});
  EXPECT_EQ(w.PanelText(1), QStringLiteral("总数: 0"));
}

TEST_F(OpenSaveTest, SaveWritesMeasurementTextThatOpensToTheSameRows) {
  // A Chinese first point name ("测点", GBK) must not make the file look binary.
  const std::string job = "STA     ,\xB2\xE2\xB5\xE3,1.5000,NONAME,\r\nNEZ     ,1.0000,2.0000,3.0000,\r\n";
  TForm1& w = StartWithFile(QStringLiteral("in.mea"), job);
  w.OpenBtnClick();
  ASSERT_EQ(w.Grid().Cell(2, 1), "\xB2\xE2\xB5\xE3");
  dialogs.saveNames.push_back(PathOf(QStringLiteral("out.mea")));
  w.SaveBtnClick();
  EXPECT_EQ(dialogs.filters.value(1),
            QStringLiteral("Measure File(*.mea)|*.mea|GTS-7 File(*.gt7)|*.gt7|Csv File(*.csv)|*.csv|Text "
                           "File(*.txt)|*.txt|Any File(*.*)|*.*"));
  EXPECT_EQ(dialogs.suffixes.value(0), QStringLiteral("txt"));
  EXPECT_TRUE(dialogs.questions.isEmpty());
  EXPECT_EQ(ReadFile(PathOf(QStringLiteral("out.mea"))), job);

  dialogs.openNames.push_back(PathOf(QStringLiteral("out.mea")));
  w.OpenBtnClick();
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_EQ(w.Grid().Cell(2, 1), "\xB2\xE2\xB5\xE3");
  EXPECT_EQ(w.Grid().Cell(4, 2), "3.0000");
}

TEST_F(OpenSaveTest, CancelledSaveWritesNothingAndAsksNothing) {
  TForm1& w = StartWithFile(QStringLiteral("in.mea"), kJob);
  w.OpenBtnClick();
  w.SaveBtnClick();
  EXPECT_EQ(dialogs.filters.size(), 2);
  EXPECT_TRUE(dialogs.questions.isEmpty());
  EXPECT_EQ(dialogs.maskQuestions, 0);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{QStringLiteral("in.mea")}));
}

TEST_F(OpenSaveTest, ReplaceQuestionNoKeepsTheFileYesReplacesIt) {
  TForm1& w = StartWithFile(QStringLiteral("in.mea"), kJob);
  w.OpenBtnClick();
  WriteFile(PathOf(QStringLiteral("old.mea")), "old");
  dialogs.saveNames = {PathOf(QStringLiteral("old.mea")), PathOf(QStringLiteral("old.mea"))};
  dialogs.answers = {false, true};
  w.SaveBtnClick();
  EXPECT_EQ(ReadFile(PathOf(QStringLiteral("old.mea"))), "old");
  w.SaveBtnClick();
  EXPECT_EQ(ReadFile(PathOf(QStringLiteral("old.mea"))), kJob);
  EXPECT_EQ(dialogs.questions.value(0),
            QStringLiteral("File replace: Do you really want to replace the current file?"));
}

TEST_F(OpenSaveTest, Gts7SaveAsksForTheGroupsAndWritesTheChosenOnes) {
  TForm1& w = StartWithFile(QStringLiteral("in.mea"), kJob);
  w.OpenBtnClick();
  const QString target = PathOf(QStringLiteral("site4.gt7"));
  dialogs.saveNames = {target, target};
  dialogs.masks = {std::nullopt, smAngle | smDistance};
  w.SaveBtnClick();  // options cancelled: nothing written
  EXPECT_EQ(ReadFile(target), "<missing>");
  w.SaveBtnClick();
  EXPECT_EQ(dialogs.maskQuestions, 2);
  EXPECT_EQ(ReadFile(target),
            "JOB     site4,\r\nINST    TotalStation\r\nUNITS   M,D\r\nSTN     P1,1.5000,NONAME\r\n"
            "XYZ     2000.0000,1000.0000,50.0000\r\nSS      P3,1.6000,\r\nSD      123.4530,90.0000,25.1230\r\n");
}

TEST_F(OpenSaveTest, UpperCaseGt7GetsMeasurementText) {
  TForm1& w = StartWithFile(QStringLiteral("in.mea"), kJob);
  w.OpenBtnClick();
  dialogs.saveNames.push_back(PathOf(QStringLiteral("SITE.GT7")));
  w.SaveBtnClick();
  EXPECT_EQ(dialogs.maskQuestions, 0);
  EXPECT_EQ(ReadFile(PathOf(QStringLiteral("SITE.GT7"))), kJob);
}

TEST_F(OpenSaveTest, FailedSaveIsReportedAndKeepsTheOldFile) {
  TForm1& w = StartWithFile(QStringLiteral("in.mea"), kJob);
  w.OpenBtnClick();
  WriteFile(PathOf(QStringLiteral("blocker")), "x");
  dialogs.saveNames.push_back(PathOf(QStringLiteral("blocker/out.mea")));
  w.SaveBtnClick();
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_EQ(dialogs.errors[0], QStringLiteral("Cannot create file ") + PathOf(QStringLiteral("blocker/out.mea")));
  EXPECT_EQ(ReadFile(PathOf(QStringLiteral("blocker"))), "x");
}

// The disk fills up during the save (a file size limit stands in for it, as it stops root too).
TEST_F(OpenSaveTest, FullDiskKeepsTheEarlierFileAndSaysWhy) {
  TForm1& w = StartWithFile(QStringLiteral("in.mea"), kJob);
  w.OpenBtnClick();
  WriteFile(PathOf(QStringLiteral("old.mea")), "earlier");
  dialogs.saveNames.push_back(PathOf(QStringLiteral("old.mea")));
  dialogs.answers = {true};
  {
    ScopedFileSizeLimit limit(8);
    ASSERT_TRUE(limit.Active());
    w.SaveBtnClick();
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
  w.OpenBtnClick();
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
  w.OpenBtnClick();
  ASSERT_TRUE(dialogs.messages.isEmpty());
  for (const char* name : {"mixed_job.txt", "mixed_keep5.gt7", "mixed_keep7.gt7"}) {
    dialogs.saveNames.push_back(PathOf(QLatin1String(name)));
  }
  dialogs.masks = {smAngle | smCoordinate, smAngle | smDistance | smCoordinate};
  for (int i = 0; i < 3; ++i) w.SaveBtnClick();
  for (const char* name : {"mixed_job.txt", "mixed_keep5.gt7", "mixed_keep7.gt7"}) {
    EXPECT_EQ(ReadFile(PathOf(QLatin1String(name))), ReadFile(data + QLatin1Char('/') + QLatin1String(name))) << name;
  }
}

}  // namespace
}  // namespace quorvane
