/*
 * Opens and closes the table of the current work area and lends the index module physical record
 * access through base::TableHooks. USE parses the option string, TableFullPath makes the path, and
 * UseTable opens the file, checks the record image and stands on the first record. The open table
 * lives in Areas at base::CurrentArea, which nearly everything here reads, and failures are
 * reported through base::ErrorCode. TableEngineInit has to run first, since it empties the areas
 * and fills the hooks; TableEngineExit closes what is still open.
 */
#include "engine/table_use.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "base/error_codes.h"
#include "base/errors.h"
#include "base/exit_chain.h"
#include "base/hooks.h"
#include "base/national.h"
#include "base/scope_restore.h"
#include "base/str_utils.h"
#include "engine/dbf_file.h"
#include "engine/navigation.h"
#include "engine/record_image.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace engine {

MemoHooksTable MemoHooks;
bool TableUnitPresent = false;

namespace {

void (*savedExit)() = nullptr;
bool chained = false;

using base::UpperAscii;

// Trimmed, runs of blanks made one, one blank at the end.
std::string Normalized(std::string_view spec) {
  // The closing blank lets USE find " ALIAS " even when no alias follows it: "t  ALIAS" becomes "t
  // ALIAS ", whose alias is empty and falls back to the file name.
  std::string out;
  bool blank = false;
  for (char c : spec) {
    if (c == ' ') {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  if (!out.empty()) out += ' ';
  return out;
}

// Cuts at the first dot, not the last: "/data/a.b.dbf" gives "a".
std::string BaseName(std::string_view path) {
  std::size_t start = path.find_last_of("/\\:");
  std::string_view name = start == std::string_view::npos ? path : path.substr(start + 1);
  std::size_t dot = name.find('.');
  return std::string(name.substr(0, dot));
}

std::string CutAtBlank(std::string_view s) {
  std::size_t b = s.find(' ');
  return std::string(b == std::string_view::npos ? s : s.substr(0, b));
}

// a has to be the current area, because UnpackRecord takes no area. After a failed read the
// caller's image is not unpacked into.
void ReadRecordSlot(WorkArea& a, std::int32_t n) {
  GetDbfRecord(a, n);
  if (base::ErrorCode == 0) UnpackRecord();
}

// The TableHooks slots the index module calls.
void NextPhysical() {
  WorkArea* a = CurrentWorkArea();
  if (a == nullptr) return;
  a->Bof = a->Eof = false;
  // At the last record only Eof is set; RecNo and the image stay on that record.
  if (a->RecNo < a->Count) ReadRecordSlot(*a, a->RecNo + 1);
  else a->Eof = true;
}

bool RawEof() {
  WorkArea* a = CurrentWorkArea();
  return a == nullptr || a->Eof;
}

void FirstPhysical() {
  base::ErrorCode = 0;
  WorkArea* a = CurrentWorkArea();
  if (a == nullptr) return;
  if (a->Count == 0) {
    a->Eof = a->Bof = true;
    return;
  }
  ReadRecordSlot(*a, 1);
}

std::int32_t RecNoSlot() {
  WorkArea* a = CurrentWorkArea();
  return a ? a->RecNo : 0;
}

void GoPhysical(std::int32_t& n) {
  base::ErrorCode = 0;
  WorkArea* a = CurrentWorkArea();
  if (a == nullptr) return;
  if (n > a->Count) {
    // Any number past the end lands on the same place: with 5 records, 9 gives RecNo 6, Eof and a
    // cleared image.
    a->RecNo = a->Count + 1;
    a->Eof = true;
    ClearRecord();
  } else if (n >= 1) {
    ReadRecordSlot(*a, n);
  } else {
    // Zero and negative numbers are an error and leave the position as it was.
    base::ErrorCode = base::kErrBeyondRange;
  }
  if (base::ErrorCode != 0 && base::ShowErrors) base::ShowErrorAndHalt();
  ApplyRelation();
}

bool RecordVisibleSlot() { return RecordVisible(); }
std::int32_t RecCountSlot() {
  WorkArea* a = CurrentWorkArea();
  return a ? a->Count : 0;
}
bool ReadOnlyTable() {
  WorkArea* a = CurrentWorkArea();
  return a != nullptr && a->OpenMode == platform::OpenMode::Read;
}

base::RelationProc GetRelation() {
  WorkArea* a = CurrentWorkArea();
  return a ? a->Relation : nullptr;
}

void SetRelation(base::RelationProc& p) {
  WorkArea* a = CurrentWorkArea();
  if (a) a->Relation = p;
}

// Closes the table of area n and leaves the current area as it was.
void CloseAreaNumber(int n) {
  // CloseArea knows only the current area, so n is made current until this scope ends.
  base::Restore<std::uint8_t> area(base::CurrentArea, static_cast<std::uint8_t>(n));
  CloseArea();
}

}  // namespace

std::string TableFullPath(std::string_view name) {
  std::string s = CutAtBlank(Normalized(name));
  if (s.empty()) return s;
  for (char& c : s)
    if (c == '\\') c = '/';
  // "C:/data/assets" becomes "/data/assets", and "C:assets" is taken relative to the working
  // directory. A bare "C:" leaves nothing and returns empty, which USE reports as path not found.
  if (s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) s.erase(0, 2);
  if (s.empty()) return s;
  s = base::DefaultExt(s, "DBF");
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(s, ec);
  if (ec) return std::string();
  return platform::ResolvePath(p.lexically_normal().string());
}

void UseTable(const std::string& fullPath, const std::string& alias, void* buffer, std::uint16_t size,
              std::string_view name) {
  base::ErrorCode = 0;
  CloseArea();
  if (IsFileInUse(fullPath, "USE")) return;
  WorkArea opened;
  opened.Path = fullPath;
  OpenDbf(opened);
  if (base::ErrorCode != 0) return;
  // The table is not in Areas yet, so CloseArea cannot reach it and the file is closed directly.
  // Failures after the area is filled go through CloseArea instead.
  if (platform::MaxAvail() <= sizeof(WorkArea)) {
    CloseDbf(opened);
    SetDbfError(base::kErrNoMemory, "[USE(" + UpperAscii(name) + ",<@Buffer>,<size>)]");
    return;
  }
  auto* a = new WorkArea(std::move(opened));
  a->Alias = alias;
  Areas[base::CurrentArea] = a;
  std::uint16_t need = UserRecordSize(*a);
  if (buffer == nullptr) {
    if (platform::MaxAvail() <= need) {
      SetDbfError(base::kErrNoMemory, "[USE(" + UpperAscii(name) + ",NIL,0)]");
      CloseArea();
      return;
    }
    buffer = new std::uint8_t[need]();
    size = need;
    a->OwnsBuf = true;
  }
  a->UserBuf = static_cast<std::uint8_t*>(buffer);
  a->UserSize = size;
  // Can differ only for a caller's buffer, as an allocated one has just been given size need. The
  // message is built before closing because CloseArea deletes a.
  if (need != size) {
    std::string msg = "Database record/buffer size mismatch: " + a->Path + " [USE]\n\rRecord Size=" +
                      std::to_string(need) + ", Buffer Size=" + std::to_string(size);
    // The area is never left open with an image of the wrong size.
    CloseArea();
    SetDbfError(base::kErrInvalidSize, msg);
    return;
  }
  // The comparison is exact. USE passes upper-case aliases, so a direct caller of UseTable has to
  // do the same for names differing only in case to clash.
  for (std::size_t i = 1; i <= kLastUserArea; ++i) {
    if (i != base::CurrentArea && Areas[i] != nullptr && Areas[i]->Alias == alias) {
      CloseArea();
      SetDbfError(base::kErrInvalidParameter, "Alias name \"" + alias + "\" already in use. [USE]");
      return;
    }
  }
  if (a->Count > 0) {
    GoTop();
    if (base::ErrorCode != 0) return;
  } else {
    // With no record to read, the image is zeroed and cleared, and both Bof and Eof hold.
    std::memset(a->UserBuf, 0, a->UserSize);
    ClearRecord();
    a->Bof = a->Eof = true;
  }
  if (a->HasMemo) base::CallSlot(MemoHooks.OpenMemoFile, base::StripExt(a->Path));
}

void USE(std::string_view spec, void* buffer, std::uint16_t size) {
  base::ErrorCode = 0;
  // The old table is closed before spec is examined, so it is gone even when the new one is
  // refused.
  CloseArea();
  const std::string original = Normalized(spec);
  if (original.empty()) return;
  // Keywords and alias are taken from the upper-case copy, while the file name comes from original
  // and keeps its case.
  const std::string s = UpperAscii(original);
  if (s.find("LINKED LIST") != std::string::npos || s.find("VIRTUAL FILE") != std::string::npos) {
    // No driver for virtual files and linked lists exists in this system.
    SetDbfError(base::kErrNoVirtualFiles, "[USE(" + s + ",<@Buffer>,<size>)]");
    return;
  }
  // Buffer and size go together: both given, or nullptr and 0 to have the image allocated.
  if ((buffer == nullptr) != (size == 0)) {
    SetDbfError(base::kErrInvalidParameter, "Buffer is NIL or size is zero, attempting to open " + s + " [USE]");
    return;
  }
  std::string alias;
  std::size_t at = s.find(" ALIAS ");
  // 7 is the length of " ALIAS ". "assets alias fixedassets99" gives "FIXEDASSET", cut to 10
  // characters.
  if (at != std::string::npos) alias = CutAtBlank(std::string_view(s).substr(at + 7)).substr(0, 10);
  const std::string name = CutAtBlank(original);
  if (alias.empty()) alias = UpperAscii(BaseName(name)).substr(0, 10);
  const std::string full = TableFullPath(name);
  if (full.empty()) {
    SetDbfError(base::kErrPathNotFound, "Failure to open " + name + " [OpenDbf]");
    return;
  }
  UseTable(full, alias, buffer, size, name);
}

void CloseArea() {
  WorkArea* a = CurrentWorkArea();
  if (a == nullptr) return;
  // Indexes and memo file are closed while the table is still open and current, since their hooks
  // work on the current area.
  if (base::IndexUnitPresent && base::IndexHooks.IndexActive && base::IndexHooks.IndexActive() &&
      base::IndexHooks.CloseIndexesHook)
    base::IndexHooks.CloseIndexesHook();
  // This can also run before OpenMemoFile was called, for example after a size mismatch in
  // UseTable.
  if (a->HasMemo) base::CallSlot(MemoHooks.CloseMemoFile);
  CloseDbf(*a);
  if (a->OwnsBuf) delete[] a->UserBuf;
  delete a;
  Areas[base::CurrentArea] = nullptr;
}

void CloseDatabases() {
  base::ErrorCode = 0;
  for (int i = 1; i <= kLastUserArea; ++i) CloseAreaNumber(i);
  base::CurrentArea = 1;
}

void TableEngineInit() {
  // A second call without this guard would save TableEngineExit as its own predecessor, and the
  // exit chain would never get past it.
  if (!chained) {
    savedExit = base::ExitProc;
    base::ExitProc = TableEngineExit;
    chained = true;
  }
  // Pointers are dropped without closing anything, so no table may be open at this point.
  Areas.fill(nullptr);
  SpinnerOn = false;
  base::TableHooks.NextPhysical = NextPhysical;
  base::TableHooks.RawEof = RawEof;
  base::TableHooks.FirstPhysical = FirstPhysical;
  base::TableHooks.RecNo = RecNoSlot;
  base::TableHooks.GoPhysical = GoPhysical;
  base::TableHooks.CurrentDbfName = CurrentDbfName;
  base::TableHooks.RecordVisible = RecordVisibleSlot;
  base::TableHooks.RecCount = RecCountSlot;
  base::TableHooks.SpinnerStep = SpinnerStep;
  base::TableHooks.GetRelation = GetRelation;
  base::TableHooks.SetRelation = SetRelation;
  base::TableHooks.ReadOnlyTable = ReadOnlyTable;
  TableUnitPresent = true;
  // Empties the memo slots, so the memo module has to be initialised after this.
  MemoHooks = MemoHooksTable();
}

void TableEngineExit() {
  base::ExitProc = savedExit;
  chained = false;
  // These two areas are closed by number because CloseDatabases stops at kLastUserArea.
  CloseAreaNumber(kEngineArea);
  CloseAreaNumber(kCopyArea);
  CloseDatabases();
}

}  // namespace engine
