#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <memory>

#include "files/record_reader.h"
#include "model/table_ops.h"
#include "platform/code_page.h"
#include "ui/dialogs.h"
#include "ui/grid_model.h"
#include "ui/grid_view.h"
#include "ui/main_window.h"
#include "workload.h"

namespace quorvane::bench {
namespace {

// Opens and saves the files it is given, replacing what is there; every other question is cancelled.
class FileDialogs : public Dialogs {
 public:
  QString openPath;
  QString savePath;
  void Message(const QString&) override {}
  void Error(const QString&) override {}
  bool Ask(const QString&, const QString&) override { return true; }
  std::optional<QString> OpenFileName(const QString&) override { return openPath; }
  std::optional<QString> SaveFileName(const QString&, const QString&) override { return savePath; }
  std::optional<std::uint32_t> AskSaveMask(Lang) override { return std::nullopt; }
  std::optional<Framing> AskPortSettings(const Framing&, Lang) override { return std::nullopt; }
  std::optional<int> ChooseTransfer(const std::vector<RecordedTransfer>&, Lang) override { return std::nullopt; }
  std::optional<LengthUnit> AskLengthUnit(const QString&, Lang) override { return std::nullopt; }
  void RunDialog(QDialog&) override {}
};

// The longest the event loop went without running a 10 ms timer, from a click
// until the window shows the result: what a user feels as a frozen window.
// A loop that is never held up gives about the timer's own 10 ms.
class StallMeter {
 public:
  StallMeter() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
  }
  void Begin() {
    last_ = Clock::now();
    timer_.start();
  }
  void End() {
    Tick();
    timer_.stop();
  }
  double LongestMs() const { return std::chrono::duration<double, std::milli>(longest_).count(); }

 private:
  using Clock = std::chrono::steady_clock;
  void Tick() {
    const auto now = Clock::now();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
  }
  QTimer timer_;
  Clock::time_point last_;
  Clock::duration longest_{};
};

// A click on Open or Save, then the event loop until the window has shown the outcome, as a user
// sees it: the grid lays out and paints the visible rows.
void ClickAndWait(TForm1& form, void (TForm1::*click)(), StallMeter& stalls) {
  QEventLoop loop;
  QObject::connect(&form, &TForm1::FileWorkDone, &loop, &QEventLoop::quit);
  stalls.Begin();
  (form.*click)();
  if (form.FileWorkRunning()) loop.exec();
  form.StrGrid->viewport()->repaint();
  QApplication::processEvents();
  stalls.End();
}

struct BenchWindow {
  explicit BenchWindow(int records) {
    dialogs.openPath = dir.filePath(QStringLiteral("job.mea"));
    dialogs.savePath = dir.filePath(QStringLiteral("saved.mea"));
    QFile file(dialogs.openPath);
    file.open(QIODevice::WriteOnly);
    const std::string bytes = MakeRecordJob(records);
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    file.close();
    FormDeps deps;
    deps.settingsPath = dir.filePath(QStringLiteral("bench.INI"));
    deps.dialogs = &dialogs;
    deps.listPorts = [] { return QStringList{QStringLiteral("ttyS0")}; };
    form = std::make_unique<TForm1>(deps);
    form->show();
  }
  QTemporaryDir dir;
  FileDialogs dialogs;
  std::unique_ptr<TForm1> form;
};

void BM_WindowOpenBinaryJob(benchmark::State& state) {
  BenchWindow window(static_cast<int>(state.range(0)));
  StallMeter stalls;
  for (auto _ : state) ClickAndWait(*window.form, &TForm1::OpenBtnClick, stalls);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["max_stall_ms"] = stalls.LongestMs();
}
BENCHMARK(BM_WindowOpenBinaryJob)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Save of the opened job as measurement text, replacing the file of the run before.
void BM_WindowSaveJob(benchmark::State& state) {
  BenchWindow window(static_cast<int>(state.range(0)));
  StallMeter opening;
  ClickAndWait(*window.form, &TForm1::OpenBtnClick, opening);
  StallMeter stalls;
  for (auto _ : state) ClickAndWait(*window.form, &TForm1::SaveBtnClick, stalls);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["max_stall_ms"] = stalls.LongestMs();
}
BENCHMARK(BM_WindowSaveJob)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The grid's model with its calls counted.
class CountingModel : public GridModel {
 public:
  using GridModel::GridModel;
  mutable std::int64_t calls = 0;
  QVariant data(const QModelIndex& index, int role) const override {
    ++calls;
    return GridModel::data(index, role);
  }
};

// Scrolling through a 1,000,000-record job: model calls per paint must follow
// the cells on screen, not the rows in the table.
void BM_ScrollMillionRows(benchmark::State& state) {
  Table table;
  {
    std::vector<std::string> lines;
    ReadMeasureRecords(MakeRecordJob(1000000), lines);
    LoadMeasureLines(table, dkMeasure, lines, Lang::English);
  }
  const CodePage codePage(QStringLiteral("GBK"));
  CountingModel model(table, codePage);
  QTableView view;
  view.setModel(&model);
  view.resize(1000, 700);
  view.show();
  QApplication::processEvents();
  const int rows = model.rowCount();
  std::int64_t paints = 0;
  model.calls = 0;
  int row = 0;
  for (auto _ : state) {
    row = (row + 7919) % rows;
    view.scrollTo(model.index(row, 0));
    view.viewport()->repaint();
    ++paints;
  }
  state.counters["model_calls_per_paint"] = static_cast<double>(model.calls) / static_cast<double>(paints);
  state.counters["rows"] = rows;
}
BENCHMARK(BM_ScrollMillionRows)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvane::bench

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
