#include "engine/memo_copy.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/error_codes.h"
#include "engine/memo_file.h"
#include "engine/memo_lines.h"
#include "engine/work_area.h"
#include "platform/files.h"

namespace engine {
namespace {

constexpr std::size_t kBatchBytes = 65536;

// A run of copies into one target memo file, gathered in memory and written
// in large pieces: the target's file as it stands on disk up to flushed,
// followed by the bytes pending; its size with them is size. The source is
// read through a window of kBatchBytes.
struct CopyBatch {
  bool on = false;
  MemoFileRec* target = nullptr;
  std::int64_t size = 0;
  std::int64_t flushed = 0;
  std::string pending;
  std::uint32_t headerUpdates = 0;  // copies since the header was last written
  const MemoFileRec* source = nullptr;
  std::int64_t sourceSize = 0;
  std::int64_t windowStart = 0;
  std::vector<char> window;
} batch;

void WritePending() {
  if (batch.target == nullptr) return;
  if (!batch.pending.empty()) {
    int rc = platform::FileWriteAt(batch.target->Handle, batch.flushed, batch.pending.data(), batch.pending.size());
    if (rc != 0) MemoRunError(rc);
  }
  batch.flushed = batch.size;
  batch.pending.clear();
  if (batch.headerUpdates > 0) UpdateMemoHeaderOf(*batch.target, batch.headerUpdates);
  batch.headerUpdates = 0;
}

// Appends the source's bytes from pos up to its first end mark (or the
// file's end) to the pending bytes.
void TakeNote(std::int64_t pos) {
  const MemoFileRec& source = *batch.source;
  while (pos < batch.sourceSize) {
    std::int64_t end = batch.windowStart + static_cast<std::int64_t>(batch.window.size());
    if (pos < batch.windowStart || pos >= end) {
      batch.window.resize(kBatchBytes);
      std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(kBatchBytes, batch.sourceSize - pos));
      std::size_t got = 0;
      int rc = platform::FileReadAt(source.Handle, pos, batch.window.data(), want, got);
      if (rc != 0) MemoRunError(rc);
      batch.window.resize(got);
      batch.windowStart = pos;
      if (got == 0) return;
      end = pos + static_cast<std::int64_t>(got);
    }
    const char* from = batch.window.data() + (pos - batch.windowStart);
    std::size_t left = static_cast<std::size_t>(end - pos);
    const void* mark = std::memchr(from, kMemoEndMark, left);
    std::size_t n = mark ? static_cast<std::size_t>(static_cast<const char*>(mark) - from) : left;
    batch.pending.append(from, n);
    if (mark) return;
    pos += static_cast<std::int64_t>(n);
  }
}

// CopyMemo within a batch: the same bytes, gathered.
std::int32_t CopyInBatch(std::int32_t block) {
  if (block < 0 || block >= kMemoBlockLimit || block * kMemoBlockSize >= batch.sourceSize) return 0;
  // Where the copy starts, as SeekMemoEndOf finds it: a new file's end mark
  // is written over; otherwise the file is padded with zeros to a block.
  std::int64_t start;
  if (batch.size == kNewMemoFileSize) {
    start = kMemoBlockSize;  // nothing is pending in a file of this size
    batch.flushed = start;
  } else {
    start = batch.size < kMemoBlockSize ? kMemoBlockSize
                                        : (batch.size + kMemoBlockSize - 1) / kMemoBlockSize * kMemoBlockSize;
    batch.pending.append(static_cast<std::size_t>(start - batch.size), '\0');
  }
  batch.size = start;
  if (start / kMemoBlockSize >= kMemoBlockLimit) {
    WritePending();
    SetMemoError(base::kErrDiskFull, batch.target->Name);
    return 0;
  }
  TakeNote(block * kMemoBlockSize);
  batch.pending.append(kMemoEnd, kMemoEndBytes);
  batch.size = batch.flushed + static_cast<std::int64_t>(batch.pending.size());
  ++batch.headerUpdates;
  if (batch.pending.size() >= kBatchBytes) WritePending();
  return static_cast<std::int32_t>(start / kMemoBlockSize);
}

}  // namespace

void StartMemoCopy() {
  FlushMemoCopy(true);
  batch.on = true;
}

void FlushMemoCopy(bool last) {
  WritePending();
  if (!last) return;
  batch = CopyBatch();
}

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
  if (batch.on && (batch.target != target || batch.source != source)) {
    // Another pair of files: the run so far is written and a new one begun.
    WritePending();
    batch.target = nullptr;
  }
  if (batch.on && batch.target == nullptr) {
    std::int64_t targetSize = 0;
    int rc = platform::FileSize(source->Handle, batch.sourceSize);
    if (rc != 0) {
      SetMemoError(rc, source->Name + " [AppendFrom/CopyTo]");
      return 0;
    }
    rc = platform::FileSize(target->Handle, targetSize);
    if (rc != 0) {
      SetMemoError(rc, target->Name);
      return 0;
    }
    batch.target = target;
    batch.source = source;
    batch.size = batch.flushed = targetSize;
    batch.pending.clear();
    batch.window.clear();
    batch.headerUpdates = 0;
  }
  if (batch.on) return CopyInBatch(block);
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
