/*
 * Runs data entry in a field table: bound variables become edit text, keys change that text, and
 * valid text goes back to the variables. Read_Table enters a start field and calls
 * Process_Field_Key until Ended is set; a key either edits Text or reaches Goto_Field, which
 * validates, stores, runs the exit procedure and enters the next field. Text holds the placeholder
 * characters without the picture's literals, which Merge_Picture adds for display. CursorPos
 * (place in Text) and CursorCol (screen column) describe one cursor and must move together.
 */
#include "browser/field_read.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "base/direct_video.h"
#include "base/key_codes.h"
#include "base/mouse_keys.h"
#include "base/number_text.h"
#include "base/real48.h"
#include "base/str_utils.h"
#include "base/virtual_screens.h"
#include "browser/date_strings.h"
#include "platform/video.h"

namespace browser {

namespace key = base::key;

bool FirstKeyInField = true;

namespace {

// Home and End are not in this set, so a field with an allowed set beeps on them unless that set
// holds their codes.
CharSet MakePassKeys() {
  CharSet s;
  for (std::uint8_t k : {key::kBackspace, key::kTab, key::kEnter, key::kEsc, key::kShiftTab, key::kAltE, key::kAltD,
                         key::kUp, key::kLeft, key::kRight, key::kDown, key::kIns, key::kDel, key::kCtrlLeft,
                         key::kCtrlRight})
    s.set(k);
  return s;
}

// One flag serves every table. Read_Table clears it at the start and returns with it set, so a
// Read_Table run from inside a field procedure also ends the outer read.
bool Ended = false;
// Screen cells under the shown message. There is one save area, so RemoveMessage has to run before
// another field's message is shown.
std::vector<platform::Cell> MsgSaved;
bool MsgShown = false;
int MsgSavedX = 0, MsgSavedY = 0, MsgSavedLen = 0;

constexpr const char* kInvalidNumber = "Invalid number - press any key ... and make correction!";

// Needs a current table and does not test for one; ReadyTable is the variant that tests.
TableRec& Table() { return *Current_Table(); }

// Field_Of without field 0, which no table shows.
FieldRec* FieldOrNull(std::uint8_t id) { return id == 0 ? nullptr : Field_Of(id); }

// Screen column of the cursor of placeholder number n (from 1); the picture's
// last position when it has fewer.
int PlaceholderCol(const FieldRec& f, int n) {
  // With X 10 and picture "##/##", n 3 gives column 13, past the slash; n 5 finds no placeholder
  // and gives 14, the last column.
  int seen = 0;
  for (std::size_t i = 0; i < f.Picture.size(); ++i)
    if (Is_Placeholder(f.Picture[i]) && ++seen == n) return f.X + static_cast<int>(i);
  return f.X - 1 + static_cast<int>(f.Picture.size());
}

int LastPlaceholderPos(const FieldRec& f) {
  for (std::size_t i = f.Picture.size(); i-- > 0;)
    if (Is_Placeholder(f.Picture[i])) return static_cast<int>(i) + 1;
  return static_cast<int>(f.Picture.size());
}

// Steps over literals to the next placeholder. When none is left the column stays where it is.
void ColRight(FieldRec& f) {
  for (std::size_t i = static_cast<std::size_t>(f.CursorCol - f.X + 1); i < f.Picture.size(); ++i)
    if (Is_Placeholder(f.Picture[i])) {
      f.CursorCol = static_cast<std::uint8_t>(f.X + i);
      return;
    }
}

void ColLeft(FieldRec& f) {
  for (int i = f.CursorCol - f.X - 1; i >= 0; --i)
    if (Is_Placeholder(f.Picture[static_cast<std::size_t>(i)])) {
      f.CursorCol = static_cast<std::uint8_t>(f.X + i);
      return;
    }
}

// Copies bytes instead of casting the pointer, so the bound variable needs no particular
// alignment.
template <class T>
T ReadVar(const void* p) {
  T v{};
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class T>
void WriteVar(void* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// The merged text of a real field without the fill at both ends.
std::string RealText(const FieldRec& f) {
  // A real with fixed decimals keeps its point in the picture, not in Text: "1250" in "#####.##"
  // merges to "   12.50" and trims to "12.50", which can then be parsed.
  return base::TrimChars('B', Table().FillChar, Merge_Picture(f.Text, f.Picture, f.RightJust, Table().FillChar));
}

bool ParseSigned32(std::string_view s, std::int64_t& v) {
  if (s.empty()) return false;
  std::size_t i = 0;
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    i = 1;
  }
  if (i == s.size()) return false;
  std::int64_t n = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    n = n * 10 + (s[i] - '0');
    // Stops long digit strings before n can overflow. The bound is one above the positive maximum
    // so that "-2147483648" still gets through to the signed test below.
    if (n > 2147483648LL) return false;
  }
  n = neg ? -n : n;
  if (n > 2147483647LL || n < -2147483648LL) return false;
  v = n;
  return true;
}

bool ParseRealText(std::string_view s, double& v) {
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  s.remove_prefix(b);
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  // from_chars takes neither leading blanks nor a plus sign, hence the stripping above. The end
  // pointer must reach the end of the text, so "12x" is refused.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}

std::string RangeMessage(const std::string& lo, const std::string& hi) {
  std::string m = "Error value must be in the range " + lo + " to " + hi + " - press any key & correct";
  return m.substr(0, 80);
}

std::string LimitText(const FieldRec& f, double x) {
  if (f.FieldKind == kFieldReal) return base::RealStr(x, f.Decimals);
  // Date limits are kept as serials in a double and are shown to the user as dates in the field's
  // own format.
  if (f.FieldKind == kFieldDate) return Serial_To_Date_Str(static_cast<std::uint16_t>(x), f.DateFormat);
  return base::IntStr(static_cast<std::int32_t>(x));
}

void ShowMessageOf(FieldRec& f) {
  if (f.MsgX > 80 || f.Msg.empty()) return;
  // Column 0 asks for centring: a 20 character message lands in column 30. The result is stored in
  // the field, so it is worked out once. A message of 79 or 80 characters gives 0 and is moved to
  // column 1.
  if (f.MsgX == 0) f.MsgX = static_cast<std::uint8_t>((80 - f.Msg.size()) / 2);
  if (f.MsgX == 0) f.MsgX = 1;
  MsgSavedX = f.MsgX, MsgSavedY = f.MsgY, MsgSavedLen = static_cast<int>(f.Msg.size());
  // The cells must be saved before the message is written, or RemoveMessage would put the message
  // itself back.
  base::SaveRect(MsgSavedX, MsgSavedY, MsgSavedX + MsgSavedLen - 1, MsgSavedY, MsgSaved);
  base::FastWriteStr(f.MsgX, f.MsgY, Table().MsgFg, Table().MsgBg, f.Msg);
  MsgShown = true;
}

void RemoveMessage() {
  if (!MsgShown) return;
  base::RestoreRect(MsgSavedX, MsgSavedY, MsgSavedX + MsgSavedLen - 1, MsgSavedY, MsgSaved);
  MsgShown = false;
}

// The field's text merged into its picture, in the colours given.
void ShowFieldIn(std::uint8_t id, std::uint8_t fg, std::uint8_t bg) {
  FieldRec* f = FieldOrNull(id);
  if (!f) return;
  base::FastWriteStr(f->X, f->Y, fg, bg, Merge_Picture(f->Text, f->Picture, f->RightJust, Table().FillChar));
}

// The current table, which must exist and have its fields.
TableRec& ReadyTable() {
  TableRec* t = Current_Table();
  if (!t) Field_Error(14);
  if (!t->Created) Field_Error(3);
  return *t;
}

void CursorToField(const FieldRec& f) { base::PageGotoXY(f.CursorCol, f.Y); }

// Entering a field: the enter procedure, again for every field it moves to.
void Enter(std::uint8_t id) {
  TableRec& t = Table();
  t.Current = id;
  // The enter procedure may send the cursor on by changing fid, and the field it names gets its
  // own enter call. The loop ends when fid is left alone or out of range; the guard stops two
  // fields that send to each other for ever.
  for (int guard = 0; guard < 256; ++guard) {
    std::uint8_t fid = t.Current, result = 0;
    t.EnterProc(fid, result);
    Do_Proc_Result(result);
    if (Ended) return;
    if (fid == t.Current || fid < 1 || fid > t.FieldCount) return;
    t.Current = fid;
  }
}

void ShowCurrentWithMessage() {
  TableRec& t = Table();
  if (t.Current < 1 || t.Current > t.FieldCount) return;
  FieldRec& f = *t.FieldPtrs[t.Current];
  Show_Current_Field(t.Current);
  ShowMessageOf(f);
  CursorToField(f);
}

void CursorRight(FieldRec& f) {
  // A left-justified cursor may stand one place after the text, ready to append; a right-justified
  // one stops on the last character. With "AB" and MaxLen 5 the limits are 3 and 2.
  bool may = f.RightJust ? f.CursorPos < f.Text.size() : f.CursorPos <= f.Text.size();
  if (may && f.CursorPos < f.MaxLen) {
    ++f.CursorPos;
    ColRight(f);
  }
}

bool CursorLeft(FieldRec& f) {
  // Position 0 exists for right-justified fields with room left: it is the place before the first
  // character, where a new leading character can go in.
  if (f.CursorPos > 1 || (f.RightJust && f.CursorPos > 0 && f.Text.size() < f.MaxLen)) {
    --f.CursorPos;
    ColLeft(f);
    return true;
  }
  return false;
}

// In a right-justified field the characters before the gap slide right, so CursorPos drops by one
// while the column stays. "1234" at position 3 becomes "124" at position 2, still second from the
// right.
void DeleteAt(FieldRec& f) {
  if (f.CursorPos == 0) return;
  if (f.CursorPos <= f.Text.size()) f.Text.erase(f.CursorPos - 1u, 1);
  if (f.RightJust) --f.CursorPos;
}

// Right-justified, the cursor keeps both its character and its column: "1234" at position 4
// becomes "124" at position 3. Left-justified, it steps back first and deletes what it then stands
// on.
void DeleteBefore(FieldRec& f) {
  if (f.CursorPos <= 1) return;
  if (f.RightJust) {
    if (f.CursorPos - 1u <= f.Text.size()) f.Text.erase(f.CursorPos - 2u, 1);
    --f.CursorPos;
  } else {
    CursorLeft(f);
    if (f.CursorPos >= 1 && f.CursorPos <= f.Text.size()) f.Text.erase(f.CursorPos - 1u, 1);
  }
}

// Right-justified text takes the character after the cursor and pushes the earlier ones left, so
// CursorCol is not touched: "12" at position 2 plus '3' gives "123" at position 3. Left-justified
// text takes it at the cursor, which then moves right.
void InsertChar(FieldRec& f, char c) {
  if (f.Text.size() < f.MaxLen) {
    if (f.RightJust) {
      ++f.CursorPos;
      std::size_t at = std::min<std::size_t>(f.CursorPos - 1u, f.Text.size());
      f.Text.insert(at, 1, c);
    } else {
      std::size_t at = std::min<std::size_t>(f.CursorPos == 0 ? 0 : f.CursorPos - 1u, f.Text.size());
      f.Text.insert(at, 1, c);
      CursorRight(f);
    }
  } else if (f.MaxLen == 1) {
    // A full one-character field is replaced even in insert mode, so the user need not delete
    // first.
    f.Text = std::string(1, c);
  } else {
    Field_Beep();
  }
}

void OverwriteChar(FieldRec& f, char c) {
  // Before the first character there is nothing to overwrite, so the character is added in front
  // if there is room. The column already fits position 1 of the longer text.
  if (f.RightJust && f.CursorPos == 0) {
    if (f.Text.size() < f.MaxLen) f.Text.insert(0, 1, c);
    f.CursorPos = 1;
    return;
  }
  std::size_t at = f.CursorPos == 0 ? 0 : f.CursorPos - 1u;
  if (at < f.Text.size()) f.Text[at] = c;
  else if (f.Text.size() < f.MaxLen) f.Text.push_back(c);
  CursorRight(f);
}

void TypeChar(FieldRec& f, std::uint8_t key) {
  TableRec& t = Table();
  // The placeholder under the cursor column, not the one at CursorPos, decides which characters
  // are accepted.
  std::size_t at = static_cast<std::size_t>(f.CursorCol - f.X);
  char ph = at < f.Picture.size() ? f.Picture[at] : '*';
  std::uint8_t c = key;
  if (ph == '!') c = static_cast<std::uint8_t>(base::UpperAsciiChar(static_cast<char>(c)));
  // A set equal to OnlyNul means no restriction. Upper-casing comes first, so the sets of a '!'
  // position are tested against the capital letter.
  if (f.Allowed != OnlyNul() && !InSet(f.Allowed, c)) return;
  if (f.Forbidden != OnlyNul() && InSet(f.Forbidden, c)) return;
  if (!Is_Placeholder(ph) || !Placeholder_Accepts(ph, c)) {
    Field_Beep();
    return;
  }
  // Clearing waits until the character has passed the tests above, so a refused first key leaves
  // the old contents. Clear_Field empties the bound variable as well.
  if (FirstKeyInField && f.ClearFirstKey) Clear_Field(t.Current);
  FirstKeyInField = false;
  if (t.InsertOn) InsertChar(f, static_cast<char>(c));
  else OverwriteChar(f, static_cast<char>(c));
}

}  // namespace

const CharSet PassKeys = MakePassKeys();

bool Is_Placeholder(char c) { return c == '!' || c == '#' || c == '*' || c == '@'; }

// This filters single keys and not whole values: "1-2" can be typed into '#' positions and is
// refused later by Validation_Message.
bool Placeholder_Accepts(char placeholder, std::uint8_t c) {
  switch (placeholder) {
    case '#': return c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'E' || c == 'e';
    case '@':
      return c == ' ' || c == ',' || c == '.' || c == ':' || c == ';' || (c >= 'A' && c <= 'Z') ||
             (c >= 'a' && c <= 'z');
    case '*': case '!': return c >= 32 && c <= 126;
    default: return false;
  }
}

// Literals are copied as they are. "0115" in "##/##/##" gives "01/15/  " from the left. Text
// longer than the placeholders loses its tail when filled from the left and its head when filled
// from the right.
std::string Merge_Picture(std::string_view text, std::string_view picture, bool rightJust, char fill) {
  std::string out(picture);
  if (!rightJust) {
    std::size_t k = 0;
    for (char& c : out)
      if (Is_Placeholder(c)) c = k < text.size() ? text[k++] : fill;
  } else {
    std::size_t k = text.size();
    for (std::size_t i = out.size(); i-- > 0;)
      if (Is_Placeholder(out[i])) out[i] = k > 0 ? text[--k] : fill;
  }
  return out;
}

std::string Field_To_Text_Of(const FieldRec& f) {
  if (!f.Variable) return "";
  switch (f.FieldKind) {
    case kFieldString: {
      const auto* p = static_cast<const std::uint8_t*>(f.Variable);
      // The first byte is the length and the characters follow it. The capacity and 80 also limit
      // the count, so a large length byte does not read past the capacity given.
      std::size_t n = std::min<std::size_t>({p[0], f.VarCapacity, 80});
      return std::string(reinterpret_cast<const char*>(p + 1), n);
    }
    case kFieldByte: case kFieldWord: case kFieldInteger: case kFieldLongInt: {
      std::int64_t v = f.FieldKind == kFieldByte    ? ReadVar<std::uint8_t>(f.Variable)
                       : f.FieldKind == kFieldWord  ? ReadVar<std::uint16_t>(f.Variable)
                       : f.FieldKind == kFieldInteger ? ReadVar<std::int16_t>(f.Variable)
                                                      : ReadVar<std::int32_t>(f.Variable);
      if (f.BlankZero && v == 0) return "";
      return std::to_string(v);
    }
    case kFieldReal: {
      double v = ReadVar<base::Real48>(f.Variable).ToDouble();
      if (f.BlankZero && v == 0) return "";
      std::string s = base::RealStr(v, f.Decimals);
      // The point is a literal of the picture, so 12.5 with two decimals is edited as "1250". With
      // Decimals 255 there is no fixed place for it and it stays in the text.
      if (f.Decimals != 255) s.erase(std::remove(s.begin(), s.end(), '.'), s.end());
      return s;
    }
    case kFieldDate: {
      std::uint16_t serial = ReadVar<std::uint16_t>(f.Variable);
      if (f.BlankZero && serial == 0) return "";
      return Digits_Only(Serial_To_Date_Str(serial, f.DateFormat));
    }
    default: return "";
  }
}

void Field_To_Text(std::uint8_t id) {
  FieldRec* f = FieldOrNull(id);
  if (!f) return;
  f->Text = Field_To_Text_Of(*f);
  Place_Cursor(id);
}

// Converts without validating, so callers run Validate_Field first; Clear_Field is the exception
// and passes an empty text.
void Text_To_Field(std::uint8_t id) {
  FieldRec* f = FieldOrNull(id);
  if (!f || !f->Variable) return;
  switch (f->FieldKind) {
    case kFieldString: {
      auto* p = static_cast<std::uint8_t*>(f->Variable);
      // Text beyond the variable's capacity is cut off, and the length byte records what was
      // really copied.
      std::size_t n = std::min(f->Text.size(), f->VarCapacity);
      std::memcpy(p + 1, f->Text.data(), n);
      p[0] = static_cast<std::uint8_t>(n);
      break;
    }
    case kFieldByte: WriteVar<std::uint8_t>(f->Variable, static_cast<std::uint8_t>(base::ValInt(f->Text))); break;
    case kFieldWord: WriteVar<std::uint16_t>(f->Variable, static_cast<std::uint16_t>(base::ValInt(f->Text))); break;
    case kFieldInteger: WriteVar<std::int16_t>(f->Variable, base::ValInt(f->Text)); break;
    case kFieldLongInt: WriteVar<std::int32_t>(f->Variable, base::ValLong(f->Text)); break;
    case kFieldReal: WriteVar<base::Real48>(f->Variable, base::Real48(base::ValReal(RealText(*f)))); break;
    case kFieldDate:
      WriteVar<std::uint16_t>(f->Variable, f->Text.empty() ? std::uint16_t{0} : Date_Str_To_Serial(f->Text, f->DateFormat));
      break;
    default: break;
  }
}

// Right-justified fields start on the last placeholder with CursorPos equal to the text length, 0
// when empty. Left-justified fields start after the text: "AB" in "*****" at X 10 gives position
// 3, column 12. A full field stays at position MaxLen.
void Place_Cursor(std::uint8_t id) {
  FieldRec* f = FieldOrNull(id);
  if (!f) return;
  int len = static_cast<int>(f->Text.size());
  if (f->RightJust) {
    f->CursorCol = static_cast<std::uint8_t>(f->X - 1 + LastPlaceholderPos(*f));
    f->CursorPos = static_cast<std::uint8_t>(len);
  } else {
    f->CursorPos = static_cast<std::uint8_t>(len == 0 ? 1 : std::min(len + 1, static_cast<int>(f->MaxLen)));
    f->CursorCol = static_cast<std::uint8_t>(PlaceholderCol(*f, len + 1));
  }
}

void Show_Field(std::uint8_t id) { ShowFieldIn(id, Table().FieldFg, Table().FieldBg); }

void Show_Current_Field(std::uint8_t id) { ShowFieldIn(id, Table().CurFg, Table().CurBg); }

void Show_All_Fields() {
  TableRec& t = ReadyTable();
  for (std::uint8_t i = 1; i <= t.FieldCount; ++i) {
    // Text is read again from the variable, so an edit that Text_To_Field has not stored yet is
    // lost here.
    Field_To_Text(i);
    Show_Field(i);
  }
  t.Shown = true;
}

std::string Validation_Message(const FieldRec& f, bool& valid) {
  valid = true;
  // This test precedes the kinds because an empty text would fail the number and date parsers.
  if (f.Text.empty() && f.MayBeEmpty) return "";
  switch (f.FieldKind) {
    case kFieldString:
      // An empty string field is refused without a message, so Validate_Field just beeps.
      valid = !f.Text.empty();
      return "";
    case kFieldByte: case kFieldWord: case kFieldInteger: case kFieldLongInt: {
      std::int64_t v = 0;
      if (!ParseSigned32(f.Text, v)) {
        valid = false;
        return kInvalidNumber;
      }
      static const struct { std::size_t digits; const char* max; } kTypeMax[] = {
          {2, "255"}, {4, "65535"}, {5, "32767"}, {11, "2147483647"}};
      const auto& tm = kTypeMax[f.FieldKind - kFieldByte];
      bool tooLong = f.Text.size() > tm.digits && f.Text > std::string(tm.max);
      if (static_cast<double>(v) < f.Smallest || static_cast<double>(v) > f.Largest || tooLong) {
        valid = false;
        return RangeMessage(LimitText(f, f.Smallest), LimitText(f, f.Largest));
      }
      return "";
    }
    case kFieldReal: {
      double v = 0;
      if (!ParseRealText(RealText(f), v)) {
        valid = false;
        return kInvalidNumber;
      }
      if (v < f.Smallest || v > f.Largest) {
        valid = false;
        return RangeMessage(LimitText(f, f.Smallest), LimitText(f, f.Largest));
      }
      return "";
    }
    case kFieldDate: {
      if (!Valid_Date_Str(f.Text, f.DateFormat)) {
        valid = false;
        return "Error format is " + Date_Format_Name(f.DateFormat) + "  - press any key ... and make correction!";
      }
      // The serial means something only for a date that exists, so the limits are compared after
      // Valid_Date_Str.
      double serial = Date_Str_To_Serial(f.Text, f.DateFormat);
      if (serial < f.Smallest || serial > f.Largest) {
        valid = false;
        return RangeMessage(LimitText(f, f.Smallest), LimitText(f, f.Largest));
      }
      return "";
    }
    default: return "";
  }
}

void Validate_Field(std::uint8_t id, std::uint8_t& status) {
  status = 0;
  FieldRec* f = FieldOrNull(id);
  if (!f) return;
  bool valid = true;
  std::string msg = Validation_Message(*f, valid);
  if (valid) return;
  Field_Beep();
  if (msg.empty()) {
    status = 1;
    return;
  }
  std::uint8_t key = 0;
  base::PromptAt(1, Table().MsgRow, Table().MsgFg, Table().MsgBg, base::CenterStr(msg, 80, ' '), key);
  // Esc gives up the edit and reloads the variable. Status 2 is still not zero, so the move or
  // accept that asked for validation does not go ahead.
  if (key == key::kEsc) {
    Field_To_Text(id);
    status = 2;
  } else {
    status = 1;
  }
}

// Results other than the three cases do nothing. The redraws reload Text from the variables, which
// is how a value set by a field procedure reaches the screen.
void Do_Proc_Result(std::uint8_t result) {
  TableRec& t = Table();
  switch (result) {
    case kProcRedrawField:
      Field_To_Text(t.Current);
      Show_Field(t.Current);
      break;
    case kProcRedrawAll: Show_All_Fields(); break;
    case kProcEndRead:
      Show_All_Fields();
      Ended = true;
      break;
    default: break;
  }
}

void Clear_Field(std::uint8_t id) {
  FieldRec* f = FieldOrNull(id);
  if (!f) return;
  f->Text.clear();
  Text_To_Field(id);
  Place_Cursor(id);
}

void Erase_All_Fields() {
  TableRec& t = Table();
  Field_Beep();
  std::uint8_t key = 0;
  base::PromptAt(1, t.MsgRow, t.MsgFg, t.MsgBg, base::CenterStr("Erase all entries!  Are you sure? (Y/N)", 80, ' '), key);
  if (key != 'Y' && key != 'y') return;
  for (std::uint8_t i = 1; i <= t.FieldCount; ++i) Clear_Field(i);
  Show_All_Fields();
  RemoveMessage();
  // Field 1 becomes current directly, without the exit and enter procedures that Goto_Field would
  // run.
  t.Current = 1;
  ShowCurrentWithMessage();
}

void Goto_Field(std::uint8_t target) {
  TableRec& t = Table();
  std::uint8_t status = 0;
  Validate_Field(t.Current, status);
  if (status != 0) return;
  // Stored before the exit procedure runs, so that procedure finds the new value in the variable.
  Text_To_Field(t.Current);
  Show_Field(t.Current);
  RemoveMessage();
  std::uint8_t fid = t.Current, result = 0;
  t.ExitProc(fid, result);
  // The exit procedure can stop or redirect the move. Going from field 3 to 4, fid left at 3 goes
  // to 4, fid set to 7 goes to 7, and fid set to 0 enters 3 again.
  if (fid == 0) target = t.Current;
  else if (fid != t.Current) target = fid;
  Do_Proc_Result(result);
  if (Ended) return;
  // A link of 0 therefore ends the read, after the field was validated and stored.
  if (target == 0 || target > t.FieldCount) {
    Ended = true;
    return;
  }
  Enter(target);
  if (Ended) return;
  ShowCurrentWithMessage();
}

void Process_Field_Key() {
  TableRec& t = Table();
  std::uint8_t noted = t.Current;
  std::uint8_t key = base::ReadKeyMouse();
  std::uint8_t fid = t.Current, result = 0;
  // The key is passed by reference: the procedure can replace it, or set it to 0 to have it
  // ignored. Changing fid requests a move to that field.
  t.KeyProcedure(key, fid, result);
  Do_Proc_Result(result);
  if (fid != t.Current && !Ended) Goto_Field(fid);
  // Fetched after a possible move, so a key the procedure left in place acts on the field that is
  // current now.
  FieldRec* f = FieldOrNull(t.Current);
  if (!f) return;
  bool refusedAccept = false;
  if (key == t.AcceptKey) {
    std::uint8_t status = 0;
    Validate_Field(t.Current, status);
    if (status == 0) {
      Text_To_Field(t.Current);
      Ended = true;
    } else {
      // Remembers the refusal so that the accept key is not also typed or looked up in the switch
      // below.
      refusedAccept = true;
    }
  } else if (f->Allowed != OnlyNul() && !InSet(f->Allowed, key) && !InSet(PassKeys, key)) {
    if (key != 0) Field_Beep();
    return;
  }
  if (key != 0 && !Ended) {
    if (refusedAccept) {
      Field_Beep();
    } else if (key >= 32 && key <= 126) {
      TypeChar(*f, key);
    } else {
      switch (key) {
        case key::kTab: case key::kEnter: case key::kCtrlRight: case base::kMouseRight: case base::kMouseLeftButton:
          Goto_Field(f->RightLink);
          break;
        case key::kShiftTab: case key::kCtrlLeft: case base::kMouseLeft: Goto_Field(f->LeftLink); break;
        case key::kUp: case base::kMouseUp: Goto_Field(f->UpLink); break;
        case key::kDown: case base::kMouseDown: Goto_Field(f->DownLink); break;
        case key::kEsc: case base::kMouseRightButton:
          if (t.EscExit) Ended = true;
          else Field_Beep();
          break;
        case key::kLeft: CursorLeft(*f); break;
        case key::kRight: CursorRight(*f); break;
        case key::kHome: while (CursorLeft(*f)) {} break;
        case key::kEnd: Place_Cursor(t.Current); break;
        case key::kBackspace: DeleteBefore(*f); break;
        case key::kDel: DeleteAt(*f); break;
        case key::kIns:
          t.InsertOn = !t.InsertOn;
          t.InsertProcedure(t.InsertOn);
          break;
        case key::kAltD: Clear_Field(t.Current); break;
        case key::kAltE: Erase_All_Fields(); break;
        default: Field_Beep(); break;
      }
    }
  }
  // The key may have changed the current field, so it is looked up again before the redraw.
  FieldRec* cur = FieldOrNull(t.Current);
  if (!cur) return;
  Show_Current_Field(t.Current);
  CursorToField(*cur);
  // With MaxLen 3 in insert mode the third character fills the text and leaves CursorPos at 3,
  // which triggers the move. TypeChar clears FirstKeyInField on an accepted character, so a
  // refused first key does not leave a field that was already full.
  if (!Ended && !FirstKeyInField && cur == f && f->AutoAdvance && f->CursorPos == f->MaxLen &&
      f->Text.size() == f->MaxLen && t.InsertOn && key >= 32 && key <= 126)
    Goto_Field(f->RightLink);
  // True again just when this key ended in another field than it began in.
  FirstKeyInField = t.Current != noted;
}

void Read_Table(std::uint8_t startField) {
  TableRec& t = ReadyTable();
  if (!t.Shown) Show_All_Fields();
  if (startField < 1 || startField > t.FieldCount) startField = 1;
  // Must be cleared before Enter, because the start field's enter procedure can already end the
  // read.
  Ended = false;
  Enter(startField);
  if (Ended) return;
  ShowCurrentWithMessage();
  FirstKeyInField = true;
  // Brings the cursor shape into line with the table's insert state before the first key.
  t.InsertProcedure(t.InsertOn);
  while (!Ended) Process_Field_Key();
  RemoveMessage();
}

bool Table_Ended() { return Ended; }

}  // namespace browser
