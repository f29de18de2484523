/*
 * Opens, creates, reads and appends to a table's memo file, addressed in 512-byte blocks. Reading
 * passes the blocks through a MemoSplitter into the shared line table, and writing turns that
 * table back into bytes placed at the file's end. A write first seeks the block-aligned end, then
 * writes the note, then refreshes the header from the new file size, so that order must hold.
 * BlocksRead carries the length of the last read into later header updates. Most failures go to
 * SetMemoError and a neutral return value, but some header failures end the program.
 */
#include "engine/memo_file.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/byte_order.h"
#include "base/error_codes.h"
#include "base/errors.h"
#include "base/hooks.h"
#include "base/national.h"
#include "engine/memo_lines.h"
#include "engine/work_area.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/process.h"

namespace engine {

std::int32_t BlocksRead = 0;

void SetMemoError(int code, std::string_view text) { base::SetBaseError(code, text); }

[[noreturn]] void MemoRunError(int code) { platform::Halt(code); }

// An area number past the table, an empty slot and a table without memos all give nullptr, so
// callers need one test only.
MemoFileRec* AreaMemo(std::uint8_t area) {
  return area < Areas.size() && Areas[area] ? Areas[area]->Memo : nullptr;
}

MemoFileRec* CurrentMemo() { return AreaMemo(base::CurrentArea); }

std::string MemoNameFor(const std::string& name) { return base::ForceExtInCase(name, "DBT"); }

std::string MemoFileName() { return MemoNameFor(CurrentDbfName()); }

// The area's open mode must be set before this call, because the memo file takes its access from
// it. On failure area->Memo stays null and the unique_ptr frees the record.
void OpenMemoFile(const std::string& tableName) {
  std::string name = MemoNameFor(tableName);
  WorkArea* area = CurrentWorkArea();
  if (!area) {
    SetMemoError(base::kErrNoMemo, name + " [USE or PACK]");
    return;
  }
  if (area->Memo) {
    SetMemoError(base::kErrMemoOpen, name + " [USE or PACK]");
    return;
  }
  if (platform::MaxAvail() < 208) {
    SetMemoError(base::kErrNoMemory, name + " [USE or PACK]");
    return;
  }
  auto rec = std::make_unique<MemoFileRec>();
  rec->Name = platform::ResolvePath(name);
  // The notes of a table open only for reading are only read.
  const platform::OpenMode mode =
      area->OpenMode == platform::OpenMode::Read ? platform::OpenMode::Read : platform::OpenMode::ReadWrite;
  int rc = platform::FileOpen(rec->Name, mode, rec->Handle);
  if (rc != 0) {
    SetMemoError(rc, name + " [USE or PACK]");
    return;
  }
  // From here the work area owns the record through a plain pointer, until CloseMemoFile takes it
  // back.
  area->Memo = rec.release();
}

void CloseMemoFile() {
  WorkArea* area = CurrentWorkArea();
  if (!area || !area->Memo) return;
  std::unique_ptr<MemoFileRec> rec(area->Memo);
  // Detached before the close, so the area holds no stale pointer even when closing fails.
  area->Memo = nullptr;
  int rc = platform::FileClose(rec->Handle);
  if (rc != 0) SetMemoError(rc, rec->Name + " [USE, CloseDatabases]");
}

// The caller's buffer must hold 513 bytes: the zeroed header block with 1 in its first word, and
// one end mark at offset 512.
void NewMemoFileImage(std::uint8_t* out) {
  std::memset(out, 0, kNewMemoFileSize);
  base::PutLe32(out, 1);
  out[kMemoBlockSize] = static_cast<std::uint8_t>(kMemoEndMark);
}

void CreateMemoFile(const std::string& tableName) {
  std::string name = MemoNameFor(tableName);
  std::uint8_t bytes[kNewMemoFileSize];
  NewMemoFileImage(bytes);
  int handle = -1;
  int rc = platform::FileCreate(name, handle);
  if (rc == 0) {
    rc = platform::FileWrite(handle, bytes, sizeof bytes);
    // The handle is closed even after a failed write, and the first error is the one kept.
    int rcClose = platform::FileClose(handle);
    if (rc == 0) rc = rcClose;
  }
  if (rc != 0) SetMemoError(rc, MemoFileName() + " [CreateMemoFile]");
}

bool CheckMemoField(const std::string& routine) {
  if (CurrentMemo()) return false;
  SetMemoError(base::kErrNoMemo, CurrentDbfName() + " No Memo Field [" + routine + "]");
  return true;
}

// The line table is emptied before any check, so a failed read loses the text loaded earlier.
// Block 0 succeeds with no lines and BlocksRead at 0.
bool ReadMemoFrom(MemoFileRec& memo, std::int32_t block, std::int32_t recNo) {
  FreeMemoLines(false);
  BlocksRead = 0;
  if (block == 0) return true;
  std::int64_t size = 0;
  int rc = platform::FileSize(memo.Handle, size);
  if (rc != 0) {
    SetMemoError(rc, memo.Name);
    return false;
  }
  // The product is computed in 64 bits, so it can't overflow. The highest block allowed, 4194303,
  // starts at byte 2147483136.
  if (block < 0 || block >= kMemoBlockLimit || block * kMemoBlockSize > size) {
    SetMemoError(base::kErrMemoAddress, memo.Name + " Record # " + std::to_string(recNo));
    return false;
  }
  rc = platform::FileSeek(memo.Handle, block * kMemoBlockSize);
  if (rc != 0) {
    SetMemoError(rc, memo.Name);
    return false;
  }
  if (MemoLines.size() != MaxLines) MemoLines.resize(MaxLines);
  LinesAllocated = true;
  MemoSplitter split;
  char buf[kMemoBlockSize];
  // Never read past the size learned above: a memo is at most the rest of the file.
  std::int64_t left = size - block * kMemoBlockSize;
  for (;;) {
    std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(kMemoBlockSize, left));
    std::size_t got = 0;
    // With nothing left in the file the read is skipped and got stays 0, which ends a note that
    // has no end mark.
    rc = want ? platform::FileRead(memo.Handle, buf, want, got) : 0;
    ++BlocksRead;
    if (rc != 0) {
      SetMemoError(rc, memo.Name);
      return false;
    }
    if (got == 0) {
      FinishMemoSplit(split);
      break;
    }
    left -= static_cast<std::int64_t>(got);
    if (SplitMemoBytes(split, buf, got)) break;
  }
  if (split.outOfMemory) {
    SetMemoError(base::kErrNoMemory, "Reading memo field in " + memo.Name);
    return false;
  }
  // A note without stored lines still counts as one line.
  LineCount = static_cast<std::uint16_t>(split.stored == 0 ? 1 : split.stored);
  return true;
}

bool ReadMemo(std::int32_t block) {
  MemoFileRec* memo = CurrentMemo();
  if (!memo) {
    CheckMemoField("ReadMemo");
    return false;
  }
  return ReadMemoFrom(*memo, block, CurrentWorkArea()->RecNo);
}

// Returns where the next note starts and leaves the file positioned there. A size of 1300 gets 236
// zero bytes and gives 1536, which is block 3.
std::int64_t SeekMemoEndOf(MemoFileRec& memo) {
  std::int64_t size = 0;
  int rc = platform::FileSize(memo.Handle, size);
  if (rc == 0 && size == kNewMemoFileSize) {
    // A file of exactly 513 bytes counts as new: the first note starts at 512 and overwrites the
    // lone end mark.
    rc = platform::FileSeek(memo.Handle, kMemoBlockSize);
    if (rc == 0) return kMemoBlockSize;
  } else if (rc == 0) {
    // A file shorter than its header block is padded to a whole block first,
    // so that no memo is ever written into block 0.
    std::int64_t end = size < kMemoBlockSize ? kMemoBlockSize
                                            : (size + kMemoBlockSize - 1) / kMemoBlockSize * kMemoBlockSize;
    rc = platform::FileSeek(memo.Handle, size);
    if (rc == 0 && end > size) {
      std::string zeros(static_cast<std::size_t>(end - size), '\0');
      rc = platform::FileWrite(memo.Handle, zeros.data(), zeros.size());
    }
    if (rc == 0) rc = platform::FileSeek(memo.Handle, end);
    if (rc == 0) return end;
  }
  SetMemoError(rc, memo.Name);
  return -1;
}

std::int64_t SeekMemoEnd() {
  MemoFileRec* memo = CurrentMemo();
  if (!memo) {
    CheckMemoField("SeekMemoEnd");
    return -1;
  }
  return SeekMemoEndOf(*memo);
}

// Must run after the note is written, since the next free block comes from the file size. It
// leaves the file position inside the header, so later writes must seek again.
void UpdateMemoHeaderOf(MemoFileRec& memo, std::uint32_t updates) {
  std::int64_t size = 0;
  int rc = platform::FileSize(memo.Handle, size);
  if (rc == 0) rc = platform::FileSeek(memo.Handle, 0);
  if (rc != 0) MemoRunError(rc);
  unsigned char word[4];
  // Rounds up to whole blocks: 1300 bytes are 2 full blocks and a part, so 3 is stored.
  base::PutLe32(word, static_cast<std::uint32_t>(size / kMemoBlockSize + (size % kMemoBlockSize ? 1 : 0)));
  rc = platform::FileWrite(memo.Handle, word, 4);
  if (rc == 0 && BlocksRead > 0) {
    std::size_t got = 0;
    rc = platform::FileSeek(memo.Handle, 32);
    if (rc == 0) rc = platform::FileRead(memo.Handle, word, 4, got);
    if (rc == 0) {
      if (got < 4) std::memset(word + got, 0, 4 - got);
      // After a read of 3 blocks, a batch of 5 copies adds 15. BlocksRead is not cleared here, so
      // each later update adds it again until the next read.
      base::PutLe32(word, base::GetLe32(word) + static_cast<std::uint32_t>(BlocksRead) * updates);
      rc = platform::FileSeek(memo.Handle, 32);
    }
    if (rc == 0) rc = platform::FileWrite(memo.Handle, word, 4);
  }
  if (rc != 0) SetMemoError(rc, memo.Name);
}

void UpdateMemoHeader() {
  if (MemoFileRec* memo = CurrentMemo()) UpdateMemoHeaderOf(*memo);
}

// Appends and never reuses the old note's place, so the caller must store the returned block in
// its record.
std::int32_t WriteMemoTo(MemoFileRec& memo) {
  std::uint64_t size = 1;
  // The counter is wider than LineCount, so the loop also ends at 65535 lines. Each line counts 2
  // extra bytes for its end.
  for (std::uint32_t n = 1; n <= LineCount; ++n) size += MemoLine(static_cast<std::uint16_t>(n)).size() + 2;
  // One empty line gives 1 + 0 + 2 = 3, so no lines or a single empty one write nothing.
  // EditResult 1 then tells this case from an error, which also returns 0.
  if (size < 4) {
    EditResult = 1;
    return 0;
  }
  std::int64_t free = platform::FreeSpace(memo.Name);
  // A negative free space skips this check.
  if (free >= 0 && static_cast<std::uint64_t>(free) <= size + 1) {  // the second end mark too
    SetMemoError(base::kErrDiskFull, memo.Name);
    return 0;
  }
  std::int64_t start = SeekMemoEndOf(memo);
  if (start < 0) return 0;
  std::string bytes = MemoTextBytes();
  if (start / kMemoBlockSize >= kMemoBlockLimit) {
    SetMemoError(base::kErrDiskFull, memo.Name);
    return 0;
  }
  int rc = 0;
  for (std::size_t at = 0; at < bytes.size() && rc == 0; at += kMemoBlockSize) {
    std::size_t n = std::min<std::size_t>(kMemoBlockSize, bytes.size() - at);
    rc = platform::FileWrite(memo.Handle, bytes.data() + at, n);
  }
  // Set before rc is tested, so a failed write resets it too.
  MemoLineEnd = '\r';
  if (rc != 0) {
    SetMemoError(rc, memo.Name);
    return 0;
  }
  UpdateMemoHeaderOf(memo);
  return static_cast<std::int32_t>(start / kMemoBlockSize);
}

std::int32_t WriteMemo() {
  MemoFileRec* memo = CurrentMemo();
  if (!memo) {
    CheckMemoField("WriteMemo");
    return 0;
  }
  return WriteMemoTo(*memo);
}

}  // namespace engine
