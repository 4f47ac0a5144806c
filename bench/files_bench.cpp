#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "exchange/coordinate_export.h"
#include "exchange/coordinate_import.h"
#include "exchange/coordinate_layouts.h"
#include "files/gts7_writer.h"
#include "files/measure_file.h"
#include "files/measure_text_writer.h"
#include "files/record_reader.h"
#include "files/text_lines.h"
#include "link/transfer.h"
#include "model/table_ops.h"
#include "workload.h"

namespace quorvane::bench {
namespace {

// Inputs by size, made once per size.
const std::string& Job(int records) {
  static std::map<int, std::string> jobs;
  auto& job = jobs[records];
  if (job.empty()) job = MakeRecordJob(records);
  return job;
}

const std::vector<std::string>& JobLines(int records) {
  static std::map<int, std::vector<std::string>> all;
  auto& lines = all[records];
  if (lines.empty()) ReadMeasureRecords(Job(records), lines);
  return lines;
}

const Table& JobTable(int records) {
  static std::map<int, Table> tables;
  auto [it, made] = tables.try_emplace(records);
  if (made) LoadMeasureLines(it->second, dkMeasure, JobLines(records), Lang::English);
  return it->second;
}

const std::vector<std::string>& CoordinateLines(int count) {
  static std::map<int, std::vector<std::string>> all;
  auto& lines = all[count];
  if (lines.empty()) lines = SplitTextLines(MakeCoordinateText(count));
  return lines;
}

const Table& CoordinateTable(int count) {
  static std::map<int, Table> tables;
  auto [it, made] = tables.try_emplace(count);
  if (made) {
    ApplyTableLayout(it->second, dkCoordinate, Lang::English);
    ParseCoordinateLines(it->second, CoordinateLines(count), 0, ',');
  }
  return it->second;
}

void Sizes(benchmark::internal::Benchmark* b) { b->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond); }

void BM_ReadMeasureRecords(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<std::string> lines;
    benchmark::DoNotOptimize(ReadMeasureRecords(Job(records), lines));
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetItemsProcessed(state.iterations() * records);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Job(records).size()));
}
BENCHMARK(BM_ReadMeasureRecords)->Apply(Sizes);

void BM_ReadCoordRecords(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<std::string> lines;
    benchmark::DoNotOptimize(ReadCoordRecords(Job(records), lines));
  }
  state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_ReadCoordRecords)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadMeasureFile(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  const auto path = std::filesystem::temp_directory_path() / "quorvane-bench-job.mea";
  std::ofstream(path, std::ios::binary) << Job(records);
  for (auto _ : state) {
    std::vector<std::string> lines;
    benchmark::DoNotOptimize(ReadMeasureFile(path.string(), lines));
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_ReadMeasureFile)->Arg(100000)->Unit(benchmark::kMillisecond);

// Open's whole path: a binary job file read in pieces straight into the table's rows.
void BM_LoadMeasureJob(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  const auto path = std::filesystem::temp_directory_path() / "quorvane-bench-job.mea";
  std::ofstream(path, std::ios::binary) << Job(records);
  for (auto _ : state) {
    Table table;
    benchmark::DoNotOptimize(LoadMeasureJob(path.string(), table, dkMeasure, Lang::English).lines);
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_LoadMeasureJob)->Apply(Sizes);

void BM_LoadMeasureLines(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Table table;
    LoadMeasureLines(table, dkMeasure, JobLines(records), Lang::English);
    benchmark::DoNotOptimize(table.RowCount());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(JobLines(records).size()));
}
BENCHMARK(BM_LoadMeasureLines)->Apply(Sizes);

void BM_SaveMeasureText(benchmark::State& state) {
  const Table& table = JobTable(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(MeasureTextBytes(table));
  state.SetItemsProcessed(state.iterations() * (table.RowCount() - 1));
}
BENCHMARK(BM_SaveMeasureText)->Apply(Sizes);

void BM_SaveGts7(benchmark::State& state) {
  const Table& table = JobTable(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Gts7Bytes(table, smAngle | smDistance | smCoordinate, "job"));
  state.SetItemsProcessed(state.iterations() * (table.RowCount() - 1));
}
BENCHMARK(BM_SaveGts7)->Apply(Sizes);

void BM_SplitTextLines(benchmark::State& state) {
  const std::string text = MeasureTextBytes(JobTable(100000));
  for (auto _ : state) benchmark::DoNotOptimize(SplitTextLines(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_SplitTextLines)->Unit(benchmark::kMillisecond);

void BM_ImportCoordinates(benchmark::State& state) {
  const auto& lines = CoordinateLines(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Table table;
    ApplyTableLayout(table, dkCoordinate, Lang::English);
    benchmark::DoNotOptimize(ParseCoordinateLines(table, lines, 0, ','));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}
BENCHMARK(BM_ImportCoordinates)->Apply(Sizes);

void BM_ExportCoordinates(benchmark::State& state) {
  const Table& table = CoordinateTable(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ExportFileBytes(table, dkCoordinate, 1, ','));
  state.SetItemsProcessed(state.iterations() * (table.RowCount() - 1));
}
BENCHMARK(BM_ExportCoordinates)->Apply(Sizes);

void BM_ExportMeasurePoints(benchmark::State& state) {
  const Table& table = JobTable(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ExportFileBytes(table, dkMeasure, 0, ','));
  state.SetItemsProcessed(state.iterations() * (table.RowCount() - 1) / 2);
}
BENCHMARK(BM_ExportMeasurePoints)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ExportDxf(benchmark::State& state) {
  const Table& table = CoordinateTable(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ExportFileBytes(table, dkCoordinate, kDxfItemIndex, ','));
  state.SetItemsProcessed(state.iterations() * (table.RowCount() - 1));
}
BENCHMARK(BM_ExportDxf)->Apply(Sizes);

// The receive parser over an instrument's export, delivered in chunks of
// range(1) bytes as a serial port hands them over.
void BM_ReceiveLines(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const auto chunk = static_cast<std::size_t>(state.range(1));
  static std::map<int, std::string> streams;
  auto& stream = streams[count];
  if (stream.empty()) stream = MakeInstrumentStream(count);
  for (auto _ : state) {
    Table table;
    Transfer transfer;
    transfer.StartReceive(table, Lang::English);
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
      transfer.Feed(table, std::string_view(stream).substr(at, chunk));
    }
    benchmark::DoNotOptimize(table.RowCount());
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(BM_ReceiveLines)->Args({1000000, 64})->Args({1000000, 4096})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvane::bench
