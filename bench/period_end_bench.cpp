// The calculation and the posting over a large asset table, each run as the
// bookkeeper runs it (the program started headless in the company's
// directory with its keys scripted, the indexes already built), beside the
// limit of the machine: a bare loop that reads the same table in blocks of
// 64 KiB and writes every record back with one pwrite.
//
//   Calc              depreciation-calc 1, period 12/31/26, Y to every
//                     question (its closing one-second wait is taken off)
//   Posting           depreciation-posting 1 after that calculation, the
//                     journal to a file
//   BareRewrite       the bare loop over the calculated asset table
//
// 100,000 assets; 1,000,000 too with DEPR_BENCH_LARGE=1.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_ratios.h"
#include "base/byte_order.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = DEPR_BINARY_DIR;

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(100000);
  if (bench::Large()) b->Arg(1000000);
  b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(bench::kRounds)->ReportAggregatesOnly(true);
  b->UseManualTime();
}

bool Run(const fs::path& dir, const std::string& program, const std::string& keys) {
  std::string cmd = "cd '" + dir.string() + "' && DEPR_HEADLESS=1 DEPR_TODAY=2026-12-27 LPT1='" +
                    (dir / "JOURNAL.PRN").string() + "' DEPR_KEYS='" + keys + "' '" + kBin + "/programs/" + program +
                    "' 1 < /dev/null > /dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// The company of a size, with its indexes, before (calculated false) or
// after the calculation; made once.
const fs::path& Company(long assets, bool calculated) {
  static std::map<std::pair<long, bool>, fs::path> made;
  auto key = std::make_pair(assets, calculated);
  if (auto it = made.find(key); it != made.end()) return it->second;
  fs::path dir = bench::WorkDir("period_end_bench_") / ("company-" + std::to_string(assets) + (calculated ? "-calc" : ""));
  if (calculated) {
    fs::copy(Company(assets, false), dir, fs::copy_options::recursive);
    if (!Run(dir, "depreciation-calc", "123126yyy")) std::abort();
  } else {
    std::string cmd = "'" + kBin + "/tools/make_company' '" + dir.string() + "' --assets " + std::to_string(assets) +
                      " > /dev/null";
    if (std::system(cmd.c_str()) != 0 || !Run(dir, "depreciation-calc", "123126yyn")) std::abort();
  }
  return made[key] = dir;
}

fs::path FreshCopy(const fs::path& from) {
  fs::path to = from.string() + "-run";
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive);
  return to;
}

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Calc(benchmark::State& state) {
  for (auto _ : state) {
    fs::path dir = FreshCopy(Company(state.range(0), false));
    auto t0 = std::chrono::steady_clock::now();
    if (!Run(dir, "depreciation-calc", "123126yyy")) state.SkipWithError("depreciation-calc failed");
    state.SetIterationTime(Seconds(t0) - 1.0);
  }
}

void Posting(benchmark::State& state) {
  for (auto _ : state) {
    fs::path dir = FreshCopy(Company(state.range(0), true));
    auto t0 = std::chrono::steady_clock::now();
    if (!Run(dir, "depreciation-posting", "")) state.SkipWithError("depreciation-posting failed");
    state.SetIterationTime(Seconds(t0));
  }
}

void BareRewrite(benchmark::State& state) {
  for (auto _ : state) {
    fs::path dir = FreshCopy(Company(state.range(0), true));
    auto t0 = std::chrono::steady_clock::now();
    int fd = ::open((dir / "ASSETS.DBF").c_str(), O_RDWR);
    std::uint8_t header[32];
    if (fd < 0 || ::pread(fd, header, 32, 0) != 32) std::abort();
    const std::uint32_t count = base::GetLe32(header + 4);
    const std::size_t headerLen = base::GetLe16(header + 8), recLen = base::GetLe16(header + 10);
    const std::size_t per = 65536 / recLen;
    std::vector<char> block(per * recLen);
    for (std::size_t n = 0; n < count; n += per) {
      const std::size_t want = std::min<std::size_t>(per, count - n) * recLen;
      const off_t pos = static_cast<off_t>(headerLen + n * recLen);
      if (::pread(fd, block.data(), want, pos) != static_cast<ssize_t>(want)) std::abort();
      for (std::size_t i = 0; i * recLen < want; ++i)
        if (::pwrite(fd, block.data() + i * recLen, recLen, pos + static_cast<off_t>(i * recLen)) !=
            static_cast<ssize_t>(recLen))
          std::abort();
    }
    ::close(fd);
    state.SetIterationTime(Seconds(t0));
  }
}

}  // namespace

BENCHMARK(Calc)->Apply(Sizes);
BENCHMARK(Posting)->Apply(Sizes);
BENCHMARK(BareRewrite)->Apply(Sizes);

int main(int argc, char** argv) {
  return bench::RunWithRatios(argc, argv, {{"Calc", "BareRewrite"}, {"Posting", "BareRewrite"}});
}
