#include "engine/record_update.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/hooks.h"
#include "base/key_input.h"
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

void CallHook(void (*hook)()) {
  if (hook) hook();
}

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

// What Pack switches off for its duration, put back on every way out.
struct PackGuard {
  WorkArea& area;
  bool flush;
  base::RelationProc relation;
  bool shown;
  explicit PackGuard(WorkArea& a) : area(a), flush(FlushOn), relation(a.Relation), shown(base::ShowErrors) {
    FlushOn = false;
    area.Relation = nullptr;
    base::ShowErrors = false;  // errors are raised once the file is consistent again
    platform::HoldSignals();
  }
  void Restore() {
    if (released) return;
    released = true;
    FlushOn = flush;
    area.Relation = relation;
    base::ShowErrors = shown;
    platform::ReleaseSignals();
  }
  ~PackGuard() { Restore(); }
  bool released = false;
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
    SetDbfError(212, Quoted(a.Path) + " is empty. [REPLACE]");
    return;
  }
  if (a.RecNo > a.Count) {
    SetDbfError(212, Quoted(a.Path) + " is at EOF. [REPLACE]");
    return;
  }
  static std::vector<std::uint8_t> before;
  before.assign(a.RecBuf.begin(), a.RecBuf.end());
  PackRecord();
  if (PutDbfRecord(a, a.RecNo)) {
    UnpackWrittenFields();
    if (AreaIndexed()) {
      CallHook(base::IndexHooks.ReplaceKeys);
      CallHook(base::IndexHooks.SaveKeys);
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
  if (AppendDbfRecord(a)) {
    UnpackRecord();
    if (AreaIndexed()) {
      CallHook(base::IndexHooks.AppendKeys);
      CallHook(base::IndexHooks.SaveKeys);
    }
    a.RecNo = a.Count;
    a.Eof = a.Bof = false;
  } else {
    a.RecBuf.assign(before.begin(), before.end());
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
  std::int64_t pos = static_cast<std::int64_t>(a.HeaderLen) + static_cast<std::int64_t>(n - 1) * a.RecLen;
  int rc = platform::FileWriteAt(a.File, pos, a.RecBuf.data(), 1);
  if (rc != 0) {
    SetDbfError(static_cast<std::uint16_t>(rc), "File:  " + a.Path + " [DeleteRec/RecallRec]");
    return;
  }
  FlushFile(a.File);
  if (a.State != 3) a.State = 2;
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
  const bool indexed = AreaIndexed();
  PackGuard guard(a);
  const std::int32_t count = a.Count;
  std::int32_t kept = 0, gap = 0;
  bool abandoned = false;
  std::int32_t failedAt = 0;
  for (std::int32_t i = 1; i <= count; ++i) {
    if (!abandoned && PackAbandoned()) abandoned = true;
    if (TalkOn) WriteProgress(x, y, i, count);
    GetDbfRecord(a, i, false);  // each record from the file as it is now
    if (base::ErrorCode != 0) {
      failedAt = i;
      break;
    }
    // After an abandon the rest is moved down unchanged, deleted or not.
    if (abandoned || a.RecBuf[0] != '*') {
      ++kept;
      if (gap != 0) {
        if (!PutDbfRecord(a, gap)) {
          failedAt = i;
          break;
        }
        ++gap;
      }
    } else if (gap == 0) {
      gap = i;
    }
  }
  std::uint16_t failCode = base::ErrorCode;
  std::string failMsg = base::ErrorMsg;
  if (failedAt != 0) {
    // The records from gap to the one that failed are copies of records
    // already moved, or deleted ones: marking them deleted leaves every live
    // record once in the table and the count as it was.
    if (gap != 0) {
      for (std::int32_t p = gap; p < failedAt; ++p) {
        std::uint8_t mark = '*';
        std::int64_t pos = static_cast<std::int64_t>(a.HeaderLen) + static_cast<std::int64_t>(p - 1) * a.RecLen;
        if (platform::FileSeek(a.File, pos) == 0) platform::FileWrite(a.File, &mark, 1);
      }
      a.State = a.State == 3 ? 3 : 2;
    }
    CommitDbfHeader(a);
    base::ErrorCode = 0;
    if (a.Count > 0) {
      GetDbfRecord(a, 1);
      if (base::ErrorCode == 0) UnpackRecord();
    }
    guard.Restore();
    if (gap != 0 && indexed) CallHook(base::IndexHooks.REINDEX);
    SetDbfError(failCode, failMsg);
    return;
  }
  a.State = 3;
  if (TalkOn) platform::WriteLn();
  // The new count goes into the header before the file is cut, so that no
  // failure leaves moved records counted twice.
  a.Count = kept;
  UpdateDbfHeader(a);
  int rc = base::ErrorCode;
  if (rc == 0) rc = platform::FileTruncate(a.File, static_cast<std::int64_t>(a.HeaderLen) + static_cast<std::int64_t>(kept) * a.RecLen);
  if (rc == 0) {
    std::uint8_t mark = 0x1A;
    rc = platform::FileSeek(a.File, static_cast<std::int64_t>(a.HeaderLen) + static_cast<std::int64_t>(kept) * a.RecLen);
    if (rc == 0) rc = platform::FileWrite(a.File, &mark, 1);
  }
  guard.Restore();
  if (rc != 0) {
    SetDbfError(static_cast<std::uint16_t>(rc), "Error packing " + a.Path);
    return;
  }
  CommitDbfHeader(a);
  if (base::ErrorCode != 0) return;
  if (kept > 0) {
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
  if (!abandoned && a.HasMemo && MemoHooks.PackMemoFile) {
    MemoHooks.PackMemoFile();
    // The memo pack rewrites the memo numbers in the file, also when it fails
    // part-way: the current record is read again so that the image never
    // carries old ones (a later Replace would point the record at another
    // note), and a failed memo pack still rebuilds the indexes of the moved
    // records before its error is passed on.
    std::uint16_t memoCode = base::ErrorCode;
    std::string memoMsg = base::ErrorMsg;
    base::ErrorCode = 0;
    if (a.RecNo >= 1 && a.RecNo <= a.Count) {
      GetDbfRecord(a, a.RecNo);
      if (base::ErrorCode == 0) UnpackRecord();
    }
    if (memoCode != 0) {
      if (indexed) CallHook(base::IndexHooks.REINDEX);
      if (base::ErrorCode == 0) {
        base::ErrorCode = memoCode;
        base::ErrorMsg = memoMsg;
      }
      return;
    }
    if (base::ErrorCode != 0) return;
  }
  if (indexed) CallHook(base::IndexHooks.REINDEX);
  if (abandoned) {
    GoBottom();
    return;
  }
  ApplyRelation();
}

}  // namespace engine
