#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <string>
#include <vector>

#include "model/data_kind.h"
#include "model/table.h"
#include "model/table_ops.h"
#include "platform/code_page.h"
#include "ui/file_jobs.h"
#include "ui/grid_model.h"
#include "ui/grid_view.h"
#include "ui/plan_state.h"

// The window's controllers on their own, without a window around them.

namespace quorvane {
namespace {

class FileJobsTest : public ::testing::Test {
 protected:
  FileJobsTest() : codePage(QStringLiteral("GBK")), model(table, codePage), grid(model) {
    model.Rebuild([](Table& t) { LoadMeasureLines(t, dkMeasure, {"STA     ,P1,1.5,C"}, Lang::English); });
    panel0.setText(QStringLiteral("before"));
    grid.SetEditing(true);
  }

  // Runs a job to its end and notes what the window showed inside `done`.
  void RunToEnd(FileJobs& jobs, bool failed) {
    QSignalSpy ended(&jobs, &FileJobs::Ended);
    jobs.Run(
        QStringLiteral("working"), [] { return 42; },
        [&](int result) {
          EXPECT_EQ(result, 42);
          seenInDone.push_back(panel0.text().toStdString());
          seenInDone.push_back(grid.Editing() ? "editing" : "not editing");
          seenInDone.push_back(locks.back() ? "locked" : "unlocked");
          if (failed) jobs.LeavePanelEmpty();
        });
    EXPECT_TRUE(jobs.Running());
    EXPECT_EQ(panel0.text(), QStringLiteral("working"));
    EXPECT_FALSE(grid.Editing());
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_FALSE(jobs.Running());
  }

  Table table;
  CodePage codePage;
  GridModel model;
  GridView grid;
  QLabel panel0;
  std::vector<bool> locks;
  std::vector<std::string> seenInDone;
};

TEST_F(FileJobsTest, TheWindowIsLockedWhileAJobRunsAndGivenBackAfterItsResult) {
  FileJobs jobs([this](bool locked) { locks.push_back(locked); }, grid, panel0);
  RunToEnd(jobs, false);
  EXPECT_EQ(seenInDone, (std::vector<std::string>{"working", "not editing", "locked"}))
      << "the result is shown while the window is still locked";
  EXPECT_EQ(locks, (std::vector<bool>{true, false}));
  EXPECT_EQ(panel0.text(), QStringLiteral("before"));
  EXPECT_TRUE(grid.Editing());

  // Editing that was off stays off.
  grid.SetEditing(false);
  RunToEnd(jobs, false);
  EXPECT_FALSE(grid.Editing());
}

TEST_F(FileJobsTest, AFailedCommandLeavesPanelZeroEmpty) {
  FileJobs jobs([this](bool locked) { locks.push_back(locked); }, grid, panel0);
  RunToEnd(jobs, true);
  EXPECT_EQ(panel0.text(), QString());
  EXPECT_EQ(locks, (std::vector<bool>{true, false}));
  // The next job puts aside what the window shows then.
  panel0.setText(QStringLiteral("again"));
  RunToEnd(jobs, false);
  EXPECT_EQ(panel0.text(), QStringLiteral("again"));
}

Table CoordinateTable(const std::vector<std::vector<std::string>>& rows) {
  Table table;
  table.SetColCount(6);
  table.SetRowCount(static_cast<int>(rows.size()) + 1);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      table.SetCell(static_cast<int>(c), static_cast<int>(r) + 1, rows[r][c]);
  }
  return table;
}

std::string AsIs(std::string_view cells) { return std::string(cells); }

TEST(PlanStateTest, PointsOnRowsComeFromThePlanMadeLast) {
  PlanState state;
  EXPECT_FALSE(state.PointsAt({1}, false)) << "no plan made yet";

  // Row 2 has no coordinates and makes no point; points 0 and 1 stand on rows 1 and 3.
  const Table table = CoordinateTable(
      {{"1", "P1", "100", "200", "", ""}, {"2", "P2", "", "", "", ""}, {"3", "P3", "300", "400", "", ""}});
  int jobsAsked = 0;
  const PlanState::JobOfTable job = [&jobsAsked] {
    ++jobsAsked;
    return std::make_shared<const survey::Job>();
  };
  const plan::Plan plan = state.Make(table, dkCoordinate, job, 30.0, 0.02, Lang::English, AsIs);
  ASSERT_EQ(plan.points.size(), 2u);
  EXPECT_EQ(jobsAsked, 0) << "a coordinate table is drawn without reading a job";
  EXPECT_EQ(state.PointsAt({3, 1, 3, 2}, false), (std::vector<int>{0, 1})) << "sorted, each once";
  EXPECT_EQ(state.PointsAt({2}, false), std::vector<int>{});

  // A code list draws nothing, and its plan replaces the rows of the one before.
  EXPECT_TRUE(state.Make(table, dkCode, job, 30.0, 0.02, Lang::English, AsIs).points.empty());
  EXPECT_EQ(state.PointsAt({1, 3}, false), std::vector<int>{});
  EXPECT_EQ(jobsAsked, 0);

  state.Make(table, dkMeasure, job, 30.0, 0.02, Lang::English, AsIs);
  EXPECT_EQ(jobsAsked, 1);
}

TEST(PlanStateTest, ABurstOfChangesGivesOneRefreshAndMakingThePlanCancelsIt) {
  PlanState state;
  QSignalSpy due(&state, &PlanState::Due);
  state.RefreshLater();
  state.RefreshLater();
  state.RefreshLater();
  ASSERT_TRUE(due.wait(5000));
  QTest::qWait(400);
  EXPECT_EQ(due.size(), 1);

  state.RefreshLater();
  state.Make(Table(), dkCoordinate, {}, 30.0, 0.02, Lang::English, AsIs);
  QTest::qWait(400);
  EXPECT_EQ(due.size(), 1) << "the plan was made already";
}

}  // namespace
}  // namespace quorvane
