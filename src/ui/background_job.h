#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace quorvane {

// Runs one slow job (reading or writing a large file) on a pool thread and
// hands its result to a callback on the thread that started it, so the event
// loop keeps running meanwhile. One job at a time.
class BackgroundJob : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~BackgroundJob() override;

  bool Running() const { return watcher_ != nullptr; }

  // `work` runs off the GUI thread, so it may only touch what nothing else
  // changes meanwhile; `done` gets its result on this object's thread.
  template <class Work, class Done>
  void Start(Work work, Done done) {
    using Result = std::invoke_result_t<Work&>;
    auto result = std::make_shared<std::optional<Result>>();
    Launch([work = std::move(work), result]() mutable { result->emplace(work()); },
           [done = std::move(done), result]() mutable { done(std::move(**result)); });
  }

  // Blocks until the running job has ended and hands its result over at once:
  // the window is closing and must not drop what a save has to say.
  void Finish();
  // Blocks until the running job has ended and drops its result: what the
  // job reads is about to be destroyed.
  void Abandon();

 private:
  void Launch(std::function<void()> work, std::function<void()> deliver);
  void Deliver();

  QFutureWatcher<void>* watcher_ = nullptr;
  std::function<void()> deliver_;
};

}  // namespace quorvane
