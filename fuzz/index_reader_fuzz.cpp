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

namespace {

std::int32_t Count = 0;
std::int32_t Cur = 0;
std::size_t KeyLen = 8;
std::string Dir;  // the working directory of the run (the fuzzer's own stays)

std::int32_t RecCount() { return Count; }
std::int32_t RecNo() { return Cur; }
void Go(std::int32_t& n) {
  if (n < 0) n = 0;
  if (n > Count) n = Count + 1;
  Cur = n;
}
bool Visible() { return Cur >= 1 && Cur <= Count && Cur % 5 != 0; }
std::string DbfName() { return "/data/FUZZ.DBF"; }
std::string Key() { return std::string(KeyLen, static_cast<char>('A' + Cur % 26)); }

void Start() {
  std::string templ = (std::filesystem::temp_directory_path() / "index-fuzz-XXXXXX").string();
  if (!mkdtemp(templ.data())) std::abort();
  Dir = templ;
  std::atexit([] {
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
  KeyLen = size > 10 ? data[10] : 8;
  std::int32_t claimed = size >= 17 ? base::GetLeInt32(data + 13) : 0;
  Count = claimed >= 0 && claimed <= 5000 ? claimed : 3;
  Cur = Count > 0 ? 1 : 0;
  engine::SET_INDEX_TO(Key, Dir + "/F", 1);
  if (base::IndexHooks.IndexActive()) {
    base::IndexHooks.FindFirstRecHook();
    for (int i = 0; i < 300 && !base::IndexHooks.IndexEof(); ++i) base::IndexHooks.NextKeyRecHook();
    base::IndexHooks.FindLastRecHook();
    for (int i = 0; i < 300 && !base::IndexHooks.IndexBof(); ++i) base::IndexHooks.PrevKeyRecHook();
    for (const char* k : {"A", "C", "Z"}) base::IndexHooks.FindHook(std::string(k));
    for (std::int32_t r : {1, 2, Count / 2, Count}) {
      std::int32_t n = r;
      Go(n);
      base::IndexHooks.SyncIndexHook();
      base::IndexHooks.SaveKeys();
      base::IndexHooks.ReplaceKeys();
    }
    ++Count;
    Cur = Count;
    base::IndexHooks.AppendKeys();
  }
  engine::CloseIndexes();
  base::ErrorCode = 0;
  return 0;
}
