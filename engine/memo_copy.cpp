#include "engine/memo_copy.h"

#include <algorithm>
#include <cstring>

#include "base/error_codes.h"
#include "engine/memo_file.h"
#include "engine/memo_lines.h"
#include "engine/work_area.h"
#include "platform/files.h"

namespace engine {

std::int32_t CopyMemo(WorkArea& sourceArea, std::int32_t& block) {
  if (block == 0) return 0;
  MemoFileRec* target = CurrentMemo();
  if (!target) {
    CheckMemoField("AppendFrom/CopyTo");
    return 0;
  }
  MemoFileRec* source = sourceArea.Memo;
  if (!source) {
    SetMemoError(base::kErrNoMemo, sourceArea.Path + " No Memo Field [AppendFrom/CopyTo]");
    return 0;
  }
  std::int64_t sourceSize = 0;
  int rc = platform::FileSize(source->Handle, sourceSize);
  if (rc != 0) {
    SetMemoError(rc, source->Name + " [AppendFrom/CopyTo]");
    return 0;
  }
  // A block at or past the source file's end holds no memo: nothing is
  // copied and the record gets 0, so that no other memo is attached to it.
  // No error is raised: the copy goes on with the other records, and the
  // source keeps its number.
  if (block < 0 || block >= kMemoBlockLimit || block * kMemoBlockSize >= sourceSize) return 0;
  std::int64_t start = SeekMemoEndOf(*target);
  if (start < 0) return 0;
  if (start / kMemoBlockSize >= kMemoBlockLimit) {
    SetMemoError(base::kErrDiskFull, target->Name);
    return 0;
  }
  rc = platform::FileSeek(source->Handle, block * kMemoBlockSize);
  if (rc != 0) {
    SetMemoError(rc, source->Name + " [AppendFrom/CopyTo]");
    return 0;
  }
  // The note is copied up to its first end mark and ended with two, also
  // when it ran to the source file's end without one (so that the next note
  // copied behind it does not become part of it). What the source block
  // holds after the note is not copied.
  std::int64_t left = sourceSize - block * kMemoBlockSize;
  char buf[kMemoBlockSize];
  while (left > 0) {
    std::size_t got = 0;
    rc = platform::FileRead(source->Handle, buf, static_cast<std::size_t>(std::min(left, kMemoBlockSize)), got);
    if (rc != 0) MemoRunError(rc);
    if (got == 0) break;
    left -= static_cast<std::int64_t>(got);
    const void* mark = std::memchr(buf, kMemoEndMark, got);
    if (mark) got = static_cast<std::size_t>(static_cast<const char*>(mark) - buf);
    rc = platform::FileWrite(target->Handle, buf, got);
    if (rc != 0) MemoRunError(rc);
    if (mark) break;
  }
  rc = platform::FileWrite(target->Handle, kMemoEnd, kMemoEndBytes);
  if (rc != 0) MemoRunError(rc);
  UpdateMemoHeaderOf(*target);
  return static_cast<std::int32_t>(start / kMemoBlockSize);
}

bool MemoReadsWhole(WorkArea& area, std::int32_t block) {
  if (block == 0) return true;
  if (area.Memo == nullptr || block < 0 || block >= kMemoBlockLimit) return false;
  std::int64_t size = 0;
  if (platform::FileSize(area.Memo->Handle, size) != 0) return false;
  char buf[kMemoBlockSize];
  for (std::int64_t at = block * kMemoBlockSize; at < size; at += kMemoBlockSize) {
    std::size_t got = 0;
    const auto want = static_cast<std::size_t>(std::min(size - at, kMemoBlockSize));
    if (platform::FileReadAt(area.Memo->Handle, at, buf, want, got) != 0 || got == 0) return false;
    if (std::memchr(buf, kMemoEndMark, got) != nullptr) return true;
  }
  return false;
}

std::int32_t WriteMemoString(const std::string& s) {
  if (s.find_last_not_of(' ') == std::string::npos) return 0;
  MemoFileRec* memo = CurrentMemo();
  if (!memo) {
    CheckMemoField("WriteMemoString");
    return 0;
  }
  std::int64_t start = SeekMemoEndOf(*memo);
  if (start < 0) return 0;
  std::string bytes = s;
  bytes.append(kMemoEnd, kMemoEndBytes);
  int rc = platform::FileWrite(memo->Handle, bytes.data(), bytes.size());
  if (rc != 0) MemoRunError(rc);
  UpdateMemoHeaderOf(*memo);
  return static_cast<std::int32_t>(start / kMemoBlockSize);
}

}  // namespace engine
