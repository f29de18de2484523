// The table engine's cost against the limits of the machine, at each size,
// on the asset table (20 fields):
//
//   Walk              GoTop and SKIP to the end, each record converted to its
//                     native image
//   BlockWalk         a bare loop reading the same file in blocks of 64 KiB
//   Replace           the walk, each record changed and written back (Replace)
//   BlockReplace      the bare loop over blocks of 64 KiB, each record written
//                     back with one pwrite
//   Append            appends of assets (the count into the header each time)
//   PlainAppend       the same bytes appended by a bare loop, one pwrite for
//                     the record and one for the count
//   AppendPack        appends (every fourth deleted) and Pack
//   PlainAppendPack   the same done by a bare loop
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/base_support.h"
#include "base/errors.h"
#include "base/national.h"
#include "bench/bench_ratios.h"
#include "engine/dbf_file.h"
#include "engine/navigation.h"
#include "engine/record_update.h"
#include "engine/table_use.h"
#include "engine/work_area.h"
#include "platform/files.h"
#include "programs/common/records.h"
#include "programs/common/table_layouts.h"

namespace {

// Times the table engine's walk, replace, append and pack over asset tables of growing size, and
// pairs each with a loop of plain preads and pwrites doing like work on a file of the same layout.
// The engine's side goes through one shared image, bound to a table by USE in the work area that
// CurrentArea names, so the area is set before USE and the table closed with an empty USE
// afterwards. Walk tables are built once per size and reused, while the append and pack tables are
// made anew in each round.
const std::filesystem::path& Dir() {
  // The static's initializer runs on the first call only. The benchmarks get their table path
  // through Dir before they touch the engine, so its setup comes first whichever benchmark a
  // filter picks.
  static bool ready = [] {
    base::BaseSupportInit();
    engine::TableEngineInit();
    base::ShowErrors = false;
    base::DateFormat = 0;
    base::CenturyOn = false;
    return true;
  }();
  (void)ready;
  return bench::WorkDir("table-bench-");
}

void CreateAssetTable(const std::string& path) { programs::CreateLayoutTable(path, programs::kAssetFields); }

void FillAsset(programs::AssetRecord& r, int i) {
  // The image still holds the last record read or filled. Starting from a fresh AssetRecord keeps
  // fields not set below, such as YTDDepreciation, from carrying over.
  r = programs::AssetRecord();
  // Marks records 3, 7, 11 and so on, which makes n / 4 (rounded down) of n records deleted.
  // AppendPack's expected count and the flags in PlainAppendPack depend on this same pattern.
  r.Deleted = i % 4 == 3;
  r.AssetAccount = "12";
  // Stays at five digits: i = 89999 gives 99999, and i = 90000 starts again at 10000, so numbers
  // repeat in larger tables.
  r.AssetNumber = std::to_string(10000 + i % 90000);
  r.Description = "Asset number " + std::to_string(i);
  r.SerialNumber = "SN" + std::to_string(i * 31);
  r.Location = "Plant";
  r.PurchaseDate = "06/15/21";
  r.PurchasePrice = 1000.0 + i;
  r.ResidualValue = 100.0;
  r.BookValue = 900.0 + i;
  r.LastDepreciationDate = "  /  /  ";
  r.PeriodsLeft = 60;
  r.CurrentDate = "  /  /  ";
  r.UnitRate = 0.125;
}

// Bound by address in USE, so it has to outlive each use of a table. GoTop and SKIP fill it;
// Append and Replace write from it.
programs::AssetRecord image;

std::size_t RecordLength() {
  // The 1 is the deletion flag, the byte before the fields: a space for a live record, '*' for a
  // deleted one.
  std::size_t len = 1;
  for (const programs::TableField& f : programs::kAssetFields) len += f.Len;
  return len;
}

// Leaves the table open in the current area: the caller picks the area first and closes the table
// when done, as Pack must still work on it in AppendPack.
void AppendAssets(const std::string& path, int count) {
  CreateAssetTable(path);
  engine::USE(path, &image, sizeof image);
  for (int i = 0; i < count; ++i) {
    FillAsset(image, i);
    engine::Append();
  }
}

// 32 bytes of file header, 32 for each field's descriptor and one closing byte: 20 fields give 32
// * 21 + 1 = 673, where the first record starts.
std::size_t HeaderLength() { return 32 * (std::size(programs::kAssetFields) + 1) + 1; }

std::string SizedName(const char* stem, long n) { return (Dir() / (stem + std::to_string(n) + ".DBF")).string(); }

// The table of n assets the walks use (the engine's walks one, the bare
// loops a copy of it).
const std::string& WalkTable(long n, bool copy) {
  static std::map<std::pair<long, bool>, std::string> made;
  auto it = made.find({n, copy});
  if (it != made.end()) return it->second;
  std::string engineFile = SizedName("WALK", n);
  // A copy may be asked for first, as when BlockWalk runs alone; the engine's table is then built
  // here before it is copied.
  if (made.find({n, false}) == made.end()) {
    base::CurrentArea = 2;
    AppendAssets(engineFile, static_cast<int>(n));
    engine::USE("", nullptr, 0);
    made[{n, false}] = engineFile;
  }
  if (copy) {
    std::string plain = (Dir() / ("plain-walk-" + std::to_string(n) + ".dbf")).string();
    std::filesystem::copy_file(engineFile, plain, std::filesystem::copy_options::overwrite_existing);
    made[{n, true}] = plain;
  }
  return made[{n, copy}];
}

void Walk(benchmark::State& state) {
  const std::string path = WalkTable(state.range(0), false);
  // Set after WalkTable, which leaves area 2 current when it has to build the table.
  base::CurrentArea = 1;
  engine::USE(path, &image, sizeof image);
  for (auto _ : state) {
    long seen = 0;
    double sum = 0;
    engine::GoTop();
    while (!engine::dEOF()) {
      sum += image.BookValue;
      ++seen;
      engine::SKIP(1);
    }
    benchmark::DoNotOptimize(sum);
    // Deleted records count too: the walk must see all n, not just the live three quarters.
    if (seen != state.range(0)) state.SkipWithError("walk incomplete");
  }
  if (base::ErrorCode != 0) state.SkipWithError(base::ErrorMsg.c_str());
  engine::USE("", nullptr, 0);
}

// Reads the table's records in blocks of 64 KiB, calling each(record, n).
template <class F>
void BlockLoop(int fd, long count, F&& each) {
  const std::size_t recLen = RecordLength();
  // Whole records only, so none straddles two blocks. With records of 300 bytes, per is 218;
  // 10,000 of them take 45 full blocks and a last one of 190. A record must fit in 64 KiB, or per
  // would be 0 and the loop would not advance.
  const std::size_t per = 65536 / recLen;
  std::vector<char> block(per * recLen);
  for (long n = 0; n < count; n += static_cast<long>(per)) {
    std::size_t want = std::min<std::size_t>(per, static_cast<std::size_t>(count - n)) * recLen;
    off_t pos = static_cast<off_t>(HeaderLength() + static_cast<std::size_t>(n) * recLen);
    // A short read ends the run, and so does a failed open, since pread refuses the descriptor -1.
    if (::pread(fd, block.data(), want, pos) != static_cast<ssize_t>(want)) std::abort();
    // The second argument is the record's byte offset in the file, which BlockReplace needs to
    // write it back. The pointer is good only during the call, as the next block overwrites the
    // buffer.
    for (std::size_t i = 0; i * recLen < want; ++i) each(block.data() + i * recLen, pos + static_cast<off_t>(i * recLen));
  }
}

void BlockWalk(benchmark::State& state) {
  int fd = ::open(WalkTable(state.range(0), true).c_str(), O_RDONLY);
  for (auto _ : state) {
    long live = 0;
    BlockLoop(fd, state.range(0), [&](const char* rec, off_t) { live += rec[0] == ' '; });
    benchmark::DoNotOptimize(live);
  }
  ::close(fd);
}

void Replace(benchmark::State& state) {
  const std::string path = WalkTable(state.range(0), false);
  base::CurrentArea = 1;
  engine::USE(path, &image, sizeof image);
  for (auto _ : state) {
    engine::GoTop();
    while (!engine::dEOF()) {
      // The sums build up from round to round because the table is reused. Walk is not disturbed:
      // it adds up BookValue and counts records.
      image.YTDDepreciation = image.YTDDepreciation + 1.0;
      engine::Replace();
      engine::SKIP(1);
    }
  }
  if (base::ErrorCode != 0) state.SkipWithError(base::ErrorMsg.c_str());
  engine::USE("", nullptr, 0);
}

void BlockReplace(benchmark::State& state) {
  int fd = ::open(WalkTable(state.range(0), true).c_str(), O_RDWR);
  const std::size_t recLen = RecordLength();
  for (auto _ : state) {
    // Each record goes back unchanged to the place it came from, so the copy stays fit for
    // BlockWalk and later rounds.
    BlockLoop(fd, state.range(0), [&](const char* rec, off_t pos) {
      if (::pwrite(fd, rec, recLen, pos) != static_cast<ssize_t>(recLen)) std::abort();
    });
  }
  ::close(fd);
}

void Append(benchmark::State& state) {
  const std::string path = SizedName("APPEND", state.range(0));
  base::CurrentArea = 3;
  for (auto _ : state) {
    // Creating, opening and closing the table stay outside the timing; filling the image is timed
    // along with each append.
    state.PauseTiming();
    CreateAssetTable(path);
    engine::USE(path, &image, sizeof image);
    state.ResumeTiming();
    for (long i = 0; i < state.range(0); ++i) {
      FillAsset(image, static_cast<int>(i));
      engine::Append();
    }
    state.PauseTiming();
    if (engine::RecCount() != state.range(0)) state.SkipWithError("append lost records");
    engine::USE("", nullptr, 0);
    state.ResumeTiming();
  }
}

// One record of the asset table as the engine writes it (taken from the walk table).
std::vector<char> ModelRecord(std::vector<char>& header) {
  // The size is fixed because only the header and one record are needed, and their layout does not
  // depend on the number of assets.
  const std::string model = WalkTable(10000, false);
  const std::size_t recLen = RecordLength();
  header.resize(HeaderLength());
  std::vector<char> rec(recLen);
  int m = ::open(model.c_str(), O_RDONLY);
  if (::pread(m, header.data(), header.size(), 0) < 0 ||
      ::pread(m, rec.data(), recLen, static_cast<off_t>(header.size())) < 0)
    std::abort();
  ::close(m);
  return rec;
}

void PlainAppend(benchmark::State& state) {
  std::vector<char> header;
  std::vector<char> rec = ModelRecord(header);
  const std::string path = (Dir() / ("plain-append-" + std::to_string(state.range(0)) + ".dbf")).string();
  const std::size_t recLen = rec.size();
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
    if (::pwrite(fd, header.data(), header.size(), 0) < 0) std::abort();
    for (long i = 0; i < state.range(0); ++i) {
      if (::pwrite(fd, rec.data(), recLen, static_cast<off_t>(header.size() + static_cast<std::size_t>(i) * recLen)) < 0)
        std::abort();
      std::int32_t count = static_cast<std::int32_t>(i + 1);
      // The record count sits at byte 4 of the header. The copied header still says 10,000 until
      // the first append sets it to 1.
      if (::pwrite(fd, &count, 4, 4) < 0) std::abort();
    }
    ::close(fd);
  }
}

void AppendPack(benchmark::State& state) {
  const std::string path = SizedName("PACK", state.range(0));
  base::CurrentArea = 3;
  for (auto _ : state) {
    AppendAssets(path, static_cast<int>(state.range(0)));
    engine::Pack();
    // For n = 10,000, 2,500 records are deleted and 7,500 must remain.
    if (engine::RecCount() != state.range(0) - state.range(0) / 4) state.SkipWithError("pack lost records");
    engine::USE("", nullptr, 0);
  }
}

void PlainAppendPack(benchmark::State& state) {
  std::vector<char> header;
  std::vector<char> rec = ModelRecord(header);
  const std::string path = (Dir() / ("plain-pack-" + std::to_string(state.range(0)) + ".dbf")).string();
  const std::size_t recLen = rec.size();
  const long n = state.range(0);
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
    if (::pwrite(fd, header.data(), header.size(), 0) < 0) std::abort();
    for (long i = 0; i < n; ++i) {  // append, then the count into the header
      rec[0] = i % 4 == 3 ? '*' : ' ';
      if (::pwrite(fd, rec.data(), recLen, static_cast<off_t>(header.size() + static_cast<std::size_t>(i) * recLen)) < 0)
        std::abort();
      std::int32_t count = static_cast<std::int32_t>(i + 1);
      if (::pwrite(fd, &count, 4, 4) < 0) std::abort();
    }
    long kept = 0;
    // kept never passes i, so a write cannot land on a record still to be read. Records 0 to 2
    // stay where they are, 3 is dropped, 4 moves to slot 3 and 5 to slot 4.
    for (long i = 0; i < n; ++i) {  // compact in place
      off_t at = static_cast<off_t>(header.size() + static_cast<std::size_t>(i) * recLen);
      if (::pread(fd, rec.data(), recLen, at) < 0) std::abort();
      if (rec[0] == '*') continue;
      // Nothing is written until the first deleted record has opened a gap.
      if (kept != i &&
          ::pwrite(fd, rec.data(), recLen, static_cast<off_t>(header.size() + static_cast<std::size_t>(kept) * recLen)) < 0)
        std::abort();
      ++kept;
    }
    // Cuts off the stale tail left behind by the moves; with n = 10,000 the file ends after record
    // 7,500.
    if (::ftruncate(fd, static_cast<off_t>(header.size() + static_cast<std::size_t>(kept) * recLen)) != 0) std::abort();
    ::close(fd);
  }
}

}  // namespace

BENCHMARK(Walk)->Apply(bench::Sizes);
BENCHMARK(BlockWalk)->Apply(bench::Sizes);
BENCHMARK(Replace)->Apply(bench::Sizes);
BENCHMARK(BlockReplace)->Apply(bench::Sizes);
BENCHMARK(Append)->Apply(bench::Sizes);
BENCHMARK(PlainAppend)->Apply(bench::Sizes);
BENCHMARK(AppendPack)->Apply(bench::Sizes);
BENCHMARK(PlainAppendPack)->Apply(bench::Sizes);

int main(int argc, char** argv) {
  // Pairs are matched by the names BENCHMARK takes from the functions, engine first and bare loop
  // second, so renaming a function means changing its string here.
  return bench::RunWithRatios(argc, argv,
                              {{"Walk", "BlockWalk"},
                               {"Replace", "BlockReplace"},
                               {"Append", "PlainAppend"},
                               {"AppendPack", "PlainAppendPack"}});
}
