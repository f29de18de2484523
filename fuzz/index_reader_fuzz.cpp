// The index reader over arbitrary file bytes: opening, walks both ways,
// searches, positioning and one append must end in an error code or a
// result, never a crash, a hang or a read out of bounds.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/byte_order.h"
#include "base/errors.h"
#include "base/hooks.h"
#include "engine/index_file.h"
#include "engine/index_init.h"
#include "engine/index_orders.h"
#include "engine/index_search.h"
#include "engine/tests/fake_table.h"
#include "tests/support/temp_dir.h"

namespace {

using index_test::T;
std::string Dir;  // the working directory of the run (the fuzzer's own stays)

// The fake table of count records whose keys are keyLen letters, 'A' + the
// record number modulo 26; every fifth record is deleted and hidden.
void Fill(std::int32_t count, std::size_t keyLen) {
  T().keys.clear();
  T().deleted.clear();
  for (std::int32_t n = 1; n <= count; ++n) {
    T().keys.emplace_back(keyLen, static_cast<char>('A' + n % 26));
    T().deleted.push_back(n % 5 == 0);
  }
  T().hideDeleted = true;
  T().blankWidth = keyLen;
  T().cur = count > 0 ? 1 : 0;
}

// One more record (an append), current.
void AddRecord(std::size_t keyLen) {
  auto n = static_cast<std::int32_t>(T().keys.size()) + 1;
  T().keys.emplace_back(keyLen, static_cast<char>('A' + n % 26));
  T().deleted.push_back(n % 5 == 0);
  T().cur = n;
}

void Start() {
  static testsupport::TempDir tmp("index-fuzz-");  // removed when the run ends
  Dir = tmp.path;
  base::ShowErrors = false;
  index_test::InstallFakeTable();
  T().path = "/data/FUZZ.DBF";
  engine::Index4Init();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = false;
  if (!started) {
    Start();
    started = true;
  }
  {
    std::ofstream out(Dir + "/F.IND", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::size_t keyLen = size > 10 ? data[10] : 8;
  std::int32_t claimed = size >= 17 ? base::GetLeInt32(data + 13) : 0;
  const std::int32_t count = claimed >= 0 && claimed <= 5000 ? claimed : 3;
  Fill(count, keyLen);
  engine::SET_INDEX_TO(index_test::FakeKey, Dir + "/F", 1);
  if (base::IndexHooks.IndexActive()) {
    base::IndexHooks.FindFirstRecHook();
    for (int i = 0; i < 300 && !base::IndexHooks.IndexEof(); ++i) base::IndexHooks.NextKeyRecHook();
    base::IndexHooks.FindLastRecHook();
    for (int i = 0; i < 300 && !base::IndexHooks.IndexBof(); ++i) base::IndexHooks.PrevKeyRecHook();
    for (const char* k : {"A", "C", "Z"}) base::IndexHooks.FindHook(std::string(k));
    for (std::int32_t r : {1, 2, count / 2, count}) {
      std::int32_t n = r;
      index_test::FakeGo(n);
      base::IndexHooks.SyncIndexHook();
      base::IndexHooks.SaveKeys();
      base::IndexHooks.ReplaceKeys();
    }
    AddRecord(keyLen);
    base::IndexHooks.AppendKeys();
  }
  engine::CloseIndexes();
  base::ErrorCode = 0;
  return 0;
}
