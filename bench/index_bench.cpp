// Costs of the index files beside the limits of the machine, at each size:
// building the index of a table (std::sort of the same keys, SQLite's CREATE
// INDEX), FIND of every key (std::map, SQLite with an index), a walk in key
// order (std::map), and appends with random keys, with ascending keys, and
// with ascending keys below a higher key already there (the way the history
// table grows after its first retirement run) beside std::map and SQLite
// inserts into an indexed table (each insert its own transaction, written to
// the file before it returns and not synced, as the engine writes).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/hooks.h"
#include "bench/bench_ratios.h"
#include "engine/index_build.h"
#include "engine/index_file.h"
#include "engine/index_init.h"
#include "engine/index_orders.h"
#include "engine/index_search.h"
#include "engine/tests/fake_table.h"

#ifdef DEPR_HAVE_SQLITE
#include <sqlite3.h>
#endif

namespace {

using index_test::T;
// Empty until Setup has run; Name builds on it, so a benchmark that makes files calls Setup,
// directly or through Fill, before it asks for a name.
std::string Dir;

// Zero padding makes text order equal number order: 42 gives K0000042, which sorts below K0000100.
// Up to 9999999 a key is eight characters long.
std::string KeyText(long v) {
  char b[32];
  std::snprintf(b, sizeof b, "K%07ld", v);
  return b;
}

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  Dir = bench::WorkDir("index-bench-").string();
  std::filesystem::current_path(Dir);  // the sort file goes here
  // Registered after WorkDir has made its temporary directory. Exit runs such handlers in reverse
  // order, so the index files are closed before that directory is removed.
  std::atexit([] { engine::CloseIndexes(); });
  base::ShowErrors = false;
  index_test::InstallFakeTable();
  T().path = "/data/BENCH.DBF";
  engine::Index4Init();
}

// N distinct keys in scrambled order.
std::vector<std::string> Scrambled(long n) {
  std::vector<std::string> k;
  k.reserve(static_cast<std::size_t>(n));
  // 7919 is prime and shares no factor with a power of ten, so the remainders run through 0 to n -
  // 1 without a repeat. With n = 10000 the first are 13, 7932 and 5851. A size divisible by 7919
  // would repeat keys.
  for (long i = 0; i < n; ++i) k.push_back(KeyText((i * 7919 + 13) % n));
  return k;
}

std::string Name(const char* stem, long n) { return Dir + "/" + stem + std::to_string(n); }

// N records with distinct keys in scrambled record order.
void Fill(long n) {
  Setup();
  // Indexes still open belong to the previous benchmark's keys, so they are closed before the
  // table changes under them.
  engine::CloseIndexes();
  T().keys = Scrambled(n);
  T().cur = 1;
}

// Leaves an index over n records open for FIND and the key-order hooks. Callers run it before
// their timing loop, so neither building nor opening is counted. After an error here a measured
// time would mean nothing, hence the abort.
void OpenBuilt(long n) {
  Fill(n);
  engine::MakeIndex(index_test::FakeKey, Name("BUILT", n));
  engine::SET_INDEX_TO(index_test::FakeKey, Name("BUILT", n), 1);
  if (base::ErrorCode != 0) std::abort();
}

// Filling the table stays outside the loop, so MakeIndex alone is timed. Sizes asks for one
// iteration, so each repetition enters the function anew and fills the table again.
void Build(benchmark::State& state) {
  Fill(state.range(0));
  for (auto _ : state) {
    engine::MakeIndex(index_test::FakeKey, Name("BUILD", state.range(0)));
    if (base::ErrorCode != 0) state.SkipWithError(base::ErrorMsg.c_str());
  }
}

void StdSort(benchmark::State& state) {
  std::vector<std::string> keys = Scrambled(state.range(0));
  for (auto _ : state) {
    // Sorting works in place, so each iteration needs its own unsorted copy, made with the clock
    // stopped.
    state.PauseTiming();
    std::vector<std::string> copy = keys;
    state.ResumeTiming();
    std::sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  }
}

void FindEveryKey(benchmark::State& state) {
  OpenBuilt(state.range(0));
  for (auto _ : state) {
    // The keys are looked up in record order, which is scrambled in key order, so successive
    // searches land far apart in the index.
    for (const std::string& k : T().keys) engine::FIND(k);
    if (!engine::KeyFound) state.SkipWithError("key not found");
  }
}

std::map<std::string, std::int32_t> MapOf(const std::vector<std::string>& keys) {
  std::map<std::string, std::int32_t> m;
  // The values are record numbers counted from 1: keys[0] maps to 1.
  for (std::size_t i = 0; i < keys.size(); ++i) m.emplace(keys[i], static_cast<std::int32_t>(i + 1));
  return m;
}

void StdMapFind(benchmark::State& state) {
  std::vector<std::string> keys = Scrambled(state.range(0));
  std::map<std::string, std::int32_t> m = MapOf(keys);
  for (auto _ : state) {
    long found = 0;
    // Adding up the hits uses each lookup's result, so the compiler cannot drop the search. The
    // keys are distinct and in the map, so the total must be n.
    for (const std::string& k : keys) found += m.find(k) != m.end();
    if (found != state.range(0)) state.SkipWithError("key not found");
  }
}

void WalkInKeyOrder(benchmark::State& state) {
  OpenBuilt(state.range(0));
  for (auto _ : state) {
    long seen = 0;
    // Walks the index that OpenBuilt left open. The end is tested before each step, so an empty
    // index would give 0, and a full walk must count n records.
    base::IndexHooks.FindFirstRecHook();
    while (!base::IndexHooks.IndexEof()) {
      base::IndexHooks.NextKeyRecHook();
      ++seen;
    }
    if (seen != state.range(0)) state.SkipWithError("walk incomplete");
  }
}

void StdMapWalk(benchmark::State& state) {
  std::map<std::string, std::int32_t> m = MapOf(Scrambled(state.range(0)));
  for (auto _ : state) {
    // The sum gives the loop a result to keep; for 10000 keys it is 50005000.
    long sum = 0;
    for (const auto& [k, r] : m) sum += r;
    benchmark::DoNotOptimize(sum);
  }
}

// Appends the keys one by one to an index made over an empty table (or over
// the one record of `first`), as the engine does on Append.
void AppendKeys(benchmark::State& state, const char* stem, const std::vector<std::string>& keys,
                const std::string& first) {
  Setup();
  long n = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    // The old index is closed before its table is emptied, and the new one is made once the table
    // holds its starting record or nothing. The clock is stopped throughout.
    engine::CloseIndexes();
    T().keys.clear();
    if (!first.empty()) T().keys.push_back(first);
    T().cur = index_test::FakeRecCount();
    engine::MakeIndex(index_test::FakeKey, Name(stem, n));
    engine::SET_INDEX_TO(index_test::FakeKey, Name(stem, n), 1);
    state.ResumeTiming();
    for (const std::string& k : keys) {
      // The hooks take no argument, so the new key must be in the table, and its record current,
      // before they run.
      T().keys.push_back(k);
      T().cur = index_test::FakeRecCount();
      base::IndexHooks.AppendKeys();
      base::IndexHooks.SaveKeys();
    }
    if (base::ErrorCode != 0) state.SkipWithError(base::ErrorMsg.c_str());
  }
  engine::CloseIndexes();
}

std::vector<std::string> Ascending(long n) {
  std::vector<std::string> k;
  for (long i = 0; i < n; ++i) k.push_back(KeyText(i));
  return k;
}

void AppendRandom(benchmark::State& state) { AppendKeys(state, "RAND", Scrambled(state.range(0)), ""); }
void AppendAscending(benchmark::State& state) { AppendKeys(state, "GROW", Ascending(state.range(0)), ""); }
void AppendAscendingBelowHigherKey(benchmark::State& state) {
  // K9999999 lies above the last key of the largest size, K0999999, so each appended key goes in
  // just below it and never at the very end.
  AppendKeys(state, "BELOW", Ascending(state.range(0)), KeyText(9999999));
}

void StdMapInsert(benchmark::State& state, const std::vector<std::string>& keys) {
  for (auto _ : state) {
    std::multimap<std::string, std::int32_t> m;
    std::int32_t r = 0;
    for (const std::string& k : keys) m.emplace(k, ++r);
    benchmark::DoNotOptimize(m.size());
    // Freeing the nodes is done with the clock stopped, so only the inserts count.
    state.PauseTiming();
    m.clear();
    state.ResumeTiming();
  }
}
void StdMapInsertRandom(benchmark::State& state) { StdMapInsert(state, Scrambled(state.range(0))); }
void StdMapInsertAscending(benchmark::State& state) { StdMapInsert(state, Ascending(state.range(0))); }

#ifdef DEPR_HAVE_SQLITE
// A database with one table of keys and an index on them; every statement
// commits on its own, to the write-ahead log, unsynced.
struct Sqlite {
  sqlite3* db = nullptr;
  explicit Sqlite(const std::string& path) {
    // Repetitions reuse the name, and CREATE TABLE would fail on a table left from before. The
    // -wal and -shm files belong to the old database and go with it.
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=OFF");
    Exec("CREATE TABLE t(k TEXT NOT NULL)");
  }
  // sqlite3_close refuses while a prepared statement is left, so what Prepare returned must be
  // finalized before the object dies.
  ~Sqlite() { sqlite3_close(db); }
  void Exec(const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  }
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) std::abort();
    return s;
  }
  void Insert(sqlite3_stmt* s, const std::string& k) {
    // SQLITE_STATIC means SQLite keeps the pointer and makes no copy, so k must stay unchanged
    // until the step is done. The reset readies the statement for the next key.
    sqlite3_bind_text(s, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
    if (sqlite3_step(s) != SQLITE_DONE) std::abort();
    sqlite3_reset(s);
  }
  void InsertAll(const std::vector<std::string>& keys) {
    // One transaction around the rows; without it each insert would commit by itself and loading
    // would take far longer.
    Exec("BEGIN");
    sqlite3_stmt* s = Prepare("INSERT INTO t(k) VALUES(?)");
    for (const std::string& k : keys) Insert(s, k);
    sqlite3_finalize(s);
    Exec("COMMIT");
  }
};

void SqliteCreateIndex(benchmark::State& state) {
  Setup();
  Sqlite q(Name("sqlite-build", state.range(0)));
  q.InsertAll(Scrambled(state.range(0)));
  for (auto _ : state) {
    q.Exec("CREATE INDEX tk ON t(k)");
    state.PauseTiming();
    // Dropped off the clock, so that another iteration could create an index of the same name.
    q.Exec("DROP INDEX tk");
    state.ResumeTiming();
  }
}

void SqliteFind(benchmark::State& state) {
  Setup();
  std::vector<std::string> keys = Scrambled(state.range(0));
  Sqlite q(Name("sqlite-find", state.range(0)));
  q.InsertAll(keys);
  q.Exec("CREATE INDEX tk ON t(k)");
  sqlite3_stmt* s = q.Prepare("SELECT rowid FROM t WHERE k = ?");
  for (auto _ : state) {
    long found = 0;
    for (const std::string& k : keys) {
      sqlite3_bind_text(s, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
      found += sqlite3_step(s) == SQLITE_ROW;
      sqlite3_reset(s);
    }
    if (found != state.range(0)) state.SkipWithError("key not found");
  }
  sqlite3_finalize(s);
}

void SqliteInsert(benchmark::State& state, const std::vector<std::string>& keys, const char* stem) {
  Setup();
  for (auto _ : state) {
    state.PauseTiming();
    {
      // The inner block ends while the clock is stopped, so closing the database in q's destructor
      // is not counted. The index exists before the first row, so each insert updates both table
      // and index.
      Sqlite q(Name(stem, state.range(0)));
      q.Exec("CREATE INDEX tk ON t(k)");
      sqlite3_stmt* s = q.Prepare("INSERT INTO t(k) VALUES(?)");
      state.ResumeTiming();
      for (const std::string& k : keys) q.Insert(s, k);
      state.PauseTiming();
      sqlite3_finalize(s);
    }
    state.ResumeTiming();
  }
}
void SqliteInsertRandom(benchmark::State& state) { SqliteInsert(state, Scrambled(state.range(0)), "sqlite-rand"); }
void SqliteInsertAscending(benchmark::State& state) {
  SqliteInsert(state, Ascending(state.range(0)), "sqlite-grow");
}
#endif

}  // namespace

// RunWithRatios finds a median by the function's name, so a rename here has to be repeated in
// main's pairs.
BENCHMARK(Build)->Apply(bench::Sizes);
BENCHMARK(StdSort)->Apply(bench::Sizes);
BENCHMARK(FindEveryKey)->Apply(bench::Sizes);
BENCHMARK(StdMapFind)->Apply(bench::Sizes);
BENCHMARK(WalkInKeyOrder)->Apply(bench::Sizes);
BENCHMARK(StdMapWalk)->Apply(bench::Sizes);
BENCHMARK(AppendRandom)->Apply(bench::Sizes);
BENCHMARK(AppendAscending)->Apply(bench::Sizes);
BENCHMARK(AppendAscendingBelowHigherKey)->Apply(bench::Sizes);
BENCHMARK(StdMapInsertRandom)->Apply(bench::Sizes);
BENCHMARK(StdMapInsertAscending)->Apply(bench::Sizes);
#ifdef DEPR_HAVE_SQLITE
BENCHMARK(SqliteCreateIndex)->Apply(bench::Sizes);
BENCHMARK(SqliteFind)->Apply(bench::Sizes);
BENCHMARK(SqliteInsertRandom)->Apply(bench::Sizes);
BENCHMARK(SqliteInsertAscending)->Apply(bench::Sizes);
#endif

int main(int argc, char** argv) {
  // A pair whose peer has no median prints no row, so the SQLite rows drop out of a build without
  // DEPR_HAVE_SQLITE. A ratio above 1 means the engine took longer than the peer.
  return bench::RunWithRatios(argc, argv,
                              {{"Build", "StdSort"},
                               {"Build", "SqliteCreateIndex"},
                               {"FindEveryKey", "StdMapFind"},
                               {"FindEveryKey", "SqliteFind"},
                               {"WalkInKeyOrder", "StdMapWalk"},
                               {"AppendRandom", "StdMapInsertRandom"},
                               {"AppendRandom", "SqliteInsertRandom"},
                               {"AppendAscending", "StdMapInsertAscending"},
                               {"AppendAscending", "SqliteInsertAscending"},
                               {"AppendAscendingBelowHigherKey", "StdMapInsertAscending"},
                               {"AppendAscendingBelowHigherKey", "SqliteInsertAscending"}});
}
