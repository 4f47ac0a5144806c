#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <utility>

#include "ui/background_job.h"

class QLabel;

namespace quorvane {

class GridView;

// The window's slow file work (Open, Save): one job at a time off the GUI thread, with the window
// locked meanwhile, and what it showed before given back when the job has ended.
class FileJobs : public QObject {
  Q_OBJECT

 public:
  // `lockCommands(true)` disables every command that could change the table, `(false)` enables them
  // again; the grid's editing and panel 0 are locked and given back here.
  FileJobs(std::function<void(bool locked)> lockCommands, GridView& grid, QLabel& panel0, QObject* parent = nullptr);

  bool Running() const { return job_->Running(); }

  // Panel 0 shows `status` while `work` runs; `done` gets its result before the window is unlocked,
  // and Ended follows.
  template <class Work, class Done>
  void Run(const QString& status, Work work, Done done) {
    Lock(status);
    Start(std::move(work), std::move(done));
  }

  // Called from a job's `done`: the command goes on with `work` (reading a file again as the user
  // asked), the window still locked; its `done` ends the command.
  template <class Work, class Done>
  void Continue(Work work, Done done) {
    continued_ = true;
    Start(std::move(work), std::move(done));
  }

  // The command failed: panel 0 is left empty rather than with an earlier success.
  void LeavePanelEmpty() { panel0Before_.clear(); }

  // See BackgroundJob: at the window's close, and before what the job reads goes.
  void Finish() { job_->Finish(); }
  void Abandon() { job_->Abandon(); }

 signals:
  // A job has ended: its messages are shown and the window is unlocked.
  void Ended();

 private:
  template <class Work, class Done>
  void Start(Work work, Done done) {
    job_->Start(std::move(work), [this, done = std::move(done)](auto result) mutable {
      continued_ = false;
      done(std::move(result));
      if (continued_) return;
      Unlock();
      emit Ended();
    });
  }
  void Lock(const QString& status);
  void Unlock();

  std::function<void(bool)> lockCommands_;
  GridView& grid_;
  QLabel& panel0_;
  BackgroundJob* job_;
  QString panel0Before_;
  bool editingBefore_ = false;
  bool continued_ = false;  // the job's `done` went on with another job
};

}  // namespace quorvane
