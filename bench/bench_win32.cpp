// The same cases as quenlor_bench, timed by a small harness for the 32-bit
// build under Wine, in the same way: ten interleaved repetitions of at least
// 0.2 s (and at least one run) each; the fastest repetition's mean is written
// in Google Benchmark's JSON shape.
//   quenlor_bench DATA_FOLDER [--benchmark_filter=REGEX] [--benchmark_out=FILE]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "bench/bench_cases.h"

int main(int argc, char** argv) {
  std::string folder, filter, out_path;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg.rfind("--benchmark_filter=", 0) == 0) {
      filter = arg.substr(19);
    } else if (arg.rfind("--benchmark_out=", 0) == 0) {
      out_path = arg.substr(16);
    } else if (arg.rfind("--", 0) != 0) {
      folder = arg;
    }
  }
  if (folder.empty()) {
    std::fprintf(stderr, "usage: quenlor_bench DATA_FOLDER [--benchmark_filter=REGEX] [--benchmark_out=FILE]\n");
    return 2;
  }
  const BenchInputs inputs = LoadBenchInputs(folder);
  const std::vector<BenchCase> cases = MakeBenchCases(inputs);
  // A regular expression searched for in the name, as Google Benchmark takes it.
  const std::regex pattern(filter.empty() ? std::string(".") : filter);
  std::vector<const BenchCase*> chosen;
  for (const BenchCase& c : cases) {
    if (std::regex_search(c.name, pattern)) chosen.push_back(&c);
  }
  // Repetition r of every case before repetition r + 1 of any: a noisy spell
  // of the machine is shared out over the cases instead of spoiling one.
  constexpr int kRepetitions = 10;
  std::vector<double> fastest(chosen.size(), 0.0);
  std::vector<size_t> runs(chosen.size(), 0);
  for (int r = 0; r < kRepetitions; ++r) {
    for (size_t k = 0; k < chosen.size(); ++k) {
      const BenchCase& c = *chosen[k];
      c.setup();
      double total = 0;
      size_t count = 0;
      while (count == 0 || total < 200.0) {
        c.before_each();
        const auto start = std::chrono::steady_clock::now();
        c.run();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++count;
      }
      const double mean = total / static_cast<double>(count);
      fastest[k] = r == 0 ? mean : std::min(fastest[k], mean);
      runs[k] += count;
    }
  }
  std::string json = "{\n  \"context\": {\"harness\": \"quenlor win32\"},\n  \"benchmarks\": [\n";
  for (size_t k = 0; k < chosen.size(); ++k) {
    const BenchCase& c = *chosen[k];
    std::printf("%-60s %10.3f ms  (%zu runs)\n", c.name.c_str(), fastest[k], runs[k]);
    char entry[512];
    std::snprintf(entry, sizeof entry,
                  "%s    {\"name\": \"%s\", \"real_time\": %.6f, \"time_unit\": \"ms\", \"iterations\": %zu, "
                  "\"pixels\": %lld}",
                  k == 0 ? "" : ",\n", c.name.c_str(), fastest[k], runs[k], static_cast<long long>(c.pixels));
    json += entry;
  }
  json += "\n  ]\n}\n";
  if (!out_path.empty()) {
    if (std::FILE* f = std::fopen(out_path.c_str(), "wb")) {
      std::fputs(json.c_str(), f);
      std::fclose(f);
    }
  }
  return 0;
}
