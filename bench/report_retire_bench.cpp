// The depreciation report and the retirement to history over a company of
// 10,000 and 100,000 assets, each run as the program itself (headless, from
// its start to its end), beside the machine's bare loop over the same asset
// table: every record read in blocks of 64 KiB and written back with one
// pwrite each.
//
//   ReportYearEnd     depreciation-report on all assets at the fiscal-year
//                     end: every record printed and rolled over (rewritten)
//   Report            the same before the year end: every record printed
//   Retire            retire-to-history with half the assets at zero book
//                     value: each moved with its copy appended to the history
//                     table and its index, then the asset table packed
//   RetireNextYear    the same a year later: the history table holds the
//                     half retired the year before, its index grown by
//                     those appends, and every new key falls between its
//                     keys
// The retirement's rows also give the time per asset of the company
// ("per_asset", over the wall-clock time), which stays the same from size
// to size.
//   BareReadRewrite   the bare loop
//
// The programs and the fixture tool are taken from the build tree beside
// this benchmark.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/asset_records.h"
#include "bench/bench_ratios.h"
#include "programs/common/records.h"

namespace {

namespace fs = std::filesystem;

fs::path BuildDir() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }
fs::path Dir() { return bench::WorkDir("depr-report-retire-"); }

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// The company of n assets (every second one at zero book value, every third
// with a note), with its indexes built, kept as the original for each run.
// The asset numbers end in a digit; with letters, each falls just after the
// digits' numbers.
const fs::path& Company(long n, char first = '0') {
  static std::map<std::pair<long, char>, fs::path> made;
  auto it = made.find({n, first});
  if (it != made.end()) return it->second;
  fs::path d = Dir() / ("company" + std::to_string(n) + first);
  fs::create_directories(d);
  fs::path records = Dir() / ("records" + std::to_string(n) + ".txt");
  bench::WriteAssetRecords(records, n, 2, first);
  std::string cmd = Quoted(BuildDir() / "tools" / "asset_fixture") + " " + Quoted(d) + " " + Quoted(records);
  if (std::system(cmd.c_str()) != 0) std::abort();
  fs::copy_file(BuildDir() / "tools" / "screens" / "SELECTION.SQZ", d / "SELECTION.SQZ");
  // A report before the year end builds the indexes and changes nothing.
  cmd = "cd " + Quoted(d) + " && DEPR_HEADLESS=1 DEPR_KEYS='C\\r113026 A\\r' LPT1=/dev/null " +
        Quoted(BuildDir() / "programs" / "depreciation-report") + " 1 > /dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) std::abort();
  made[{n, first}] = d;
  return made[{n, first}];
}

// A fresh copy of the company for one round.
fs::path FreshCopy(long n) {
  fs::path d = Dir() / ("run" + std::to_string(n));
  fs::remove_all(d);
  fs::copy(Company(n), d);
  return d;
}

void RunProgram(benchmark::State& state, const fs::path& d, const std::string& program, const std::string& keys) {
  std::string cmd = "cd " + Quoted(d) + " && DEPR_HEADLESS=1 DEPR_KEYS='" + keys + "' LPT1=report.prn " +
                    Quoted(BuildDir() / "programs" / program) + " 1 > /dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) state.SkipWithError((program + " failed").c_str());
}

// The company of the year after: new asset numbers (ending in letters), and
// the history table of the company of n after its retirement.
const fs::path& NextYearCompany(benchmark::State& state, long n) {
  static std::map<long, fs::path> made;
  auto it = made.find(n);
  if (it != made.end()) return it->second;
  fs::path d = Company(n, 'a');
  fs::path last = FreshCopy(n);
  RunProgram(state, last, "retire-to-history", "");
  for (const char* f : {"HISTORY.DBF", "HISTORY.DBT", "HISTORY.IND"})
    fs::copy_file(last / f, d / f, fs::copy_options::overwrite_existing);
  made[n] = d;
  return made[n];
}

void PerAsset(benchmark::State& state, long n) {
  state.counters["per_asset"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                              benchmark::Counter::kInvert);
}

void Report(benchmark::State& state, const char* date) {
  const long n = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    fs::path d = FreshCopy(n);
    state.ResumeTiming();
    RunProgram(state, d, "depreciation-report", std::string("C\\r") + date + " A\\r");
  }
}

void ReportYearEnd(benchmark::State& state) { Report(state, "123126"); }
void ReportBeforeYearEnd(benchmark::State& state) { Report(state, "113026"); }

void Retire(benchmark::State& state) {
  const long n = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    fs::path d = FreshCopy(n);
    state.ResumeTiming();
    RunProgram(state, d, "retire-to-history", "");
  }
  PerAsset(state, n);
}

void RetireNextYear(benchmark::State& state) {
  const long n = state.range(0);
  const fs::path& company = NextYearCompany(state, n);
  for (auto _ : state) {
    state.PauseTiming();
    fs::path d = Dir() / ("next" + std::to_string(n));
    fs::remove_all(d);
    fs::copy(company, d);
    state.ResumeTiming();
    RunProgram(state, d, "retire-to-history", "");
  }
  PerAsset(state, n);
}

void BareReadRewrite(benchmark::State& state) {
  const long n = state.range(0);
  std::size_t recLen = 1;
  for (const programs::TableField& f : programs::kAssetFields) recLen += f.Len;
  const std::size_t header = 32 * (std::size(programs::kAssetFields) + 1) + 1;
  for (auto _ : state) {
    state.PauseTiming();
    fs::path d = FreshCopy(n);
    int fd = ::open((d / "ASSETS.DBF").c_str(), O_RDWR);
    state.ResumeTiming();
    const std::size_t per = 65536 / recLen;
    std::vector<char> block(per * recLen);
    for (long i = 0; i < n; i += static_cast<long>(per)) {
      const std::size_t want = std::min<std::size_t>(per, static_cast<std::size_t>(n - i)) * recLen;
      const off_t pos = static_cast<off_t>(header + static_cast<std::size_t>(i) * recLen);
      if (::pread(fd, block.data(), want, pos) != static_cast<ssize_t>(want)) std::abort();
      for (std::size_t k = 0; k * recLen < want; ++k)
        if (::pwrite(fd, block.data() + k * recLen, recLen, pos + static_cast<off_t>(k * recLen)) !=
            static_cast<ssize_t>(recLen))
          std::abort();
    }
    ::close(fd);
  }
}

BENCHMARK(ReportYearEnd)->Apply(bench::Sizes);
BENCHMARK(ReportBeforeYearEnd)->Apply(bench::Sizes);
BENCHMARK(Retire)->Apply(bench::Sizes)->UseRealTime();
BENCHMARK(RetireNextYear)->Apply(bench::Sizes)->UseRealTime();
BENCHMARK(BareReadRewrite)->Apply(bench::Sizes);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatios(argc, argv,
                              {{"ReportYearEnd", "BareReadRewrite"},
                               {"ReportBeforeYearEnd", "BareReadRewrite"},
                               {"Retire", "BareReadRewrite"},
                               {"RetireNextYear", "BareReadRewrite"}});
}
