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
  CreateDbf(scratch, target, static_cast<std::uint8_t>(fields.size()), fields);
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
  long copied = 0;
  if (TalkOn) WriteCount(x, y, copied);
  if (condition == nullptr) GoTop();
  bool holds = condition == nullptr || condition();
  bool failed = base::ErrorCode != 0;
  while (!failed && holds && !dEOF()) {
    CopyRecord(src, from, *dst, to);
    {
      InCopyArea copyArea;
      for (std::size_t i = 0; src.HasMemo && i < src.Fields.size(); ++i) {
        if (src.Fields[i].Type != 'M') continue;
        std::int32_t block;
        std::memcpy(&block, src.UserBuf + from[i].image, 4);
        std::int32_t copy = MemoHooks.CopyMemo(src, block);
        std::memcpy(dst->UserBuf + to[i].image, &copy, 4);
        if (base::ErrorCode != 0) break;
      }
      if (base::ErrorCode == 0) {
        PackRecord();
        if (!AppendDbfRecord(*dst)) failed = true;
      } else {
        failed = true;
      }
    }
    if (failed) break;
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
