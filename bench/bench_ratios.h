// The benchmarks' common frame: each one runs several rounds and reports
// their median; after the run a table gives, for each size, the engine's time
// over the time of each of its peers (the limits of the machine: a bare loop,
// the standard library, SQLite).
//
//   DEPR_BENCH_KEEP=dir   the files the benchmarks write stay in dir (to
//                         compare the bytes of two builds' outputs)
//   DEPR_BENCH_LARGE=1    the 1,000,000-record sizes run too
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

namespace bench {

constexpr int kRounds = 3;

inline bool Large() {
  const char* v = std::getenv("DEPR_BENCH_LARGE");
  return v != nullptr && *v == '1';
}

// The sizes every table and index benchmark runs at.
inline void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(100000);
  if (Large()) b->Arg(1000000);
  b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRounds)->ReportAggregatesOnly(true);
}

// The directory the benchmark's files go in: DEPR_BENCH_KEEP, or a new
// temporary one removed at the end.
inline const std::filesystem::path& WorkDir(const char* prefix) {
  static std::filesystem::path dir;
  if (!dir.empty()) return dir;
  if (const char* keep = std::getenv("DEPR_BENCH_KEEP"); keep != nullptr && *keep != '\0') {
    dir = keep;
    std::filesystem::create_directories(dir);
    return dir;
  }
  static testsupport::TempDir made(prefix);  // removed when the run ends
  dir = made.path;
  return dir;
}

// Collects the medians as the console shows them.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      std::string name = r.run_name.function_name;
      std::string arg = r.run_name.args;
      medians_[{name, arg}] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Median(const std::string& name, const std::string& arg) const {
    auto it = medians_.find({name, arg});
    return it == medians_.end() ? 0.0 : it->second;
  }
  std::vector<std::string> Args(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& [key, t] : medians_)
      if (key.first == name) out.push_back(key.second);
    return out;
  }

 private:
  std::map<std::pair<std::string, std::string>, double> medians_;
};

struct Pair {
  const char* engine;
  const char* peer;
};

// Runs the benchmarks and prints engine / peer for each pair and size.
inline int RunWithRatios(int argc, char** argv, const std::vector<Pair>& pairs) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-36s %-30s %10s %12s %12s %8s\n", "engine", "peer", "records", "engine ms", "peer ms", "ratio");
  for (const Pair& p : pairs) {
    for (const std::string& arg : reporter.Args(p.engine)) {
      double e = reporter.Median(p.engine, arg), q = reporter.Median(p.peer, arg);
      if (e <= 0 || q <= 0) continue;
      std::printf("%-36s %-30s %10s %12.2f %12.2f %8.2f\n", p.engine, p.peer, arg.c_str(), e, q, e / q);
    }
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
