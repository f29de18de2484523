/*
 * Keeps the input fields of a form, level by level, and draws them in the text window. SayGet
 * checks the request, fills a record with the defaults of its type, appends it to the current
 * level and shows it. The setters change the record appended last, so they must be called before
 * the next SayGet. Values pass between a record and the program's variable through GetVar, which
 * picks the memory access by kind. Record look-ups go by the shared GetLevel, which PushGetLevel
 * and PopGetLevel move.
 */
#include "screen/get_defs.h"

#include <algorithm>
#include <cstring>

#include "base/error_codes.h"
#include "base/hooks.h"
#include "base/national.h"
#include "base/number_text.h"
#include "base/shared_settings.h"
#include "base/str_utils.h"
#include "base/video_writes.h"
#include "platform/memory.h"
#include "platform/textwin.h"
#include "screen/form_settings.h"
#include "screen/picture.h"

namespace screen {

std::uint8_t GetLevel = 1;
// Each level owns its records through unique_ptr, so a GetRec keeps its address while the vector
// grows and dies when it is popped or cleared.
std::array<GetLevelEntry, kMaxGetLevel + 1> GetLevels;
std::uint8_t CurrentGet = 0;
std::uint8_t CurrentGetType = 0;

// ---- the typed variable ----

std::string GetVar::Text() const {
  switch (kind) {
    case PText: {
      const auto* p = static_cast<const std::uint8_t*>(ptr);
      // The length byte in front may claim more than the variable holds, so it is clipped to the
      // capacity.
      const std::size_t n = std::min<std::size_t>(p[0], capacity);
      return std::string(reinterpret_cast<const char*>(p + 1), n);
    }
    case SText: {
      const auto* s = static_cast<const std::string*>(ptr);
      return s->substr(0, capacity);
    }
    case Char: return std::string(1, *static_cast<const char*>(ptr));
    case Byte: return std::string(1, static_cast<char>(*static_cast<const std::uint8_t*>(ptr)));
    // Numeric kinds other than Byte have no text form here and give an empty string.
    default: return {};
  }
}

void GetVar::SetText(std::string_view s) const {
  const std::size_t n = std::min(s.size(), capacity);
  switch (kind) {
    case PText: {
      auto* p = static_cast<std::uint8_t*>(ptr);
      std::memcpy(p + 1, s.data(), n);
      // The unused tail is zeroed: "AB" in a capacity of 5 is stored as 2, 'A', 'B', 0, 0, 0.
      if (n < capacity) std::memset(p + 1 + n, 0, capacity - n);
      p[0] = static_cast<std::uint8_t>(n);
      break;
    }
    case SText: static_cast<std::string*>(ptr)->assign(s.substr(0, n)); break;
    // A single character cannot be empty, so an empty text is stored as a blank.
    case Char: *static_cast<char*>(ptr) = s.empty() ? ' ' : s[0]; break;
    case Byte: *static_cast<std::uint8_t*>(ptr) = static_cast<std::uint8_t>(s.empty() ? ' ' : s[0]); break;
    default: break;
  }
}

double GetVar::Number() const {
  switch (kind) {
    case Flag: return *static_cast<const bool*>(ptr) ? 1 : 0;
    case Byte: return *static_cast<const std::uint8_t*>(ptr);
    case Int8: return *static_cast<const std::int8_t*>(ptr);
    case Word: return *static_cast<const std::uint16_t*>(ptr);
    case Int16: return *static_cast<const std::int16_t*>(ptr);
    case Int32: return *static_cast<const std::int32_t*>(ptr);
    case Real6: return static_cast<const base::Real48*>(ptr)->ToDouble();
    case Double: return *static_cast<const double*>(ptr);
    // The cast to unsigned char makes codes above 127 come out as 128 to 255 and not as negative
    // numbers.
    case Char: return static_cast<unsigned char>(*static_cast<const char*>(ptr));
    default: return 0;
  }
}

// The detour through double loses nothing, as it holds each 32-bit integer exactly; a fraction is
// cut towards zero, so 2.9 gives 2.
std::int32_t GetVar::Integer() const { return static_cast<std::int32_t>(Number()); }

void GetVar::SetNumber(double v) const {
  switch (kind) {
    case Flag: *static_cast<bool*>(ptr) = v != 0; break;
    case Byte: *static_cast<std::uint8_t*>(ptr) = static_cast<std::uint8_t>(v); break;
    case Int8: *static_cast<std::int8_t*>(ptr) = static_cast<std::int8_t>(v); break;
    case Word: *static_cast<std::uint16_t*>(ptr) = static_cast<std::uint16_t>(v); break;
    case Int16: *static_cast<std::int16_t*>(ptr) = static_cast<std::int16_t>(v); break;
    case Int32: *static_cast<std::int32_t*>(ptr) = static_cast<std::int32_t>(v); break;
    case Real6: *static_cast<base::Real48*>(ptr) = base::Real48::FromDouble(v); break;
    case Double: *static_cast<double*>(ptr) = v; break;
    default: break;
  }
}

namespace {

// Decides which kinds may back a field type, so that GetVar's casts match the memory behind the
// pointer. A Byte can serve as logical, number or character; a default-made GetVar, kind None,
// suits no type.
bool Suits(const GetVar& v, std::uint8_t type) {
  switch (type) {
    case GetLogical: return v.kind == GetVar::Flag || v.kind == GetVar::Byte;
    case GetByte: return v.kind == GetVar::Byte;
    case GetChar: return v.kind == GetVar::Char || v.kind == GetVar::Byte;
    case GetDate:
    case GetTime:
    case GetText:
    case GetShowOnly: return v.IsText();
    case GetReal: return v.kind == GetVar::Real6 || v.kind == GetVar::Double;
    case GetWord: return v.kind == GetVar::Word;
    case GetInt16: return v.kind == GetVar::Int16;
    case GetInt8: return v.kind == GetVar::Int8;
    case GetInt32:
    case GetMemo: return v.kind == GetVar::Int32;
    default: return false;
  }
}

std::string Nines(int n) { return std::string(static_cast<std::size_t>(std::max(n, 0)), '9'); }

// Each layout has 8 places, or 10 with the century, the same figures ApplyDefaults puts in Width
// for a date.
std::string DateTemplate(bool century) {
  const std::string y = century ? "9999" : "99";
  switch (base::DateFormat) {
    case 1: return y + ".99.99";
    case 3: return "99-99-" + y;
    case 4:
    case 5:
    case 6: return "99.99." + y;
    default: return "99/99/" + y;
  }
}

bool IsNumericType(std::uint8_t t) {
  return t == GetByte || t == GetReal || t == GetWord || t == GetInt16 || t == GetInt8 || t == GetInt32;
}

void SetTypeRange(GetRec& g, const std::string& min, const std::string& max) {
  g.HasRange = true;
  g.RangeMin = min;
  g.RangeMax = max;
}

// The defaults of each type (step 6 of SayGet); false when the variable
// cannot hold the field.
bool ApplyDefaults(GetRec& g, std::uint8_t len, std::uint8_t opt) {
  const int w0 = len;
  switch (g.VType) {
    case GetLogical:
    case GetChar: g.Width = 1; break;
    case GetByte: {
      const int w = w0 == 0 ? 3 : w0;
      g.Width = static_cast<std::uint8_t>(w);
      // A field one digit wide gets no range, since 0 to 9 always fits.
      if (w == 2) SetTypeRange(g, "0", "99");
      else if (w >= 3) SetTypeRange(g, "0", "255");
      break;
    }
    case GetInt8: {
      const int w = w0 == 0 ? 3 : w0;
      g.Width = static_cast<std::uint8_t>(w);
      // The sign takes a place: width 3 reaches down to -99 only, while width 4 has room for -128.
      // Narrower fields cannot show a value outside the type and get no range.
      if (w >= 3) SetTypeRange(g, w == 3 ? "-99" : "-128", "127");
      break;
    }
    case GetWord: {
      const int w = w0 == 0 ? 5 : w0;
      g.Width = static_cast<std::uint8_t>(w);
      // Up to four digits the upper limit is all nines, so width 3 gives 0 to 999; from five
      // digits on it is the type's own maximum.
      if (w >= 2) SetTypeRange(g, "0", w > 4 ? "65535" : Nines(w));
      break;
    }
    case GetInt16: {
      const int w = w0 == 0 ? 6 : w0;
      g.Width = static_cast<std::uint8_t>(w);
      // Width 5 leaves four digits after the sign, hence -9999 to 32767; width 6 and more allow
      // -32768.
      if (w >= 5) SetTypeRange(g, w > 5 ? "-32768" : "-" + Nines(w - 1), "32767");
      break;
    }
    case GetInt32: {
      const int w = w0 == 0 ? 11 : w0;
      g.Width = static_cast<std::uint8_t>(w);
      // Same scheme as for GetInt16: width 10 gives nine nines after the sign, width 11 the full
      // range.
      if (w >= 10) SetTypeRange(g, w > 10 ? "-2147483648" : "-" + Nines(w - 1), "2147483647");
      break;
    }
    case GetReal: {
      const int w = std::max(w0, 1);
      g.Width = static_cast<std::uint8_t>(w);
      g.Template.assign(static_cast<std::size_t>(w), '#');
      // Places the decimal sign so that opt digits follow it: width 8 and opt 2 set index 5,
      // giving "#####", the sign and "##". When opt leaves no room for the sign, the template has
      // none.
      if (opt > 0 && w - opt >= 1) g.Template[static_cast<std::size_t>(w - opt - 1)] = base::DecimalChar;
      break;
    }
    case GetText:
    case GetShowOnly: {
      // Width 0 takes the length of the variable's present text. The result is then held to the
      // capacity, and an empty text still gets a field of one column.
      std::size_t w = w0 == 0 ? g.Var.Text().size() : static_cast<std::size_t>(w0);
      w = std::min(w, g.Var.capacity);
      g.Width = static_cast<std::uint8_t>(std::max<std::size_t>(w, 1));
      break;
    }
    case GetDate:
      g.Width = base::CenturyOn ? 10 : 8;
      g.Template = DateTemplate(base::CenturyOn);
      break;
    case GetTime:
      g.Width = w0 == 5 ? 5 : 8;
      g.Template = g.Width == 5 ? "99:99" : "99:99:99";
      g.Opt = 0;
      break;
    case GetMemo: g.Width = 4; break;
    default: break;
  }
  // This has to wait until Width is set: a date with the century needs a variable of 10
  // characters, without it 8.
  if ((g.VType == GetDate || g.VType == GetTime) && g.Var.capacity < g.Width) return false;
  return true;
}

void WriteAt(std::string_view s, int row, int col, std::uint8_t attr) {
  base::FastWrite(s, base::WinRow(row), base::WinCol(col), attr);
}

}  // namespace

// A level outside 1 to 6 counts as empty, which makes GetAt and LastGet return nullptr as well.
int GetCount() {
  if (GetLevel < 1 || GetLevel > kMaxGetLevel) return 0;
  return static_cast<int>(GetLevels[GetLevel].Gets.size());
}

GetRec* GetAt(int n) {
  if (n < 1 || n > GetCount()) return nullptr;
  return GetLevels[GetLevel].Gets[static_cast<std::size_t>(n - 1)].get();
}

GetRec* LastGet() { return GetAt(GetCount()); }

void Say(int x, int y, std::string_view s) {
  if (y == 0) y = 1;
  if (base::DbaseCoords) base::DbaseXY(x, y);
  // The cut comes before the cursor is placed, because its column is worked out from the length
  // written.
  if (s.size() > base::kMaxStr) s = s.substr(0, base::kMaxStr);
  WriteAt(s, y, x, SayColor);
  platform::GotoXY(x + static_cast<int>(s.size()), y);
  base::UpdateShadowBuffer();
}

void SayGet(int x, int y, std::string_view say, GetVar v, std::uint8_t vtype, std::uint8_t len, std::uint8_t opt) {
  // Levels above 1 need the table that PushGetLevel marks, while level 1 passes without the mark.
  // The refusal appears on the screen where the label would have been.
  if (GetLevel > kMaxGetLevel || GetLevel < 1 || (GetLevel > 1 && !GetLevels[GetLevel].HasTable)) {
    Say(x, y, "SayGet nesting limit exceeded");
    return;
  }
  if (GetCount() >= kMaxGets) {
    Say(x, y, "Too many GETs");
    return;
  }
  // The checks from here on come before anything is appended. A refused GET leaves the level as it
  // was, and a setter called after it reaches the GET before.
  if (vtype == GetMemo && base::MemoFieldHook == nullptr) {
    SayGetError(base::kErrInvalidParameter, "Memo unit not linked into program. [SayGet]");
    return;
  }
  if (vtype == GetUndefined || vtype > GetShowOnly) {
    SayGetError(base::kErrInvalidParameter, "\"_UNDEFINED\" field type specified [SayGet]");
    return;
  }
  if (!Suits(v, vtype) || v.ptr == nullptr) {
    SayGetError(base::kErrInvalidParameter, "Variable does not suit the field type [SayGet]");
    return;
  }
  if (base::DbaseCoords) base::DbaseXY(x, y);
  if (say.size() > base::kMaxStr) say = say.substr(0, base::kMaxStr);

  // An estimate to compare with the free memory: the record, the label with one byte more and, for
  // types that get a template, at least 11 bytes for it.
  const std::size_t needs = sizeof(GetRec) + say.size() + 1 +
                            ((vtype == GetDate || vtype == GetTime || vtype == GetReal) ? std::max<std::size_t>(len, 10) + 1 : 0);
  if (platform::MaxAvail() <= needs) {
    platform::GotoXY(x, y);
    SayGetError(base::kErrNoMemory, "[SayGet]");
    return;
  }
  auto g = std::make_unique<GetRec>();
  g->Row = y;
  g->Col = x;
  g->SayText = std::string(say);
  g->VType = vtype;
  g->Var = v;
  g->LeftDelim = LeftDelimiter.substr(0, 1);
  g->RightDelim = RightDelimiter.substr(0, 1);
  g->SayAttr = SayColor;
  g->GetAttr = GetColor;
  g->Start = x + static_cast<int>(say.size());
  g->Opt = opt;
  g->Width = 1;
  // The number matches the position push_back will give, as nothing is appended in between.
  g->Index = static_cast<std::uint8_t>(GetCount() + 1);
  g->Func = kNoFunc;
  if (!ApplyDefaults(*g, len, opt)) {
    SayGetError(base::kErrInvalidParameter, "Variable too short for the field [SayGet]");
    return;
  }
  if (!g->Template.empty())
    g->TemplateSize = static_cast<std::uint16_t>(std::max<std::size_t>(len, g->Template.size()) + 1);
  // The field begins right after the label, one column later when a delimiter stands between. With
  // x 5, a label of 5 characters and a delimiter, Start is 11, and width 10 puts End at 20.
  if (!g->LeftDelim.empty()) g->Start += 1;
  g->End = g->Start + g->Width - 1;
  // The number is kept because g is empty once it has been moved into the level.
  const int index = g->Index;
  GetLevels[GetLevel].Gets.push_back(std::move(g));
  ShowGet(index, false);
  const GetRec* made = GetAt(index);
  // Column End + 1 belongs to the right delimiter, so the cursor goes one further.
  if (made->End < 80) platform::GotoXY(made->End + 2, made->Row);
}

std::string GetDisplayText(const GetRec& g) {
  std::string text;
  const std::size_t width = g.Width;
  switch (g.VType) {
    case GetLogical: text = std::string(1, g.Var.Number() == 0 ? BoolLetters[0] : BoolLetters[1]); break;
    case GetByte:
    case GetWord:
    case GetInt16:
    case GetInt32:
    case GetInt8: text = base::IntToStr(g.Var.Integer(), g.Width); break;
    case GetChar: text = g.Var.Text(); break;
    case GetReal: text = base::RealToStr(g.Var.Number(), g.Width, g.Opt); break;
    case GetMemo: text = g.Var.Integer() == 0 ? "memo" : "MEMO"; break;
    default: {
      text = std::string(width, ' ');
      // The value is laid over blanks, so a short text is padded and a long one is cut at Width.
      const std::string value = g.Var.Text();
      text.replace(0, std::min(value.size(), width), value.substr(0, width));
      if (g.TemplateSize > 0 && !g.Template.empty() && g.Func != 'M') PutLiterals(g, text);
      break;
    }
  }
  // A number too wide for its field is not cut, which would show a false value: 1234 in width 3
  // becomes "***".
  if (text.size() > width) text.assign(width, '*');
  text.resize(width, ' ');
  // Function 'Z' shows a numeric zero as an empty field of the same width.
  if (IsNumericType(g.VType) && g.Func == 'Z' && base::ParseReal(text) == 0) text.assign(width, ' ');
  return text;
}

void ShowGet(int n, bool framed) {
  const GetRec* g = GetAt(n);
  if (g == nullptr) return;
  const std::string text = GetDisplayText(*g);
  // The framed form does not redraw the label. Its delimiters go in the columns on either side of
  // the field.
  if (framed) {
    if (!g->LeftDelim.empty()) WriteAt(g->LeftDelim, g->Row, g->Start - 1, g->SayAttr);
    if (!g->RightDelim.empty()) WriteAt(g->RightDelim, g->Row, g->End + 1, g->SayAttr);
    WriteAt(text, g->Row, g->Start, g->GetAttr);
  } else {
    WriteAt(g->SayText, g->Row, g->Col, g->SayAttr);
    WriteAt(text, g->Row, g->Start, g->SayAttr);
  }
  base::UpdateShadowBuffer();
}

void ClearGets() {
  if (GetLevel > kMaxGetLevel || GetLevel < 1) return;
  const int count = GetCount();
  if (count > 0) {
    // The last drawing must come before the records are freed, since ShowGet reads them.
    if (!GetsToSayAfterRead)
      for (int n = 1; n <= count; ++n) ShowGet(n, true);
    // Pointers got from GetAt for this level are dead after this. The level stays open, so new
    // GETs can follow at once and count from 1 again.
    auto& gets = GetLevels[GetLevel].Gets;
    while (!gets.empty()) gets.pop_back();
  }
  CurrentGet = 0;
}

// Replaces the default range of ApplyDefaults. Integer types have each end held to what the type
// can store: "-5" to "300" on a GetByte becomes "0" to "255". Characters, dates, times and reals
// keep the texts as given, and for the remaining types the call changes nothing.
void SetRange(std::string_view min, std::string_view max) {
  GetRec* g = LastGet();
  if (g == nullptr) return;
  const std::string lo(min.substr(0, 14)), hi(max.substr(0, 14));
  struct Limits { double lo, hi; const char* loText; const char* hiText; };
  Limits limits{};
  switch (g->VType) {
    case GetByte: limits = {0, 255, "0", "255"}; break;
    case GetWord: limits = {0, 65535, "0", "65535"}; break;
    case GetInt16: limits = {-32768, 32767, "-32768", "32767"}; break;
    case GetInt8: limits = {-128, 127, "-128", "127"}; break;
    case GetInt32: limits = {-2147483648.0, 2147483647.0, "-2147483648", "2147483647"}; break;
    case GetChar:
    case GetDate:
    case GetTime:
    case GetReal: SetTypeRange(*g, lo, hi); return;
    default: return;
  }
  SetTypeRange(*g, lo, hi);
  if (base::ParseReal(lo) < limits.lo) g->RangeMin = limits.loText;
  if (base::ParseReal(hi) > limits.hi) g->RangeMax = limits.hiText;
}

// Like the setters below, this does nothing when the current level has no GET.
void ClearOnFirstKey() {
  if (GetRec* g = LastGet()) g->ClearFirst = true;
}

void SetRequired() {
  if (GetRec* g = LastGet()) g->Required = true;
}

void SetWhen(void (*proc)()) {
  if (GetRec* g = LastGet()) g->WhenProc = proc;
}

void SetValid(void (*proc)()) {
  if (GetRec* g = LastGet()) g->ValidProc = proc;
}

void SetSkip(bool skip) {
  if (GetRec* g = LastGet()) g->Skip = skip;
}

void PushGetLevel() {
  // On either refusal GetLevel does not move, so the outer level and its GETs stay current.
  if (GetLevel >= kMaxGetLevel) {
    SayGetError(base::kErrInvalidParameter,
                "Attempting to nest GETS beyond " + std::to_string(GetLevel) + " levels [ReadGets]");
    return;
  }
  if (platform::MaxAvail() < kLevelTableSize) {
    SayGetError(base::kErrNoMemory,
                "Preparing for level " + std::to_string(GetLevel + 1) + " of nested GETS [ReadGets]");
    return;
  }
  ++GetLevel;
  GetLevels[GetLevel].HasTable = true;
  GetLevels[GetLevel].Gets.clear();
  GetLevels[GetLevel].Gets.reserve(kMaxGets);
}

void PopGetLevel() {
  if (GetLevel < 1 || GetLevel > kMaxGetLevel) return;
  GetLevelEntry& level = GetLevels[GetLevel];
  // Level 1 is never closed here; ClearGets is the way to empty it.
  if (!level.HasTable || GetLevel == 1) return;
  level.HasTable = false;
  // Unlike ClearGets, this drops the records without redrawing them and leaves CurrentGet alone.
  level.Gets.clear();
  level.OuterEditText = nullptr;
  --GetLevel;
}

}  // namespace screen
