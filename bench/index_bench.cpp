// Costs of the index files beside std::sort of the same keys: building the
// index of a table, FIND of every key, a walk in key order, and appends with
// ascending keys (the way the history table grows).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/hooks.h"
#include "engine/index_build.h"
#include "engine/index_file.h"
#include "engine/index_orders.h"
#include "engine/index_search.h"

namespace {

std::vector<std::string> Keys;
std::int32_t Cur = 0;
std::string Dir;

std::int32_t RecCount() { return static_cast<std::int32_t>(Keys.size()); }
std::int32_t RecNo() { return Cur; }
void Go(std::int32_t& n) {
  if (n < 0) n = 0;
  if (n > RecCount()) n = RecCount() + 1;
  Cur = n;
}
bool Visible() { return Cur >= 1 && Cur <= RecCount(); }
std::string DbfName() { return "/data/BENCH.DBF"; }
std::string Key() {
  return Cur >= 1 && Cur <= RecCount() ? Keys[static_cast<std::size_t>(Cur - 1)] : std::string(8, ' ');
}

std::string KeyText(long v) {
  char b[32];
  std::snprintf(b, sizeof b, "K%07ld", v);
  return b;
}

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  std::string templ = (std::filesystem::temp_directory_path() / "index-bench-XXXXXX").string();
  if (!mkdtemp(templ.data())) std::abort();
  Dir = templ;
  std::filesystem::current_path(Dir);  // the sort file goes here
  std::atexit([] {
    engine::CloseIndexes();
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  });
  base::ShowErrors = false;
  base::TableHooks.RecCount = RecCount;
  base::TableHooks.RecNo = RecNo;
  base::TableHooks.GoPhysical = Go;
  base::TableHooks.RecordVisible = Visible;
  base::TableHooks.CurrentDbfName = DbfName;
  engine::Index4Init();
}

// N records with distinct keys in scrambled record order.
void Fill(long n) {
  Setup();
  engine::CloseIndexes();
  Keys.clear();
  Keys.reserve(static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) Keys.push_back(KeyText((i * 7919 + 13) % n));
  Cur = 1;
}

void OpenBuilt(long n) {
  Fill(n);
  engine::MakeIndex(Key, Dir + "/BENCH");
  engine::SET_INDEX_TO(Key, Dir + "/BENCH", 1);
  if (base::ErrorCode != 0) std::abort();
}

void BM_Build(benchmark::State& state) {
  Fill(state.range(0));
  for (auto _ : state) {
    engine::MakeIndex(Key, Dir + "/BENCH");
    if (base::ErrorCode != 0) state.SkipWithError(base::ErrorMsg.c_str());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdSort(benchmark::State& state) {
  Fill(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> copy = Keys;
    state.ResumeTiming();
    std::sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FindEveryKey(benchmark::State& state) {
  OpenBuilt(state.range(0));
  for (auto _ : state) {
    for (const std::string& k : Keys) engine::FIND(k);
    if (!engine::KeyFound) state.SkipWithError("key not found");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_WalkInKeyOrder(benchmark::State& state) {
  OpenBuilt(state.range(0));
  for (auto _ : state) {
    long seen = 0;
    base::IndexHooks.FindFirstRecHook();
    while (!base::IndexHooks.IndexEof()) {
      base::IndexHooks.NextKeyRecHook();
      ++seen;
    }
    if (seen != state.range(0)) state.SkipWithError("walk incomplete");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_AppendAscending(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    state.PauseTiming();
    engine::CloseIndexes();
    Keys.clear();
    Cur = 0;
    engine::MakeIndex(Key, Dir + "/GROW");
    engine::SET_INDEX_TO(Key, Dir + "/GROW", 1);
    state.ResumeTiming();
    for (long i = 0; i < state.range(0); ++i) {
      Keys.push_back(KeyText(i));
      Cur = RecCount();
      base::IndexHooks.AppendKeys();
      base::IndexHooks.SaveKeys();
    }
    if (base::ErrorCode != 0) state.SkipWithError(base::ErrorMsg.c_str());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The history table's growth after its first run: ascending keys, all below
// a key already in the table.
void BM_AppendAscendingBelowHigherKey(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    state.PauseTiming();
    engine::CloseIndexes();
    Keys.assign({KeyText(9999999)});
    Cur = 1;
    engine::MakeIndex(Key, Dir + "/BELOW");
    engine::SET_INDEX_TO(Key, Dir + "/BELOW", 1);
    state.ResumeTiming();
    for (long i = 0; i < state.range(0); ++i) {
      Keys.push_back(KeyText(i));
      Cur = RecCount();
      base::IndexHooks.AppendKeys();
      base::IndexHooks.SaveKeys();
    }
    if (base::ErrorCode != 0) state.SkipWithError(base::ErrorMsg.c_str());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdSortAscending(benchmark::State& state) {
  Setup();
  std::vector<std::string> keys;
  for (long i = 0; i < state.range(0); ++i) keys.push_back(KeyText(i));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> copy = keys;
    state.ResumeTiming();
    std::sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_Build)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StdSort)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindEveryKey)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WalkInKeyOrder)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
// Ascending keys grow the tree as one chain down the right links; each new
// key hangs under the remembered end of that chain instead of walking it.
BENCHMARK(BM_AppendAscending)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AppendAscendingBelowHigherKey)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StdSortAscending)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
