// Google Benchmark over every case; the report turns the times into ratios.
//   quenlor_bench DATA_FOLDER [--benchmark_... flags]

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/bench_cases.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: quenlor_bench DATA_FOLDER [benchmark flags]\n");
    return 2;
  }
  static const BenchInputs inputs = LoadBenchInputs(argv[1]);
  static const std::vector<BenchCase> cases = MakeBenchCases(inputs);
  for (const BenchCase& c : cases) {
    benchmark::RegisterBenchmark(c.name.c_str(),
                                 [&c](benchmark::State& state) {
                                   c.setup();
                                   for (auto _ : state) {
                                     state.PauseTiming();
                                     c.before_each();
                                     state.ResumeTiming();
                                     c.run();
                                   }
                                   state.counters["pixels"] = static_cast<double>(c.pixels);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.2)
        // This kind of machine is shared: neighbours only ever add time, so the
        // fastest repetition stands for the code.
        ->Repetitions(10)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
