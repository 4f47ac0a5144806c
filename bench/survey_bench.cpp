// Coordinates from observations: a job of 100,000 and 1,000,000 observations
// reduced, put into a coordinate table and written as coordinate text.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "exchange/coordinate_export.h"
#include "files/text_lines.h"
#include "model/table_ops.h"
#include "survey/reduce.h"
#include "workload.h"

namespace quorvane::bench {
namespace {

const Table& ObservationTable(int observations) {
  static std::map<int, Table> tables;
  auto [it, made] = tables.try_emplace(observations);
  if (made) LoadMeasureLines(it->second, dkMeasure, SplitTextLines(MakeObservationJob(observations)), Lang::English);
  return it->second;
}

void BM_Reduce(benchmark::State& state) {
  const Table& job = ObservationTable(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const survey::Reduction reduction = survey::Reduce(job, {}, {});
    benchmark::DoNotOptimize(reduction.points.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Reduce)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The whole command after the job is loaded: reduce, the coordinate table, the text of the file.
void BM_ReduceAndWrite(benchmark::State& state) {
  const Table& job = ObservationTable(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const survey::Reduction reduction = survey::Reduce(job, {}, {});
    const Table coordinates = survey::CoordinateTable(reduction, Lang::English);
    ByteSink sink([&](std::string_view piece) {
      bytes += piece.size();
      return true;
    });
    benchmark::DoNotOptimize(WriteExport(coordinates, dkCoordinate, 0, ',', sink));
    sink.Flush();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReduceAndWrite)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvane::bench
