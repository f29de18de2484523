#include "engine/memo_pack.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/error_codes.h"
#include "base/errors.h"
#include "base/hooks.h"
#include "engine/memo_file.h"
#include "engine/memo_lines.h"
#include "engine/navigation.h"
#include "engine/record_image.h"
#include "engine/table_copy.h"
#include "engine/work_area.h"
#include "platform/files.h"
#include "platform/process.h"

// How the pack keeps every memo readable. Let D be the old memo file
// (records hold old blocks O), E the blocks it takes with one byte more, and
// W the new one of K blocks built in the work file (record r's memo at block
// N(r)); B = max(E, K).
//   1. W is built in the work file and committed; nothing else changes.
//   2. D's end gets a 1Ah, so that a last memo that ran to the file's end
//      still ends there; W is appended to D at block B, D's NextFree set
//      past it and D committed: O and B + N are both valid in D (D only
//      grows).
//   3. Each record is rewritten from O to B + N; the table is committed.
//   4. W is written over D's first K blocks (NextFree excepted) and D
//      committed: no record points below B any more, and B + N stays valid.
//   5. Each record is rewritten from B + N to N; the table is committed: both
//      are valid now.
//   6. D is cut to W's size, gets W's NextFree and is committed, and the
//      work file erased.
// NextFree never names a block inside D, so that another program appending
// a memo there overwrites no note.
// A stop at any point leaves each record with a block that holds its memo in
// the file at the memo file's name; a later pack tidies up.

namespace engine {

void (*PackProbe)() = nullptr;

namespace {

struct MemoRef {
  std::int32_t rec = 0;
  std::uint8_t field = 0;
  std::size_t width = 0;       // the field's width in the file
  std::int32_t newBlock = 0;   // in the work file; 0: the record gets no memo
};

using WorkFile = platform::WorkFileGuard;

void Probe() {
  base::CallSlot(PackProbe);
}

std::int64_t BlocksOf(std::int64_t bytes) { return (bytes + kMemoBlockSize - 1) / kMemoBlockSize; }

// The block number in a memo field's raw text, read as the record image
// reads it (leading blanks, an optional sign, digits to the end); 0 when the
// text is no number.
std::int64_t FieldBlock(const std::string& text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  if (i >= text.size()) return 0;
  std::int64_t n = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    n = n * 10 + (text[i] - '0');
    if (n > 99999999999LL) return 0;
  }
  return negative ? -n : n;
}

std::string RightAligned(std::int64_t n, std::size_t width) {
  std::string digits = std::to_string(n);
  return digits.size() >= width ? digits : std::string(width - digits.size(), ' ') + digits;
}

int WriteZeros(int handle, std::int64_t count) {
  static const char zeros[kMemoBlockSize] = {};
  while (count > 0) {
    std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(count, kMemoBlockSize));
    if (int rc = platform::FileWrite(handle, zeros, n)) return rc;
    count -= static_cast<std::int64_t>(n);
  }
  return 0;
}

// Copies count bytes of from, starting at position at, to the same position
// of to plus offset. 0, or the failing operation's code.
int CopyBytes(int from, int to, std::int64_t offset, std::int64_t at, std::int64_t count) {
  if (int rc = platform::FileSeek(from, at)) return rc;
  at += offset;
  if (int rc = platform::FileSeek(to, at)) return rc;
  char buf[8 * kMemoBlockSize];
  while (count > 0) {
    std::size_t got = 0;
    std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(count, sizeof buf));
    if (int rc = platform::FileRead(from, buf, want, got)) return rc;
    if (got == 0) return base::kErrReadPastEnd;
    if (int rc = platform::FileWrite(to, buf, got)) return rc;
    count -= static_cast<std::int64_t>(got);
  }
  return 0;
}

// Writes next as the file's NextFree at byte 0.
int PutNextFree(int handle, std::uint32_t next) {
  std::uint8_t word[4];
  base::PutLe32(word, next);
  int rc = platform::FileSeek(handle, 0);
  return rc ? rc : platform::FileWrite(handle, word, 4);
}

// Copies the memo at block n of the memo file (size bytes) to the end of the
// work file (workSize bytes, kept up to date). The new block, 0 when n lies
// past the memo file's end (error 1003 naming rec), -1 after a write failure.
std::int32_t CopyIntoWork(MemoFileRec& memo, std::int64_t size, WorkFile& work, std::int64_t& workSize,
                          std::int64_t n, std::int32_t rec) {
  std::int64_t padded = BlocksOf(workSize) * kMemoBlockSize;
  if (platform::FileSeek(work.handle, workSize) != 0 || WriteZeros(work.handle, padded - workSize) != 0) {
    SetMemoError(base::kErrMemoWrite, memo.Name);
    return -1;
  }
  workSize = padded;
  std::int32_t newBlock = static_cast<std::int32_t>(workSize / kMemoBlockSize);
  if (n >= kMemoBlockLimit || n * kMemoBlockSize >= size) {
    SetMemoError(base::kErrMemoAddress, memo.Name + " Record # " + std::to_string(rec));
    return 0;
  }
  if (int rc = platform::FileSeek(memo.Handle, n * kMemoBlockSize)) MemoRunError(rc);
  std::int64_t left = size - n * kMemoBlockSize;
  char buf[kMemoBlockSize];
  bool ended = false;
  while (left > 0 && !ended) {
    std::memset(buf, 0, sizeof buf);
    std::size_t got = 0;
    if (int rc = platform::FileRead(memo.Handle, buf, static_cast<std::size_t>(std::min(left, kMemoBlockSize)), got))
      MemoRunError(rc);
    if (got == 0) break;
    left -= static_cast<std::int64_t>(got);
    if (const void* mark = std::memchr(buf, kMemoEndMark, got)) {
      got = static_cast<std::size_t>(static_cast<const char*>(mark) - buf);
      ended = true;
    }
    if (platform::FileWrite(work.handle, buf, got) != 0) {
      SetMemoError(base::kErrMemoWrite, memo.Name);
      return -1;
    }
    workSize += static_cast<std::int64_t>(got);
  }
  // Every note ends with two end marks, also one that ran to the file's end
  // (so that it does not run on into the note copied behind it) and one that
  // another program ended with a single mark.
  if (platform::FileWrite(work.handle, kMemoEnd, kMemoEndBytes) != 0) {
    SetMemoError(base::kErrMemoWrite, memo.Name);
    return -1;
  }
  workSize += static_cast<std::int64_t>(kMemoEndBytes);
  return newBlock;
}

// Rewrites the memo fields of refs: the block of each in the work file plus
// offset (refs without memo get 0 when withEmpty). False after a failed write.
bool PokeBlocks(const std::vector<MemoRef>& refs, std::int64_t offset, bool withEmpty) {
  for (const MemoRef& r : refs) {
    if (r.newBlock == 0 && !withEmpty) continue;
    // A record left without a note gets blanks, as dBASE III writes it.
    std::string text = r.newBlock == 0 ? std::string(r.width, ' ') : RightAligned(offset + r.newBlock, r.width);
    base::ErrorCode = 0;
    Poke(text, r.field, r.rec);
    if (base::ErrorCode != 0) {
      SetMemoError(base::ErrorCode, CurrentDbfName() + " [PackMemoFile]");
      return false;
    }
    Probe();
  }
  return true;
}

}  // namespace

void PackMemoFile() {
  if (CheckMemoField("PackMemoFile")) return;
  WorkArea& area = *CurrentWorkArea();
  MemoFileRec& memo = *area.Memo;
  platform::SignalHold hold;

  std::int64_t size = 0;
  if (int rc = platform::FileSize(memo.Handle, size)) {
    SetMemoError(rc, memo.Name + " [PackMemoFile]");
    return;
  }
  std::int64_t free = platform::FreeSpace(memo.Name);
  if (free >= 0 && free < size) {
    SetMemoError(base::kErrMemoPackSpace, CurrentDbfName() + " [PackMemoFile]");
    return;
  }

  // 1. The new file, in the work file.
  WorkFile work;
  if (int rc = work.Create(memo.Name)) {
    SetMemoError(rc, "Unable to create temporary file for PackMemoFile");
    return;
  }
  if (int rc = WriteZeros(work.handle, kMemoBlockSize)) {
    SetMemoError(rc, MemoFileName() + " [PackMemoFile]");
    return;
  }
  std::int64_t workSize = kMemoBlockSize;
  std::vector<MemoRef> refs;
  std::uint16_t lastError = 0;
  std::int32_t count = RecCount();
  std::uint8_t fields = FieldCount();
  for (std::int32_t rec = 1; rec <= count; ++rec) {
    for (std::uint8_t f = 1; f <= fields && f != 0; ++f) {
      if (f > area.Fields.size() || area.Fields[f - 1].Type != 'M') continue;
      base::ErrorCode = 0;
      std::string text = Peek(f, rec);
      if (base::ErrorCode != 0) {
        SetMemoError(base::ErrorCode, CurrentDbfName() + " [PackMemoFile]");
        return;
      }
      std::int64_t n = FieldBlock(text);
      if (n <= 0) continue;
      std::int32_t newBlock = CopyIntoWork(memo, size, work, workSize, n, rec);
      if (newBlock < 0) return;
      if (newBlock == 0) lastError = base::ErrorCode;
      refs.push_back({rec, f, text.size(), newBlock});
      Probe();
    }
  }
  std::uint32_t nextFree = static_cast<std::uint32_t>(workSize / kMemoBlockSize + 1);
  int rc = platform::FileSeek(work.handle, workSize);
  if (rc == 0) rc = platform::FileWrite(work.handle, &kMemoEndMark, 1);
  if (rc == 0) rc = PutNextFree(work.handle, nextFree);
  if (rc == 0) rc = platform::FileCommit(work.handle);
  if (rc != 0) {
    SetMemoError(rc, MemoFileName());
    return;
  }
  ++workSize;
  Probe();

  std::int64_t newBlocks = BlocksOf(workSize);
  std::int64_t base = std::max(BlocksOf(size + 1), newBlocks);
  if (base + newBlocks >= kMemoBlockLimit) {
    SetMemoError(base::kErrMemoPackSpace, CurrentDbfName() + " [PackMemoFile]");
    return;
  }
  for (const MemoRef& r : refs) {
    if (RightAligned(base + r.newBlock, r.width).size() > r.width) {
      SetMemoError(base::kErrCorrupted, CurrentDbfName() + " [PackMemoFile]");
      return;
    }
  }

  // 2. The new file behind the old one.
  rc = platform::FileSeek(memo.Handle, size);
  if (rc == 0) rc = platform::FileWrite(memo.Handle, &kMemoEndMark, 1);
  if (rc == 0) rc = WriteZeros(memo.Handle, base * kMemoBlockSize - size - 1);
  if (rc == 0) rc = CopyBytes(work.handle, memo.Handle, base * kMemoBlockSize, 0, workSize);
  // NextFree past the whole file, so that another program that appends its
  // memos there overwrites none of it.
  if (rc == 0) rc = PutNextFree(memo.Handle, static_cast<std::uint32_t>(base + BlocksOf(workSize)));
  if (rc == 0) rc = platform::FileCommit(memo.Handle);
  if (rc != 0) {
    platform::FileTruncate(memo.Handle, size);
    SetMemoError(base::kErrMemoWrite, MemoFileName() + " [PackMemoFile]");
    return;
  }
  Probe();

  // 3. Every record to its memo's copy behind the old file.
  if (!PokeBlocks(refs, base, true)) return;
  if (int rcCommit = platform::FileCommit(area.File)) {
    SetMemoError(rcCommit, CurrentDbfName() + " [PackMemoFile]");
    return;
  }

  // 4. The new file over the front of the old one.
  // NextFree stays as step 2 left it until the file is cut.
  rc = CopyBytes(work.handle, memo.Handle, 0, 4, workSize - 4);
  if (rc == 0) rc = platform::FileCommit(memo.Handle);
  if (rc != 0) {
    SetMemoError(base::kErrMemoWrite, MemoFileName() + " [PackMemoFile]");
    return;
  }
  Probe();

  // 5. Every record to its memo's final block.
  if (!PokeBlocks(refs, 0, false)) return;
  if (int rcCommit = platform::FileCommit(area.File)) {
    SetMemoError(rcCommit, CurrentDbfName() + " [PackMemoFile]");
    return;
  }

  // 6. The old file's rest cut off.
  rc = platform::FileTruncate(memo.Handle, workSize);
  if (rc == 0) rc = PutNextFree(memo.Handle, nextFree);
  if (rc == 0) rc = platform::FileCommit(memo.Handle);
  if (rc != 0) {
    SetMemoError(rc, MemoFileName() + " [PackMemoFile]");
    return;
  }
  Probe();
  if (lastError != 0) base::ErrorCode = lastError;
}

}  // namespace engine
