#include "engine/table_copy.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/error_codes.h"
#include "base/errors.h"
#include "base/scope_restore.h"
#include "engine/dbf_file.h"
#include "engine/navigation.h"
#include "engine/record_image.h"
#include "engine/table_use.h"
#include "engine/yes_no.h"
#include "platform/files.h"
#include "platform/textwin.h"

namespace engine {
namespace {

void WriteCount(int x, int y, long copied) {
  platform::GotoXY(x, y);
  platform::Write(std::to_string(copied) + " Records copied.");
}

// Where each field stands in an area's native image and in its raw record.
struct FieldPlace {
  std::size_t image = 0;  // offset in the image
  std::size_t bytes = 0;  // image bytes
};

// The image places of the current area's fields.
std::vector<FieldPlace> ImagePlaces() {
  WorkArea& a = *CurrentWorkArea();
  std::vector<FieldPlace> out(a.Fields.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i].image = static_cast<std::size_t>(static_cast<std::uint8_t*>(FieldAddress(static_cast<std::uint8_t>(i + 1))) - a.UserBuf);
    std::size_t end = i + 1 < out.size()
                          ? static_cast<std::size_t>(static_cast<std::uint8_t*>(FieldAddress(static_cast<std::uint8_t>(i + 2))) - a.UserBuf)
                          : a.UserSize;
    out[i].bytes = end - out[i].image;
  }
  return out;
}

// The source's record, image and raw text, field by field into the target's
// layout: the target's fields are the source's, but a date field of another
// width than 8 is 8 wide there (so is its image string), a logical field 1
// and a memo field 10.
void CopyRecord(const WorkArea& src, const std::vector<FieldPlace>& from, WorkArea& dst,
                const std::vector<FieldPlace>& to) {
  dst.UserBuf[0] = src.UserBuf[0];
  dst.RecBuf[0] = src.RecBuf[0];
  for (std::size_t i = 0; i < src.Fields.size() && i < dst.Fields.size(); ++i) {
    const std::uint8_t* in = src.UserBuf + from[i].image;
    std::uint8_t* out = dst.UserBuf + to[i].image;
    char type = src.Fields[i].Type;
    if (type == 'C' || type == 'D') {
      // A string with its length byte: as much of it as the target holds.
      std::size_t room = to[i].bytes - 1;
      std::size_t n = std::min<std::size_t>({in[0], from[i].bytes - 1, room});
      out[0] = static_cast<std::uint8_t>(n);
      std::memcpy(out + 1, in + 1, n);
      std::memset(out + 1 + n, 0, room - n);
    } else {
      std::memset(out, 0, to[i].bytes);
      std::memcpy(out, in, std::min(from[i].bytes, to[i].bytes));
    }
    // The text as the source holds it, so that what did not change (a
    // date's century, another program's number form) carries over.
    const FieldDescriptor& fs = src.Fields[i];
    const FieldDescriptor& ft = dst.Fields[i];
    std::size_t n = std::min(fs.Len, ft.Len);
    std::memcpy(dst.RecBuf.data() + ft.Offset, src.RecBuf.data() + fs.Offset, n);
    std::memset(dst.RecBuf.data() + ft.Offset + n, ' ', ft.Len - n);
  }
}

std::int64_t FieldPos(const WorkArea& a, std::int32_t n, std::uint8_t field) {
  std::int64_t pos = RecordPos(a, n);
  if (field > 0) pos += a.Fields[field - 1].Offset;
  return pos;
}

// The copy's target area made current for the length of a scope.
struct InCopyArea : base::Restore<std::uint8_t> {
  InCopyArea() : Restore(base::CurrentArea, kCopyArea) {}
};

// The target's fields are the source's: the same types, widths, decimals
// and places.
bool SameLayout(const WorkArea& src, const WorkArea& dst) {
  if (src.RecLen != dst.RecLen || src.Fields.size() != dst.Fields.size()) return false;
  for (std::size_t i = 0; i < src.Fields.size(); ++i) {
    const FieldDescriptor &a = src.Fields[i], &b = dst.Fields[i];
    if (a.Type != b.Type || a.Len != b.Len || a.Dec != b.Dec || a.Offset != b.Offset) return false;
  }
  return true;
}

// The current source record appended to the target the way the engine
// converts it: image and text into the target's layout, each memo copied
// (with the target current), the image packed. False after an error.
bool CopyCurrent(WorkArea& src, const std::vector<FieldPlace>& from, WorkArea& dst,
                 const std::vector<FieldPlace>& to) {
  CopyRecord(src, from, dst, to);
  InCopyArea copyArea;
  for (std::size_t i = 0; src.HasMemo && i < src.Fields.size(); ++i) {
    if (src.Fields[i].Type != 'M') continue;
    std::int32_t block;
    std::memcpy(&block, src.UserBuf + from[i].image, 4);
    std::int32_t copy = MemoHooks.CopyMemo(src, block);
    std::memcpy(dst.UserBuf + to[i].image, &copy, 4);
    if (base::ErrorCode != 0) return false;
  }
  base::CallSlot(MemoHooks.FlushMemoCopy, false);
  PackRecord();
  return AppendDbfRecord(dst);
}

// The whole copy of a table whose layout the target shares, in natural order
// with no filter or relation: records are read and appended in blocks of
// about 64 KiB, each record's text copied as it stands. The target gets the
// bytes the record-by-record copy gives it: a record with a text the engine
// would write in its own form (FieldTextWellFormed) goes through CopyCurrent,
// and a memo field's text is kept only where the copy's block number reads
// as it. Memos are flushed before the records that name them, and the count
// goes into the target's header after each block. Ends where a record cannot
// be read or is damaged: its number (0 when every record was copied), for
// the record-by-record copy to meet it; copied counts the records appended.
std::int32_t CopyByBlocks(WorkArea& src, const std::vector<FieldPlace>& from, WorkArea& dst,
                          const std::vector<FieldPlace>& to, int x, int y, long& copied, bool& failed) {
  constexpr std::size_t kBlockBytes = 65536;
  const std::size_t recLen = src.RecLen;
  const std::size_t per = std::max<std::size_t>(1, kBlockBytes / recLen);
  std::vector<std::uint8_t> in(per * recLen), out;
  out.reserve(per * recLen + 1);
  std::vector<std::size_t> memoFields;
  for (std::size_t i = 0; i < src.Fields.size(); ++i)
    if (src.Fields[i].Type == 'M') memoFields.push_back(i);
  // Appends the gathered records behind the target's last one, with the end
  // mark, then the count into the header.
  auto writeOut = [&]() {
    if (out.empty()) return true;
    base::CallSlot(MemoHooks.FlushMemoCopy, false);
    if (base::ErrorCode != 0) return false;
    const auto records = static_cast<std::int32_t>(out.size() / recLen);
    out.push_back(0x1A);
    int rc = platform::FileWriteAt(dst.File, RecordPos(dst, std::int64_t{dst.Count} + 1), out.data(), out.size());
    out.clear();
    if (rc != 0) {
      SetDbfError(rc, "File:  " + dst.Path + " [Replace/Append/PutDbfRecord]");
      return false;
    }
    dst.Count += records;
    dst.RecNo = dst.Count;
    dst.State = kAreaAppended;
    UpdateDbfHeader(dst);
    if (base::ErrorCode == 0 && FlushOn) CommitDbfHeader(dst);
    copied += records;
    if (TalkOn) WriteCount(x, y, copied);
    return base::ErrorCode == 0;
  };
  for (std::int32_t n = 1; n <= src.Count;) {
    const std::size_t want = std::min<std::size_t>(per, static_cast<std::size_t>(src.Count - n + 1));
    std::size_t got = 0;
    int rc = platform::FileReadAt(src.File, RecordPos(src, n), in.data(), want * recLen, got);
    const std::size_t whole = rc == 0 ? got / recLen : 0;
    bool stopped = whole < want;
    for (std::size_t k = 0; k < whole; ++k, ++n) {
      const std::uint8_t* rec = in.data() + k * recLen;
      if (rec[0] != ' ' && rec[0] != '*') {
        stopped = true;
        break;
      }
      if (DeletedOn && rec[0] == '*') continue;
      bool asItStands = true;
      for (const FieldDescriptor& f : src.Fields)
        if (!FieldTextWellFormed(f, rec)) asItStands = false;
      if (!asItStands) {
        failed = !writeOut();
        if (failed) return 0;
        GO(n);
        failed = base::ErrorCode != 0 || !CopyCurrent(src, from, dst, to);
        if (failed) return 0;
        ++copied;
        if (TalkOn) WriteCount(x, y, copied);
        continue;
      }
      const std::size_t at = out.size();
      out.insert(out.end(), rec, rec + recLen);
      std::uint8_t* copy = out.data() + at;
      for (std::size_t i : memoFields) {
        const FieldDescriptor& f = src.Fields[i];
        std::int32_t block = FieldInteger(f, rec);
        std::int32_t made;
        {
          InCopyArea copyArea;
          made = MemoHooks.CopyMemo(src, block);
        }
        if (base::ErrorCode != 0) {
          out.resize(at);
          failed = true;
          writeOut();
          return 0;
        }
        if (made != block) PutFieldInteger(f, copy, made);
      }
    }
    if (stopped) {
      // A record that could not be read whole or does not start with a
      // deletion mark: the record-by-record copy meets it and says so.
      failed = !writeOut();
      return failed ? 0 : n;
    }
    failed = !writeOut();
    if (failed) return 0;
  }
  return 0;
}

}  // namespace

void CopyTo(std::string_view name, FilterProc condition) {
  const std::string routine = "CopyTo";
  if (CheckDbInUse(routine)) return;
  base::ErrorCode = 0;
  WorkArea& src = *CurrentWorkArea();
  std::string given(name);
  if (src.Virtual && src.Fields.empty()) {
    SetDbfError(base::kErrLinkedList, "Virtual file has no structure to copy. [CopyTo(" + given + ")]");
    return;
  }
  if (src.HasMemo && MemoHooks.CopyMemo == nullptr) {
    SetDbfError(base::kErrInvalidParameter, "Memo unit MEMO not linked into program. [CopyTo(" + given + ")]");
    return;
  }
  std::string target = TableFullPath(given);
  if (target.empty()) {
    SetDbfError(base::kErrFileNotFound, "Error writing " + given + ". [CreateDbf]");
    return;
  }
  // Creating the target replaces its file: never one that a work area holds.
  if (IsFileOpenAnywhere(target, routine)) return;
  if (SafetyOn && platform::FileExists(target)) {
    if (!AskYesNo("Overwrite " + target + " ?  [y/n] ")) return;
    platform::WriteLn();
  }
  int x = platform::WhereX(), y = platform::WhereY();
  std::vector<FieldDescriptor> fields = src.Fields;
  WorkArea scratch;
  // The copy is in the source's code page.
  CreateDbf(scratch, target, static_cast<std::uint8_t>(fields.size()), fields, src.Header[kCodePageByte]);
  if (base::ErrorCode != 0) return;

  WorkArea* dst = nullptr;
  {
    InCopyArea copyArea;
    // The copy is written whatever mode the source was opened in.
    base::Restore<platform::OpenMode> mode(FileOpenMode, platform::OpenMode::ReadWrite);
    UseTable(target, "?COPYTO?", nullptr, 0, target);
    dst = Areas[kCopyArea];
    // Another program that replaced the target between its creation and this
    // open has written it: never copied into a second time.
    if (base::ErrorCode == 0 && dst != nullptr && dst->Count != 0)
      SetDbfError(base::kErrSharingViolation,
                  "Error writing " + given + ": another program is writing to it. [CopyTo]");
  }
  if (base::ErrorCode != 0 || dst == nullptr) {
    InCopyArea copyArea;
    CloseArea();
    return;
  }
  const std::vector<FieldPlace> from = ImagePlaces();
  std::vector<FieldPlace> to;
  {
    InCopyArea copyArea;
    to = ImagePlaces();
  }
  const bool byBlocks = condition == nullptr && !src.Virtual && src.Filter == nullptr && src.Relation == nullptr &&
                        !AreaIndexed() && !SpinnerOn && base::ProgressHook == nullptr && SameLayout(src, *dst);
  if (src.HasMemo) base::CallSlot(MemoHooks.StartMemoCopy);
  long copied = 0;
  if (TalkOn) WriteCount(x, y, copied);
  if (condition == nullptr) GoTop();
  bool holds = condition == nullptr || condition();
  bool failed = base::ErrorCode != 0;
  if (byBlocks && !failed && !dEOF()) {
    std::int32_t stop = CopyByBlocks(src, from, *dst, to, x, y, copied, failed);
    if (!failed) {
      // Where the record-by-record copy stands at the same point: on the
      // record before the one it cannot read (which it meets next), or past
      // the end.
      if (stop == 1) {
        GoTop();
      } else {
        GO(stop == 0 ? src.Count : stop - 1);
        if (base::ErrorCode == 0) SKIP(1);
      }
      failed = base::ErrorCode != 0;
    }
  }
  while (!failed && holds && !dEOF()) {
    if (!CopyCurrent(src, from, *dst, to)) break;
    ++copied;
    if (TalkOn) WriteCount(x, y, copied);
    SKIP(1);
    if (base::ErrorCode != 0) break;
    if (condition) holds = condition();
  }
  if (TalkOn) platform::WriteLn();
  base::FirstError first;
  first.Note();
  {
    InCopyArea copyArea;
    if (src.HasMemo) base::CallSlot(MemoHooks.FlushMemoCopy, true);
    CloseArea();
  }
  first.PutBack();
}

std::string Peek(std::uint8_t field, std::int32_t n) {
  if (CheckDbInUse("Peek")) return std::string();
  WorkArea& a = *CurrentWorkArea();
  if (a.Virtual) {
    SetDbfError(base::kErrLinkedList, "Operation cannot be used on virtual files. [Peek]");
    return std::string();
  }
  if (n < 1 || n > a.Count || field > a.Fields.size()) return std::string();
  SpinnerStep();
  std::size_t len = field == 0 ? 1 : a.Fields[field - 1].Len;
  std::string out(len, '\0');
  std::size_t got = 0;
  int rc = platform::FileReadAt(a.File, FieldPos(a, n, field), out.data(), len, got);
  if (rc == 0 && got < len) rc = base::kErrReadPastEnd;
  out.resize(rc == 0 ? len : 0);
  base::ErrorCode = static_cast<std::uint16_t>(rc);
  return out;
}

void Poke(std::string_view text, std::uint8_t field, std::int32_t n) {
  if (CheckDbInUse("Poke")) return;
  WorkArea& a = *CurrentWorkArea();
  if (a.Virtual) {
    SetDbfError(base::kErrLinkedList, "Operation cannot be used on virtual files. [Poke]");
    return;
  }
  if (n < 1 || n > a.Count || field > a.Fields.size()) return;
  SpinnerStep();
  std::size_t len = field == 0 ? 1 : a.Fields[field - 1].Len;
  len = std::min(len, text.size());
  int rc = 0;
  if (len > 0) {
    rc = platform::FileWriteAt(a.File, FieldPos(a, n, field), text.data(), len);
  }
  base::ErrorCode = static_cast<std::uint16_t>(rc);
}

}  // namespace engine
