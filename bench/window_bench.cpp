#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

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

// Opens whatever file it is given; every other question is cancelled.
class OpenOnly : public Dialogs {
 public:
  QString path;
  void Message(const QString&) override {}
  void Error(const QString&) override {}
  bool Ask(const QString&, const QString&) override { return false; }
  std::optional<QString> OpenFileName(const QString&) override { return path; }
  std::optional<QString> SaveFileName(const QString&, const QString&) override { return std::nullopt; }
  std::optional<std::uint32_t> AskSaveMask(Lang) override { return std::nullopt; }
  std::optional<Framing> AskPortSettings(const Framing&, Lang) override { return std::nullopt; }
  std::optional<int> ChooseTransfer(const std::vector<RecordedTransfer>&, Lang) override { return std::nullopt; }
};

void BM_WindowOpenBinaryJob(benchmark::State& state) {
  QTemporaryDir dir;
  OpenOnly dialogs;
  dialogs.path = dir.filePath(QStringLiteral("job.mea"));
  {
    QFile file(dialogs.path);
    file.open(QIODevice::WriteOnly);
    const std::string bytes = MakeRecordJob(static_cast<int>(state.range(0)));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  FormDeps deps;
  deps.settingsPath = dir.filePath(QStringLiteral("bench.INI"));
  deps.dialogs = &dialogs;
  deps.listPorts = [] { return QStringList{QStringLiteral("ttyS0")}; };
  TForm1 form(deps);
  form.show();
  for (auto _ : state) {
    form.OpenBtnClick();
    // The grid lays out and paints the visible rows, as a user would see them.
    form.StrGrid->viewport()->repaint();
    QApplication::processEvents();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WindowOpenBinaryJob)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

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
