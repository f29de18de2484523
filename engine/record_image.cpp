#include "engine/record_image.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_math.h"
#include "base/error_codes.h"
#include "base/national.h"
#include "base/real48.h"
#include "base/rounding.h"

namespace engine {
namespace {

std::uint16_t ImageBytes(const FieldDescriptor& f) {
  switch (f.Type) {
    case 'C': return static_cast<std::uint16_t>(f.Len + 1);
    case 'D': return static_cast<std::uint16_t>(f.Len + 3);
    case 'N': case 'F': return f.Dec > 0 ? 6 : 4;
    case 'M': return 4;
    case 'L': return 1;
    default: return 0;
  }
}

bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A number text: optional sign, digits with at most one point, at least one digit.
bool IsDecimalText(std::string_view s, bool allowPoint) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  bool digit = false, point = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') digit = true;
    else if (c == '.' && allowPoint && !point) point = true;
    else return false;
  }
  return digit;
}

std::string_view SkipLeadingBlanks(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

// The number a field's text holds; false (and 0) when the text after its
// leading blanks is not wholly a number.
bool ParseReal(std::string_view text, double& v) {
  v = 0.0;
  std::string_view s = SkipLeadingBlanks(text);
  if (!IsDecimalText(s, true)) return false;
  if (s[0] == '+') s.remove_prefix(1);
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
    v = 0.0;
    return false;
  }
  return true;
}

bool ParseInteger(std::string_view text, std::int32_t& v) {
  v = 0;
  std::string_view s = SkipLeadingBlanks(text);
  if (!IsDecimalText(s, false)) return false;
  if (s[0] == '+') s.remove_prefix(1);
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
    v = 0;
    return false;
  }
  return true;
}

bool AllBlank(std::string_view s) {
  for (char c : s)
    if (c != ' ') return false;
  return true;
}

// A date text that stands for no date: blanks, or the zeros some writers
// store for an empty date.
bool BlankDateText(std::string_view t) { return AllBlank(t) || t == "00000000"; }

// Writes text right-aligned in the field, or asterisks when it does not fit.
void PutRightAligned(std::uint8_t* field, std::size_t len, std::string_view text) {
  if (text.size() > len) {
    std::memset(field, '*', len);
    return;
  }
  std::size_t pad = len - text.size();
  std::memset(field, ' ', pad);
  std::memcpy(field + pad, text.data(), text.size());
}

std::string RealText(double v, int dec) {
  double r = base::RoundTo(v, dec);
  char buf[600];
  auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, dec);
  if (res.ec != std::errc()) return std::string(300, '*');
  return std::string(buf, res.ptr);
}

char DateSeparator(int format) {
  switch (format) {
    case 0: case 2: return '/';
    case 3: return '-';
    default: return '.';
  }
}

// Dates of the records last read. A two-digit image cannot tell 1975 from
// 2075, and a new two-digit year takes the window's century (00-77 20xx,
// 78-99 19xx). So that a record read from one table and written to another
// (an asset moved to history) keeps its dates, each area remembers the date
// texts of the record last read there, field by field; a new two-digit date
// whose field, at the same field number, holds the same date in such a record
// takes that record's century (the latest read wins). A date typed or
// computed into another field, or after another record was read, takes the
// window's. A record written back over itself keeps its own text's century.
struct ReadDates {
  const WorkArea* area = nullptr;  // the area's record when the dates were read
  std::string path;
  std::uint64_t serial = 0;        // order of the reads
  std::vector<std::array<char, 8>> texts;  // per field; blanks for other types
};
std::array<ReadDates, 36> readDates;
std::uint64_t readSerial = 0;

// The full year the window gives a two-digit year.
int WindowYear(const char* yy) {
  int y = (yy[0] - '0') * 10 + (yy[1] - '0');
  return base::CenturyOfYear(y) + y;
}

void NoteDatesRead(const WorkArea& a, const std::uint8_t* raw) {
  unsigned n = base::CurrentArea;
  if (n >= readDates.size()) return;
  bool any = false;
  for (const FieldDescriptor& f : a.Fields)
    if (f.Type == 'D') any = true;
  ReadDates& r = readDates[n];
  if (!any) {
    r.area = nullptr;
    return;
  }
  r.area = &a;
  if (r.path != a.Path) r.path = a.Path;
  r.serial = ++readSerial;
  r.texts.resize(a.Fields.size());
  for (std::size_t i = 0; i < a.Fields.size(); ++i) {
    const FieldDescriptor& f = a.Fields[i];
    std::array<char, 8>& t = r.texts[i];
    t.fill(' ');
    if (f.Type == 'D') std::memcpy(t.data(), raw + f.Offset, std::min<std::size_t>(f.Len, 8));
  }
}

// The century (two digits) of the new two-digit date yymmdd written into
// field number index: that of the latest record read holding the same date
// in that field, else the window's.
std::string NewDateCentury(const std::string& yymmdd, std::size_t index) {
  const ReadDates* best = nullptr;
  for (unsigned n = 1; n < readDates.size(); ++n) {
    const ReadDates& r = readDates[n];
    if (r.area == nullptr || Areas[n] != r.area || r.area->Path != r.path) continue;
    if (index >= r.texts.size() || (best != nullptr && r.serial < best->serial)) continue;
    std::string_view t(r.texts[index].data(), 8);
    if (IsDigits(t) && t.substr(2) == yymmdd) best = &r;
  }
  if (best != nullptr) return std::string(best->texts[index].data(), 2);
  return std::to_string(WindowYear(yymmdd.data()) / 100);
}

// Image text of a date field's stored text (YYYYMMDD).
std::string DateImage(std::string_view stored) {
  char t[8];
  std::memset(t, ' ', 8);
  std::memcpy(t, stored.data(), std::min<std::size_t>(stored.size(), 8));
  bool blank = BlankDateText(std::string_view(t, 8));
  int format = base::DateFormat;
  char sep = DateSeparator(format);
  std::string year = base::CenturyOn ? std::string(t, 4) : std::string(t + 2, 2);
  std::string month(t + 4, 2), day(t + 6, 2);
  if (blank) {
    year.assign(year.size(), ' ');
    month = day = "  ";
  }
  if (format == 1) return year + sep + month + sep + day;
  if (format == 0) return month + sep + day + sep + year;
  return day + sep + month + sep + year;
}

bool BlankDateImage(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '/' && c != '-' && c != '.') return false;
  return true;
}

// Stored text (8 characters) of a date image for field number index; old is
// the field's text before the write, whose century stays when the two-digit
// date did not change.
std::string DateStored(std::string_view s, std::string_view old, std::size_t index) {
  if (BlankDateImage(s)) return std::string(8, ' ');
  std::size_t n = base::CenturyOn ? 4 : 2;
  auto part = [&](std::size_t pos1, std::size_t count) -> std::string {
    if (pos1 == 0 || pos1 > s.size()) return std::string();
    return std::string(s.substr(pos1 - 1, count));
  };
  std::string year, month, day;
  int format = base::DateFormat;
  if (format == 0) {
    year = part(7, n); month = part(1, 2); day = part(4, 2);
  } else if (format == 1) {
    year = part(1, n); month = part(n + 2, 2); day = part(n + 5, 2);
  } else {
    year = part(7, n); month = part(4, 2); day = part(1, 2);
  }
  std::string joined = year + month + day;
  // Only a date of digits is a date; anything else is stored as the blank date.
  if (!IsDigits(joined) || (joined.size() != 6 && joined.size() != 8)) return std::string(8, ' ');
  if (joined.size() == 6) {
    if (old.size() >= 8 && IsDigits(old.substr(0, 8)) && old.substr(2, 6) == joined)
      joined = std::string(old.substr(0, 2)) + joined;
    else
      joined = NewDateCentury(joined, index) + joined;
  }
  return joined.substr(0, 8);
}

void PutImageString(std::uint8_t* img, std::size_t capacity, std::string_view s) {
  std::size_t n = std::min(s.size(), capacity);
  img[0] = static_cast<std::uint8_t>(n);
  std::memcpy(img + 1, s.data(), n);
  if (n < capacity) std::memset(img + 1 + n, 0, capacity - n);
}

bool Convertible(const WorkArea* a) {
  return a != nullptr && !a->Virtual && a->UserBuf != nullptr &&
         a->RecBuf.size() >= a->RecLen && a->UserSize == UserRecordSize(*a);
}

// The image form of field f of the raw record; true when the field's text is
// well formed (FieldTextWellFormed).
bool UnpackFieldChecked(const FieldDescriptor& f, const std::uint8_t* raw, std::uint8_t* p) {
  std::string_view text(reinterpret_cast<const char*>(raw) + f.Offset, f.Len);
  switch (f.Type) {
    case 'C': PutImageString(p, f.Len, text); break;
    case 'D': PutImageString(p, f.Len + 2u, DateImage(text)); break;
    case 'N': case 'F':
      if (f.Dec > 0) {
        double v;
        ParseReal(text, v);
        base::Real48 r = base::Real48::FromDouble(v);
        std::memcpy(p, r.bytes, 6);
      } else {
        std::int32_t v;
        ParseInteger(text, v);
        std::memcpy(p, &v, 4);
      }
      break;
    case 'M': {
      std::int32_t v;
      ParseInteger(text, v);
      std::memcpy(p, &v, 4);
      break;
    }
    case 'L': {
      char c = f.Len > 0 ? text[0] : ' ';
      p[0] = (c == 'T' || c == 't' || c == 'Y' || c == 'y') ? 1 : 0;
      break;
    }
    default: break;
  }
  return FieldTextWellFormed(f, raw);
}

// The image form of field f of the raw record.
void UnpackField(const FieldDescriptor& f, const std::uint8_t* raw, std::uint8_t* p) {
  UnpackFieldChecked(f, raw, p);
}

// The fields the last PackRecord wrote into the raw record (1) and kept (0),
// and the area and image it worked on.
struct LastPack {
  const WorkArea* area = nullptr;
  const std::uint8_t* image = nullptr;
  std::vector<std::uint8_t> written;
} lastPack;

// The record as each area's last conversion into its image found it: the raw
// text, the image made of it and the settings it was made under. While the
// raw record is still that text, a field whose image bytes are the same as
// then holds the value its text reads as, so PackRecord need not read it again.
struct ReadImage {
  const WorkArea* area = nullptr;
  const std::uint8_t* image = nullptr;
  int dateFormat = 0;
  bool centuryOn = false;
  std::vector<std::uint8_t> raw;
  std::vector<std::uint8_t> img;
};
std::array<ReadImage, 36> readImages;

void NoteImageRead(const WorkArea& a) {
  unsigned n = base::CurrentArea;
  if (n >= readImages.size()) return;
  ReadImage& r = readImages[n];
  r.area = &a;
  r.image = a.UserBuf;
  r.dateFormat = base::DateFormat;
  r.centuryOn = base::CenturyOn;
  r.raw.assign(a.RecBuf.begin(), a.RecBuf.begin() + a.RecLen);
  r.img.assign(a.UserBuf, a.UserBuf + a.UserSize);
}

// The image as it was read, while the raw record is the text it was read
// from; nullptr otherwise.
const std::uint8_t* ImageAsRead(const WorkArea& a) {
  unsigned n = base::CurrentArea;
  if (n >= readImages.size()) return nullptr;
  const ReadImage& r = readImages[n];
  if (r.area != &a || r.image != a.UserBuf || r.dateFormat != base::DateFormat || r.centuryOn != base::CenturyOn ||
      r.raw.size() != a.RecLen || r.img.size() != a.UserSize ||
      std::memcmp(r.raw.data(), a.RecBuf.data(), a.RecLen) != 0)
    return nullptr;
  return r.img.data();
}

}  // namespace

std::uint16_t UserRecordSize(const WorkArea& area) {
  unsigned size = 1;
  for (const FieldDescriptor& f : area.Fields) size += ImageBytes(f);
  return static_cast<std::uint16_t>(size);
}

bool FieldTextWellFormed(const FieldDescriptor& f, const std::uint8_t* raw) {
  std::string_view text(reinterpret_cast<const char*>(raw) + f.Offset, f.Len);
  switch (f.Type) {
    case 'D': {
      if (BlankDateText(text)) return true;
      char t[8];
      std::memset(t, ' ', 8);
      std::memcpy(t, text.data(), std::min<std::size_t>(text.size(), 8));
      // The characters the image takes: the year (its last two digits
      // without CenturyOn), the month and the day.
      std::string_view taken(t + (base::CenturyOn ? 0 : 2), base::CenturyOn ? 8 : 6);
      return !BlankDateImage(taken);
    }
    case 'N': case 'F':
      if (f.Dec > 0) return AllBlank(text) || IsDecimalText(SkipLeadingBlanks(text), true);
      [[fallthrough]];
    case 'M': {
      std::int32_t v;
      return ParseInteger(text, v) || AllBlank(text);
    }
    case 'L':
      return text.size() == 1 && std::string_view("TtYyFfNn? ").find(text[0]) != std::string_view::npos;
    default: return true;
  }
}

std::int32_t FieldInteger(const FieldDescriptor& f, const std::uint8_t* raw) {
  std::int32_t v;
  ParseInteger(std::string_view(reinterpret_cast<const char*>(raw) + f.Offset, f.Len), v);
  return v;
}

void PutFieldInteger(const FieldDescriptor& f, std::uint8_t* raw, std::int32_t v) {
  // A record without a note holds blanks there, as dBASE III writes it.
  PutRightAligned(raw + f.Offset, f.Len, f.Type == 'M' && v == 0 ? std::string() : std::to_string(v));
}

void UnpackRecord() {
  WorkArea* a = CurrentWorkArea();
  if (!Convertible(a)) return;
  const std::uint8_t* raw = a->RecBuf.data();
  std::uint8_t* img = a->UserBuf;
  img[0] = raw[0] == '*' ? 1 : 0;
  std::size_t pos = 1;
  const bool some = a->UnpackOnly.size() == a->Fields.size();
  for (std::size_t i = 0; i < a->Fields.size(); ++i) {
    const FieldDescriptor& f = a->Fields[i];
    if (!some || a->UnpackOnly[i]) UnpackField(f, raw, img + pos);
    pos += ImageBytes(f);
  }
  NoteDatesRead(*a, raw);
  NoteImageRead(*a);
}

namespace {

void PackImage(bool keepText) {
  WorkArea* a = CurrentWorkArea();
  lastPack.area = nullptr;
  if (!Convertible(a)) return;
  std::uint8_t* raw = a->RecBuf.data();
  const std::uint8_t* img = a->UserBuf;
  raw[0] = img[0] != 0 ? '*' : ' ';
  std::size_t pos = 1;
  std::uint8_t stored[260];
  lastPack.written.assign(a->Fields.size(), 1);
  const std::uint8_t* asRead = keepText ? ImageAsRead(*a) : nullptr;
  const bool some = keepText && a->UnpackOnly.size() == a->Fields.size();
  for (std::size_t index = 0; index < a->Fields.size(); ++index) {
    const FieldDescriptor& f = a->Fields[index];
    std::uint8_t* field = raw + f.Offset;
    const std::uint8_t* p = img + pos;
    if (some && !a->UnpackOnly[index]) {  // not read into the image: its text stays
      lastPack.written[index] = 0;
      pos += ImageBytes(f);
      continue;
    }
    // Kept text: a value the program did not change keeps the text the
    // buffer holds (its century, its own number form, whatever its width),
    // when that text is well formed.
    const bool kept = asRead != nullptr
                          ? std::memcmp(asRead + pos, p, ImageBytes(f)) == 0 && FieldTextWellFormed(f, raw)
                          : keepText && UnpackFieldChecked(f, raw, stored) && std::memcmp(stored, p, ImageBytes(f)) == 0;
    if (kept) {
      lastPack.written[index] = 0;
      pos += ImageBytes(f);
      continue;
    }
    lastPack.written[index] = 1;
    switch (f.Type) {
      case 'C': {
        std::size_t n = std::min<std::size_t>(p[0], f.Len);
        std::memcpy(field, p + 1, n);
        std::memset(field + n, ' ', f.Len - n);
        break;
      }
      case 'D': {
        std::size_t n = std::min<std::size_t>({std::size_t{p[0]}, std::size_t{10}, std::size_t{f.Len + 2u}});
        std::string old = keepText ? std::string(reinterpret_cast<const char*>(field), f.Len) : std::string();
        std::string date = DateStored(std::string_view(reinterpret_cast<const char*>(p + 1), n), old, index);
        std::size_t m = std::min<std::size_t>(date.size(), f.Len);
        std::memcpy(field, date.data(), m);
        std::memset(field + m, ' ', f.Len - m);
        break;
      }
      case 'N': case 'F':
        if (f.Dec > 0) {
          base::Real48 r;
          std::memcpy(r.bytes, p, 6);
          PutRightAligned(field, f.Len, RealText(r.ToDouble(), f.Dec));
        } else {
          std::int32_t v;
          std::memcpy(&v, p, 4);
          PutFieldInteger(f, raw, v);
        }
        break;
      case 'M': {
        std::int32_t v;
        std::memcpy(&v, p, 4);
        PutFieldInteger(f, raw, v);
        break;
      }
      case 'L':
        if (f.Len > 0) {
          field[0] = p[0] != 0 ? 'T' : 'F';
          if (f.Len > 1) std::memset(field + 1, ' ', f.Len - 1u);
        }
        break;
      default: break;
    }
    pos += ImageBytes(f);
  }
  lastPack.area = a;
  lastPack.image = a->UserBuf;
}

}  // namespace

void PackRecord() { PackImage(true); }

void UnpackWrittenFields() {
  WorkArea* a = CurrentWorkArea();
  if (!Convertible(a) || lastPack.area != a || lastPack.image != a->UserBuf ||
      lastPack.written.size() != a->Fields.size()) {
    UnpackRecord();
    return;
  }
  const std::uint8_t* raw = a->RecBuf.data();
  std::uint8_t* img = a->UserBuf;
  img[0] = raw[0] == '*' ? 1 : 0;
  std::size_t pos = 1;
  for (std::size_t i = 0; i < a->Fields.size(); ++i) {
    const FieldDescriptor& f = a->Fields[i];
    if (lastPack.written[i]) UnpackField(f, raw, img + pos);
    pos += ImageBytes(f);
  }
  lastPack.area = nullptr;
  NoteDatesRead(*a, raw);
  NoteImageRead(*a);
}
void PackNewRecord() { PackImage(false); }

void SetUnpackFields(std::initializer_list<std::uint8_t> fields) {
  if (CheckDbInUse("SetUnpackFields")) return;
  WorkArea& a = *CurrentWorkArea();
  a.UnpackOnly.clear();
  if (fields.size() == 0) return;
  a.UnpackOnly.assign(a.Fields.size(), 0);
  for (std::uint8_t n : fields)
    if (n >= 1 && n <= a.Fields.size()) a.UnpackOnly[n - 1u] = 1;
}

void ClearRecord() {
  if (CheckDbInUse("ClearRecord")) return;
  WorkArea* a = CurrentWorkArea();
  if (a->Virtual && a->Fields.empty()) {
    std::fill(a->RecBuf.begin(), a->RecBuf.end(), 0);
    return;
  }
  if (!Convertible(a)) return;
  std::uint8_t* img = a->UserBuf;
  img[0] = 0;
  std::size_t pos = 1;
  int format = base::DateFormat;
  std::string blankDate = base::CenturyOn ? "  /  /    " : "  /  /  ";
  if (format == 1 || format >= 4) blankDate[2] = blankDate[5] = '.';
  else if (format == 3) blankDate[2] = blankDate[5] = '-';
  for (const FieldDescriptor& f : a->Fields) {
    std::uint8_t* p = img + pos;
    switch (f.Type) {
      case 'C': PutImageString(p, f.Len, std::string(f.Len, ' ')); break;
      case 'D': PutImageString(p, f.Len + 2u, blankDate); break;
      case 'N': case 'F': case 'M': std::memset(p, 0, ImageBytes(f)); break;
      case 'L': p[0] = 0; break;
      default: break;
    }
    pos += ImageBytes(f);
  }
}

char FieldType(std::uint8_t n) {
  if (CheckDbInUse("FieldType()")) return ' ';
  const WorkArea* a = CurrentWorkArea();
  if (n < 1 || n > a->Fields.size()) {
    SetDbfError(base::kErrInvalidParameter, "Invalid field number. [FieldType(" + std::to_string(n) + ")]");
    return ' ';
  }
  return a->Fields[n - 1].Type;
}

void* FieldAddress(std::uint8_t n) {
  if (CheckDbInUse("FieldAddress()")) return nullptr;
  WorkArea* a = CurrentWorkArea();
  if (n > a->Fields.size()) {
    SetDbfError(base::kErrInvalidParameter, "Invalid field number. [FieldAddress(" + std::to_string(n) + ")]");
    return nullptr;
  }
  std::size_t pos = 0;
  if (n >= 1) {
    pos = 1;
    for (std::size_t i = 0; i + 1 < n; ++i) pos += ImageBytes(a->Fields[i]);
  }
  return a->UserBuf + pos;
}

std::uint8_t FieldCount() {
  if (CheckDbInUse("FieldCount()")) return 0;
  return static_cast<std::uint8_t>(CurrentWorkArea()->Fields.size());
}

}  // namespace engine
