#include "engine/record_update.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/error_codes.h"
#include "base/errors.h"
#include "base/hooks.h"
#include "base/key_input.h"
#include "base/scope_restore.h"
#include "base/shared_settings.h"
#include "engine/dbf_file.h"
#include "engine/navigation.h"
#include "engine/record_image.h"
#include "engine/table_use.h"
#include "engine/yes_no.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/textwin.h"

namespace engine {
namespace {

std::string Quoted(const std::string& path) { return "Database \"" + path + "\""; }

void ShowStandingError() {
  if (base::ErrorCode != 0 && base::ShowErrors) base::ShowErrorAndHalt();
}

// The user's Esc during a pack, answered Y. Other keys are dropped.
bool PackAbandoned() {
  while (base::EscapeOn && base::KeyWaiting()) {
    std::uint8_t c = base::GetKey();
    if (c == 0) {
      base::GetKey();  // both bytes of an extended key
      continue;
    }
    if (c != 0x1B) continue;
    int x = platform::WhereX(), y = platform::WhereY();
    platform::GotoXY(1, base::MessageRow);
    platform::WriteLn();
    bool yes = AskYesNo("Abort Pack? [y/n] ");
    platform::GotoXY(x, y);
    if (yes) return true;
  }
  return false;
}

// The file a table's path names, a link followed: where the packed table
// goes, so that a link stays a link.
std::string TableFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(path, ec)) return path;
  std::filesystem::path real = std::filesystem::canonical(path, ec);
  return ec ? path : real.string();
}

// The work file of a pack: the packed table is written there, beside the
// table and named for it, and renamed over the table. A pack erases what a
// killed one left; only the program that writes the table packs it.
struct PackWork {
  explicit PackWork(std::string path) : table(std::move(path)) {}

  // Creates the file with the table's header; 0 or the DOS code.
  int Create(WorkArea& a) {
    int rc = file.Create(table);
    if (rc != 0) return rc;
    platform::FileLockExclusive(file.handle);
    platform::FileCopyPermissions(a.File, file.handle);
    std::vector<std::uint8_t> header(a.HeaderLen);
    std::size_t got = 0;
    rc = platform::FileSeek(a.File, 0);
    if (rc == 0) rc = platform::FileRead(a.File, header.data(), header.size(), got);
    if (rc == 0 && got < header.size()) rc = base::kErrReadPastEnd;
    if (rc == 0) rc = Put(header.data(), header.size());
    return rc;
  }
  int Put(const std::uint8_t* p, std::size_t n) {
    pending.insert(pending.end(), p, p + n);
    return pending.size() >= kChunk ? Flush() : 0;
  }
  int Flush() {
    int rc = pending.empty() ? 0 : platform::FileWrite(file.handle, pending.data(), pending.size());
    pending.clear();
    return rc;
  }
  // Ends the file (end mark, the header's new count and date), commits it and
  // renames it over the table, whose area then works on it. On a failure the
  // area keeps the table as it was.
  int Replace(WorkArea& a, std::int32_t kept) {
    const std::uint8_t mark = 0x1A;
    int rc = Put(&mark, 1);
    if (rc == 0) rc = Flush();
    if (rc != 0) return rc;
    const int oldFile = a.File;
    const std::int32_t oldCount = a.Count;
    std::uint8_t oldHeader[32];
    std::memcpy(oldHeader, a.Header, sizeof oldHeader);
    const std::string oldUpdate = a.LastUpdate;
    a.File = file.handle;
    a.Count = kept;
    base::ErrorCode = 0;
    UpdateDbfHeader(a);
    rc = base::ErrorCode;
    if (rc == 0) rc = platform::FileCommit(file.handle);
    if (rc == 0) rc = platform::FileRename(file.name, table);
    if (rc != 0) {
      a.File = oldFile;
      a.Count = oldCount;
      std::memcpy(a.Header, oldHeader, sizeof oldHeader);
      a.LastUpdate = oldUpdate;
      return rc;
    }
    file.handle = -1;  // it is the table's now
    file.Keep();
    platform::FileCommitDirectory(table);
    platform::FileClose(oldFile);
    a.State = kAreaClean;
    return 0;
  }

  static constexpr std::size_t kChunk = 64 * 1024;
  std::string table;
  platform::WorkFileGuard file;  // erased at the end unless it became the table
  std::vector<std::uint8_t> pending;
};

void WriteProgress(int x, int y, std::int32_t i, std::int32_t count) {
  platform::GotoXY(x, y);
  long pct = std::lround(100.0 * i / count);
  std::string s = std::to_string(pct);
  if (s.size() < 3) s.insert(0, 3 - s.size(), ' ');
  platform::Write(s + "% complete.");
}

}  // namespace

void Replace() {
  if (CheckDbInUse("Replace")) return;
  WorkArea& a = *CurrentWorkArea();
  base::ErrorCode = 0;
  if (a.RecNo < 1) {
    SetDbfError(base::kErrBeyondRange, Quoted(a.Path) + " is empty. [REPLACE]");
    return;
  }
  if (a.RecNo > a.Count) {
    SetDbfError(base::kErrBeyondRange, Quoted(a.Path) + " is at EOF. [REPLACE]");
    return;
  }
  static std::vector<std::uint8_t> before;
  before.assign(a.RecBuf.begin(), a.RecBuf.end());
  PackRecord();
  if (PutDbfRecord(a, a.RecNo)) {
    UnpackWrittenFields();
    if (AreaIndexed()) {
      base::CallSlot(base::IndexHooks.ReplaceKeys);
      base::CallSlot(base::IndexHooks.SaveKeys);
    }
  } else {
    // Not written: the raw record stays what the file holds, and no key moves.
    a.RecBuf.assign(before.begin(), before.end());
  }
  ShowStandingError();
  ApplyRelation();
}

void Append() {
  if (CheckDbInUse("Append")) return;
  WorkArea& a = *CurrentWorkArea();
  base::ErrorCode = 0;
  static std::vector<std::uint8_t> before;
  before.assign(a.RecBuf.begin(), a.RecBuf.end());
  PackNewRecord();
  {
    // SIGTERM and SIGHUP wait until the table and every index hold the record.
    platform::SignalHold hold;
    if (AppendDbfRecord(a)) {
      UnpackRecord();
      if (AreaIndexed()) {
        base::CallSlot(base::IndexHooks.AppendKeys);
        base::CallSlot(base::IndexHooks.SaveKeys);
      }
      a.RecNo = a.Count;
      a.Eof = a.Bof = false;
    } else {
      a.RecBuf.assign(before.begin(), before.end());
    }
  }
  ShowStandingError();
  ApplyRelation();
}

void DeleteRec() {
  if (CheckDbInUse("DeleteRec")) return;
  WorkArea& a = *CurrentWorkArea();
  base::ErrorCode = 0;
  if (a.RecNo < 1 || a.RecNo > a.Count) return;
  std::uint8_t oldFlag = a.UserBuf[0], oldByte = a.RecBuf[0];
  a.UserBuf[0] = 1;
  a.RecBuf[0] = '*';
  WriteDeleteFlag(a, a.RecNo);
  if (base::ErrorCode != 0) {
    a.UserBuf[0] = oldFlag;
    a.RecBuf[0] = oldByte;
  }
}

void WriteDeleteFlag(WorkArea& a, std::int32_t n) {
  // Only an existing record has a deletion byte to write.
  if (n < 1 || n > a.Count || a.RecBuf.empty()) return;
  std::int64_t pos = RecordPos(a, n);
  int rc = platform::FileWriteAt(a.File, pos, a.RecBuf.data(), 1);
  if (rc != 0) {
    SetDbfError(rc, "File:  " + a.Path + " [DeleteRec/RecallRec]");
    return;
  }
  FlushFile(a.File);
  if (a.State != kAreaAppended) a.State = kAreaRewritten;
}

void SetDeletionMark(WorkArea& a, std::int32_t n, bool deleted) {
  base::ErrorCode = 0;
  if (n < 1 || n > a.Count || a.RecBuf.empty()) return;
  const std::uint8_t mark = deleted ? '*' : ' ';
  std::uint8_t now = 0;
  std::size_t got = 0;
  int rc = platform::FileReadAt(a.File, RecordPos(a, n), &now, 1, got);
  if (rc == 0 && got == 1 && (now == '*') == deleted) return;
  rc = platform::FileWriteAt(a.File, RecordPos(a, n), &mark, 1);
  if (rc != 0) {
    SetDbfError(rc, "File:  " + a.Path + " [DeleteRec/RecallRec]");
    return;
  }
  FlushFile(a.File);
  if (a.State != kAreaAppended) a.State = kAreaRewritten;
  if (n == a.RecNo) {
    a.RecBuf[0] = mark;
    if (a.UserBuf != nullptr) a.UserBuf[0] = deleted ? 1 : 0;
  }
}

void Pack() {
  if (CheckDbInUse("Pack")) return;
  WorkArea& a = *CurrentWorkArea();
  base::ErrorCode = 0;
  if (a.Count == 0) return;
  int x = platform::WhereX(), y = platform::WhereY();
  if (SafetyOn) {
    platform::WriteLn();
    if (!AskYesNo("Pack " + a.Path + " ?  [y/n] ")) return;
  }
  if (TalkOn) {
    platform::GotoXY(x, y);
    platform::Write("% complete.");
  }
  if (a.OpenMode == platform::OpenMode::Read) {
    SetDbfError(base::kErrAccessDenied, "Error packing " + a.Path);
    return;
  }
  const bool indexed = AreaIndexed();
  const std::int32_t count = a.Count, current = a.RecNo;
  std::int32_t kept = 0;
  bool abandoned = false, failed = false;
  int rc = 0;
  std::string failMsg = "Error packing " + a.Path;
  {
    // Switched off while the table changes and put back on every way out; a
    // signal waits until the file is consistent again.
    platform::SignalHold hold;
    base::Restore<bool> flush(FlushOn, false);
    base::Restore<base::RelationProc> relation(a.Relation, nullptr);
    base::Restore<bool> quiet(base::ShowErrors, false);  // errors are raised once the file is consistent again
    const std::int64_t recordsEnd = RecordPos(a, std::int64_t{count} + 1);
    PackWork work(TableFile(a.Path));
    rc = work.Create(a);
    failed = rc != 0;
    for (std::int32_t i = 1; !failed && i <= count; ++i) {
      if (!abandoned && PackAbandoned()) abandoned = true;
      if (TalkOn) WriteProgress(x, y, i, count);
      GetDbfRecord(a, i, false);  // each record from the file as it is now
      if (base::ErrorCode != 0) {
        rc = base::ErrorCode;
        failMsg = base::ErrorMsg;
        failed = true;
        break;
      }
      // After an abandon the rest is kept as it is, deleted or not.
      if (abandoned || a.RecBuf[0] != '*') {
        ++kept;
        rc = work.Put(a.RecBuf.data(), a.RecLen);
        if (rc != 0) failed = true;
      }
    }
    if (!failed && kept < count) {
      // The live records go to the work file, which replaces the table in one
      // rename once it is whole and on disk: a crash at any moment leaves the
      // old table or the packed one, never records twice. The indexes name
      // the old count until they are rebuilt, so they are refused as corrupt
      // rather than point keys at records that moved.
      rc = work.Replace(a, kept);
      if (rc != 0) failed = true;
    } else if (!failed) {
      // Nothing to remove: no record moves; the file is cut after the last one.
      a.State = kAreaAppended;
      UpdateDbfHeader(a);
      rc = base::ErrorCode;
      if (rc == 0) rc = platform::FileTruncate(a.File, recordsEnd);
      if (rc == 0) rc = platform::FileSeek(a.File, recordsEnd);
      if (rc == 0) {
        std::uint8_t mark = 0x1A;
        rc = platform::FileWrite(a.File, &mark, 1);
      }
      if (rc != 0) failed = true;
      else CommitDbfHeader(a);
    }
    if (TalkOn) platform::WriteLn();
    if (failed) {
      // The table is as it was: the record that was current is read again.
      base::ErrorCode = 0;
      if (current >= 1 && current <= a.Count) {
        GetDbfRecord(a, current);
        if (base::ErrorCode == 0) UnpackRecord();
      }
    }
  }
  if (failed) {
    SetDbfError(rc, failMsg);
    return;
  }
  base::ErrorCode = 0;
  if (a.Count > 0) {
    GetDbfRecord(a, 1);
    if (base::ErrorCode != 0) return;
    UnpackRecord();
    a.RecNo = 1;
    a.Eof = a.Bof = false;
  } else {
    ClearRecord();
    a.Eof = a.Bof = true;
    a.RecNo = 0;
  }
  // The indexes first: the memo pack changes no key, and a memo pack that
  // fails (and halts, with errors shown) then leaves indexes that agree.
  if (indexed) {
    base::CallSlot(base::IndexHooks.REINDEX);
    if (base::ErrorCode != 0) return;
  }
  if (!abandoned && a.HasMemo && MemoHooks.PackMemoFile) {
    MemoHooks.PackMemoFile();
    // The memo pack rewrites the memo numbers in the file, also when it fails
    // part-way: the current record is read again so that the image never
    // carries old ones (a later Replace would point the record at another
    // note).
    base::FirstError memoError;
    memoError.Note();
    base::ErrorCode = 0;
    if (a.RecNo >= 1 && a.RecNo <= a.Count) {
      GetDbfRecord(a, a.RecNo);
      if (base::ErrorCode == 0) UnpackRecord();
    }
    if (memoError.Code != 0) {
      memoError.PutBack();
      return;
    }
    if (base::ErrorCode != 0) return;
  }
  if (abandoned) {
    GoBottom();
    return;
  }
  ApplyRelation();
}

}  // namespace engine
