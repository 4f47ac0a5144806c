#include "ui/background_job.h"

#include <QtConcurrent/QtConcurrentRun>

namespace quorvane {

BackgroundJob::~BackgroundJob() { Abandon(); }

void BackgroundJob::Launch(std::function<void()> work, std::function<void()> deliver) {
  Q_ASSERT(!Running());
  deliver_ = std::move(deliver);
  watcher_ = new QFutureWatcher<void>(this);
  connect(watcher_, &QFutureWatcher<void>::finished, this, &BackgroundJob::Deliver);
  // Connected before the future is set, so a job that ends at once is still seen.
  watcher_->setFuture(QtConcurrent::run(std::move(work)));
}

void BackgroundJob::Deliver() {
  if (!watcher_) return;
  QFutureWatcher<void>* watcher = std::exchange(watcher_, nullptr);
  std::function<void()> deliver = std::exchange(deliver_, nullptr);
  // A job that threw (out of memory) throws here, on the GUI thread, as it did before it ran on the pool.
  watcher->waitForFinished();
  watcher->disconnect(this);
  watcher->deleteLater();
  deliver();
}

void BackgroundJob::Finish() { Deliver(); }

void BackgroundJob::Abandon() {
  if (!watcher_) return;
  QFutureWatcher<void>* watcher = std::exchange(watcher_, nullptr);
  deliver_ = nullptr;
  watcher->disconnect(this);
  try {
    watcher->waitForFinished();
  } catch (...) {
    // Nobody is left to hear of it.
  }
  delete watcher;
}

}  // namespace quorvane
