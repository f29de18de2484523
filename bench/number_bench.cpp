// The rounding routine and the number text beside the bare limits of the
// machine: printf's "%.16e" (what the rounding was built on before) and
// std::to_chars of the same value with two decimals.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <random>
#include <vector>

#include "base/number_text.h"
#include "base/rounding.h"

namespace {

// Amounts in cents, depreciation quotients and rates: what the programs round.
const std::vector<double>& Amounts() {
  static const std::vector<double> v = [] {
    std::mt19937_64 rng(20261227);
    std::vector<double> out;
    for (int i = 0; i < 100000; ++i) {
      double cents = static_cast<double>(rng() % 1000000000) / 100.0;
      out.push_back(i % 3 == 0 ? cents : i % 3 == 1 ? cents / static_cast<double>(1 + rng() % 360) : cents * 0.125);
    }
    return out;
  }();
  return v;
}

void BM_RoundTo(benchmark::State& state) {
  for (auto _ : state)
    for (double x : Amounts()) benchmark::DoNotOptimize(base::RoundTo(x, 2));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Amounts().size()));
}

void BM_StrReal(benchmark::State& state) {
  for (auto _ : state)
    for (double x : Amounts()) benchmark::DoNotOptimize(base::StrReal(x, 12, 2));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Amounts().size()));
}

void BM_PeerPrintf16e(benchmark::State& state) {
  char buf[64];
  for (auto _ : state)
    for (double x : Amounts()) benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%.16e", x));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Amounts().size()));
}

void BM_PeerToCharsFixed2(benchmark::State& state) {
  char buf[64];
  for (auto _ : state)
    for (double x : Amounts()) benchmark::DoNotOptimize(std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 2).ptr);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Amounts().size()));
}

}  // namespace

BENCHMARK(BM_RoundTo)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_StrReal)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PeerPrintf16e)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PeerToCharsFixed2)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
