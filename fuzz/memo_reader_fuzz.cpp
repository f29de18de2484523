// The memo reader over arbitrary bytes: the block splitter fed in 512-byte
// pieces, and ReadMemoFrom on a memo file holding the bytes, at a block taken
// from the first four bytes. Neither may read or write out of bounds, hang,
// or store more than MaxLines lines of at most 255 characters, whether long
// lines are cut or wrapped.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/errors.h"
#include "engine/memo_file.h"
#include "engine/memo_lines.h"
#include "platform/files.h"

namespace {

engine::MemoFileRec& TheFile() {
  static engine::MemoFileRec* memo = [] {
    auto* m = new engine::MemoFileRec;  // kept to the end: the exit handler erases its file
    platform::CreateTempBeside("/tmp/memo-fuzz.DBT", ".DBT", m->Name, m->Handle);
    std::atexit([] { platform::FileErase(TheFile().Name); });
    return m;
  }();
  return *memo;
}

void CheckTable() {
  if (engine::LineCount > engine::MaxLines) std::abort();
  for (std::uint32_t n = 1; n <= engine::MaxLines; ++n)
    if (engine::MemoLine(static_cast<std::uint16_t>(n)).size() > engine::kMaxLineLength) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  base::ShowErrors = false;
  engine::MaxLines = static_cast<std::uint16_t>(size > 4 ? 1 + data[4] % 64 : 8);
  // Long lines cut (the engine's default) or wrapped (as the editor reads).
  engine::WrapLongMemoLines = size > 5 && (data[5] & 1) != 0;
  engine::AllocMemoLines();

  engine::MemoSplitter split;
  const char* bytes = reinterpret_cast<const char*>(data);
  for (std::size_t at = 0; at < size; at += 512) {
    if (engine::SplitMemoBytes(split, bytes + at, std::min<std::size_t>(512, size - at))) break;
  }
  engine::FinishMemoSplit(split);
  CheckTable();

  engine::MemoFileRec& memo = TheFile();
  if (memo.Handle >= 0) {
    std::int32_t block = 0;
    if (size >= 4) std::memcpy(&block, data, 4);
    block %= 8;  // mostly inside or just past the file
    platform::FileTruncate(memo.Handle, 0);
    platform::FileSeek(memo.Handle, 0);
    if (size) platform::FileWrite(memo.Handle, data, size);
    base::ErrorCode = 0;
    if (engine::ReadMemoFrom(memo, block, 1)) {
      if (engine::LineCount < 1) std::abort();
      CheckTable();
    }
  }
  engine::FreeMemoLines(true);
  return 0;
}
