// The same cases as quenlor_bench, timed by a small harness for the 32-bit
// build under Wine: each case runs until it has taken half a second (at least
// five times), and the median is written in Google Benchmark's JSON shape.
//   quenlor_bench DATA_FOLDER [--benchmark_filter=TEXT] [--benchmark_out=FILE]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_cases.h"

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
    std::fprintf(stderr, "usage: quenlor_bench DATA_FOLDER [--benchmark_filter=TEXT] [--benchmark_out=FILE]\n");
    return 2;
  }
  const BenchInputs inputs = LoadBenchInputs(folder);
  const std::vector<BenchCase> cases = MakeBenchCases(inputs);
  std::string json = "{\n  \"context\": {\"harness\": \"quenlor win32\"},\n  \"benchmarks\": [\n";
  bool first = true;
  for (const BenchCase& c : cases) {
    if (!filter.empty() && c.name.find(filter) == std::string::npos) continue;
    c.setup();
    std::vector<double> ms;
    double total = 0;
    while (ms.size() < 5 || (total < 500.0 && ms.size() < 1000)) {
      c.before_each();
      const auto start = std::chrono::steady_clock::now();
      c.run();
      const double t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      ms.push_back(t);
      total += t;
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf("%-60s %10.3f ms  (%zu runs)\n", c.name.c_str(), median, ms.size());
    std::fflush(stdout);
    char entry[512];
    std::snprintf(entry, sizeof entry,
                  "%s    {\"name\": \"%s\", \"real_time\": %.6f, \"time_unit\": \"ms\", \"iterations\": %zu, "
                  "\"pixels\": %lld}",
                  first ? "" : ",\n", c.name.c_str(), median, ms.size(), static_cast<long long>(c.pixels));
    json += entry;
    first = false;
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
