#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/gts7_writer.h"
#include "files/measure_text_writer.h"
#include "files/record_reader.h"
#include "files/text_lines.h"
#include "model/table_ops.h"
#include "workload.h"

namespace quorvane::bench {
namespace {

constexpr int kRecords = 100000;

const std::string& Job() {
  static const std::string job = MakeRecordJob(kRecords);
  return job;
}

const std::vector<std::string>& JobLines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> out;
    ReadMeasureRecords(Job(), out);
    return out;
  }();
  return lines;
}

const Table& JobTable() {
  static const Table table = [] {
    Table t;
    LoadMeasureLines(t, dkMeasure, JobLines(), Lang::English);
    return t;
  }();
  return table;
}

void BM_ReadMeasureRecords(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> lines;
    benchmark::DoNotOptimize(ReadMeasureRecords(Job(), lines));
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Job().size()));
}
BENCHMARK(BM_ReadMeasureRecords)->Unit(benchmark::kMillisecond);

void BM_ReadCoordRecords(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> lines;
    benchmark::DoNotOptimize(ReadCoordRecords(Job(), lines));
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ReadCoordRecords)->Unit(benchmark::kMillisecond);

void BM_ReadMeasureFile(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() / "quorvane-bench-job.mea";
  std::ofstream(path, std::ios::binary) << Job();
  for (auto _ : state) {
    std::vector<std::string> lines;
    benchmark::DoNotOptimize(ReadMeasureFile(path.string(), lines));
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ReadMeasureFile)->Unit(benchmark::kMillisecond);

void BM_LoadMeasureLines(benchmark::State& state) {
  for (auto _ : state) {
    Table table;
    LoadMeasureLines(table, dkMeasure, JobLines(), Lang::English);
    benchmark::DoNotOptimize(table.RowCount());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(JobLines().size()));
}
BENCHMARK(BM_LoadMeasureLines)->Unit(benchmark::kMillisecond);

void BM_SaveMeasureText(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(JoinCrLf(MeasureTextLines(JobTable())));
  state.SetItemsProcessed(state.iterations() * (JobTable().RowCount() - 1));
}
BENCHMARK(BM_SaveMeasureText)->Unit(benchmark::kMillisecond);

void BM_SaveGts7(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(JoinCrLf(Gts7Lines(JobTable(), smAngle | smDistance | smCoordinate, "job")));
  state.SetItemsProcessed(state.iterations() * (JobTable().RowCount() - 1));
}
BENCHMARK(BM_SaveGts7)->Unit(benchmark::kMillisecond);

void BM_SplitTextLines(benchmark::State& state) {
  const std::string text = JoinCrLf(MeasureTextLines(JobTable()));
  for (auto _ : state) benchmark::DoNotOptimize(SplitTextLines(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_SplitTextLines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvane::bench
