// The table engine's cost against a plain loop over the same file.
//
//   WalkReplace       walks an asset table of 100,000 records, each record
//                     converted to its native image and written back (Replace)
//   PlainRewrite      reads and rewrites the same file record by record
//   AppendPack        appends 100,000 assets (every fourth deleted) and packs
//   PlainAppendPack   the same bytes appended and compacted by a plain loop
//
// The engine's overhead is the ratio of each pair.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/base_support.h"
#include "base/errors.h"
#include "base/national.h"
#include "engine/dbf_file.h"
#include "engine/navigation.h"
#include "engine/record_update.h"
#include "engine/table_use.h"
#include "engine/work_area.h"
#include "platform/files.h"
#include "programs/common/records.h"
#include "programs/common/table_layouts.h"

namespace {

constexpr int kRecords = 100000;

std::filesystem::path benchDir;

void RemoveDir() {
  std::error_code ec;
  std::filesystem::remove_all(benchDir, ec);
}

const std::filesystem::path& Dir() {
  static bool ready = [] {
    benchDir = std::filesystem::temp_directory_path() / ("table-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(benchDir);
    std::atexit(RemoveDir);
    base::BaseSupportInit();
    engine::TableEngineInit();
    base::ShowErrors = false;
    base::DateFormat = 0;
    base::CenturyOn = false;
    return true;
  }();
  (void)ready;
  return benchDir;
}

void CreateAssetTable(const std::string& path) { programs::CreateLayoutTable(path, programs::kAssetFields); }

void FillAsset(programs::AssetRecord& r, int i) {
  r = programs::AssetRecord();
  r.Deleted = i % 4 == 3;
  r.AssetAccount = "12";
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

programs::AssetRecord image;

std::size_t RecordLength() {
  std::size_t len = 1;
  for (const programs::TableField& f : programs::kAssetFields) len += f.Len;
  return len;
}

void AppendAssets(const std::string& path, int count) {
  CreateAssetTable(path);
  engine::USE(path, &image, sizeof image);
  for (int i = 0; i < count; ++i) {
    FillAsset(image, i);
    engine::Append();
  }
}

const std::string& WalkTable() {
  static const std::string path = [] {
    std::string p = (Dir() / "WALK.DBF").string();
    base::CurrentArea = 2;
    AppendAssets(p, kRecords);
    engine::USE("", nullptr, 0);
    return p;
  }();
  return path;
}

void WalkReplace(benchmark::State& state) {
  const std::string path = WalkTable();
  base::CurrentArea = 1;
  engine::USE(path, &image, sizeof image);
  for (auto _ : state) {
    engine::GoTop();
    while (!engine::dEOF()) {
      image.YTDDepreciation = image.YTDDepreciation + 1.0;
      engine::Replace();
      engine::SKIP(1);
    }
  }
  if (base::ErrorCode != 0) state.SkipWithError(base::ErrorMsg.c_str());
  engine::USE("", nullptr, 0);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void PlainRewrite(benchmark::State& state) {
  const std::string path = WalkTable();
  int h = -1;
  platform::FileOpen(path, platform::OpenMode::ReadWrite, h);
  const std::size_t headerLen = 32 * (std::size(programs::kAssetFields) + 1) + 1;
  const std::size_t recLen = RecordLength();
  std::vector<char> buf(recLen);
  for (auto _ : state) {
    for (int n = 0; n < kRecords; ++n) {
      std::int64_t pos = static_cast<std::int64_t>(headerLen + n * recLen);
      std::size_t got = 0;
      platform::FileSeek(h, pos);
      platform::FileRead(h, buf.data(), recLen, got);
      buf[1] ^= 0;  // the record as read goes back unchanged
      platform::FileSeek(h, pos);
      platform::FileWrite(h, buf.data(), recLen);
    }
  }
  platform::FileClose(h);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void AppendPack(benchmark::State& state) {
  const std::string path = (Dir() / "APPEND.DBF").string();
  base::CurrentArea = 3;
  for (auto _ : state) {
    AppendAssets(path, kRecords);
    engine::Pack();
    if (engine::RecCount() != kRecords - kRecords / 4) state.SkipWithError("pack lost records");
    engine::USE("", nullptr, 0);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void PlainAppendPack(benchmark::State& state) {
  const std::string model = WalkTable();
  const std::string path = (Dir() / "PLAIN.DBF").string();
  const std::size_t headerLen = 32 * (std::size(programs::kAssetFields) + 1) + 1;
  const std::size_t recLen = RecordLength();
  std::vector<char> header(headerLen), rec(recLen);
  {
    int m = -1;
    std::size_t got = 0;
    platform::FileOpen(model, platform::OpenMode::Read, m);
    platform::FileRead(m, header.data(), headerLen, got);
    platform::FileSeek(m, static_cast<std::int64_t>(headerLen));
    platform::FileRead(m, rec.data(), recLen, got);
    platform::FileClose(m);
  }
  for (auto _ : state) {
    int h = -1;
    platform::FileCreate(path, h);
    platform::FileWrite(h, header.data(), headerLen);
    for (int i = 0; i < kRecords; ++i) {  // append, then the count into the header
      rec[0] = i % 4 == 3 ? '*' : ' ';
      platform::FileSeek(h, static_cast<std::int64_t>(headerLen + i * recLen));
      platform::FileWrite(h, rec.data(), recLen);
      std::int32_t count = i + 1;
      platform::FileSeek(h, 4);
      platform::FileWrite(h, &count, 4);
    }
    std::int64_t kept = 0;
    for (int i = 0; i < kRecords; ++i) {  // compact in place
      std::size_t got = 0;
      platform::FileSeek(h, static_cast<std::int64_t>(headerLen + i * recLen));
      platform::FileRead(h, rec.data(), recLen, got);
      if (rec[0] == '*') continue;
      if (kept != i) {
        platform::FileSeek(h, static_cast<std::int64_t>(headerLen + kept * recLen));
        platform::FileWrite(h, rec.data(), recLen);
      }
      ++kept;
    }
    platform::FileTruncate(h, static_cast<std::int64_t>(headerLen + kept * recLen));
    platform::FileClose(h);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

}  // namespace

BENCHMARK(WalkReplace)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PlainRewrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(AppendPack)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(PlainAppendPack)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
