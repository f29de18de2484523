/*
 * Runs a READ over the GETs of the current level: ReadGets shows them all, then lets EditGet edit
 * one after another until it answers 0. EditGet copies the variable into the text of an Edit,
 * feeds keys to OneKey until one leaves the field, passes the text through Checks and writes it
 * back with Store. Nothing but a memo reaches its variable before Store. WHEN, VALID and key
 * procedures run through CallGetHook one GET level deeper, so they may hold a READ of their own;
 * they see the text through HookEditText and answer through the Hook flags and SGNextField.
 */
#include "screen/read_gets.h"

#include <algorithm>

#include "base/cursor.h"
#include "base/date_math.h"
#include "base/error_codes.h"
#include "base/hooks.h"
#include "base/key_codes.h"
#include "base/key_input.h"
#include "base/national.h"
#include "base/number_text.h"
#include "base/shared_settings.h"
#include "base/str_utils.h"
#include "base/video_writes.h"
#include "platform/clock.h"
#include "platform/textwin.h"
#include "platform/video.h"
#include "screen/form_settings.h"
#include "screen/get_defs.h"
#include "screen/picture.h"

namespace screen {

// How the READ ended: 0 after the last GET or ^W, -1 for PgDn, an exit key or HookExitRead, -2 for
// PgUp or moving back out of the first GET, 1 for ^Q, 2 for Esc, 3 for the time-out.
std::int8_t ReadResult = 0;
// Holds the command code of an extended key, not its scan code, except for an exit key. EditGet
// reads it to learn in which direction a GET refused by its WhenProc was reached.
std::uint8_t LastKey = 0;
// Cleared when a GET is entered and set by typing, deleting or stepping a choice. Store relies on
// it to tell an untouched row of asterisks from input.
bool Updated = false;
// One slot for each scan code from F1 to Alt-F10: 113 - 59 + 1 = 55. An empty slot makes the key
// do nothing.
std::array<void (*)(), 55> KeyProcs{};
// Points into the Edit that lives on EditGet's stack, so it is valid only while that GET is being
// edited. ReadGets sets it back to the outer GET's text, or to null, when it ends.
std::string* HookEditText = nullptr;
std::uint8_t HookGetIndex = 0;
bool HookValid = true;
bool HookRepaint = false;
// The GET to go to next, 0 for no wish. It is used once: ReadGets takes it as the starting GET,
// and EditGet lets it override the normal step and then clears it.
std::uint8_t SGNextField = 0;
bool HookExitRead = false;
bool HookSkipField = false;

void SetKeyProc(std::uint8_t scan, void (*proc)()) {
  if (scan >= base::scan::kF1 && scan <= base::scan::kAltF10) KeyProcs[scan - base::scan::kF1] = proc;
}

// The result is cut, not rounded: 1092 ticks / 18.20648 = 59.98 gives 59.
std::uint32_t SecondsNow() { return static_cast<std::uint32_t>(platform::BiosTicks() / 18.20648193); }

namespace {

// Command codes.
constexpr std::uint8_t kWordLeft = 0x01, kCtrlRight = 0x02, kLastGet = 0x03, kRight = 0x04, kUp = 0x05,
                       kWordRight = 0x06, kDel = 0x07, kBackspace = 0x08, kTab = 0x09, kLineFeed = 0x0A,
                       kHome = 0x0B, kCtrlHome = 0x0C, kEnter = 0x0D, kPgDn = 0x0E, kEnd = 0x0F, kPgUp = 0x10,
                       kQuit = 0x11, kFirstGet = 0x12, kLeft = 0x13, kDelWord = 0x14, kUndo = 0x15,
                       kIns = 0x16, kCtrlEnd = 0x17, kDown = 0x18, kClearEnd = 0x19, kCtrlLeft = 0x1A,
                       kEsc = 0x1B;

// Turns extended keys into the same codes as the control keys, so that one switch in OneKey serves
// both. Function keys keep their scan code, which is also a printable character (F1 and ';' are
// both 59); Edit::extended tells them apart. Unlisted keys become 0 and are ignored.
std::uint8_t MapScan(std::uint8_t scan) {
  switch (scan) {
    case base::scan::kUp:
    case base::scan::kShiftTab: return kUp;
    case base::scan::kRight: return kRight;
    case base::scan::kDown: return kDown;
    case base::scan::kLeft: return kLeft;
    case base::scan::kIns: return kIns;
    case base::scan::kDel: return kDel;
    case base::scan::kHome: return kHome;
    case base::scan::kEnd: return kEnd;
    case base::scan::kPgUp: return kPgUp;
    case base::scan::kPgDn: return kPgDn;
    case base::scan::kCtrlEnd: return kCtrlEnd;
    case base::scan::kCtrlLeft: return kCtrlLeft;
    case base::scan::kCtrlRight: return kCtrlRight;
    case base::scan::kCtrlHome: return kCtrlHome;
    default: return scan >= base::scan::kF1 && scan <= base::scan::kAltF10 ? scan : 0;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool AllDigits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit); }
bool IsWordChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  // The high ranges are the accented letters of code page 437 and its two ordinal signs.
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (u >= 0x80 && u <= 0x9A) ||
         (u >= 0xA0 && u <= 0xA7);
}

bool IsNumeric(std::uint8_t t) {
  return t == GetByte || t == GetReal || t == GetWord || t == GetInt16 || t == GetInt8 || t == GetInt32;
}

// How the GET was left or READ ends.
enum class Way { Stay, Leave, LeaveUnchecked, EndNow };

// The state of one GET while it is edited. A pos outside the field is the signal to leave: EditGet
// goes back for -1 and on for width, so code that indexes text must test pos first.
struct Edit {
  GetRec* g = nullptr;
  std::string text;
  int pos = 0;          // 0-based; -1 before Start, width past End
  int width = 0;        // End - Start + 1
  // Lets the first typed character replace the old text under function K or ClearFirst; a cursor
  // key pressed first keeps the text.
  bool firstKey = true;
  // Set by typed characters only, not by deletions; Enter cuts a number at the cursor only when
  // this is set.
  bool changed = false;
  bool extended = false;
  // With ConfirmOn the cursor was held on the last cell after typing there. Enter must then not
  // cut at the cursor, or the last digit would be lost.
  bool stuck = false;
  std::uint8_t prevKey = 0;
  int lastChoice = 0;
  int next = 0;         // the next-GET number before the move
  bool preset = false;  // a command chose the next GET
  bool pendingEnd = false;  // ^W, ^N or ^P: READ ends once the GET is left
  bool endKey = false;      // this key was ^W, ^N or ^P
  bool endNow = false;      // a way out without checks
  bool decimalTyped = false;
};

// Colour 0 in InputColor means no override, so the GET's own colour applies.
std::uint8_t InputAttr(const GetRec& g) { return InputColor != 0 ? InputColor : g.GetAttr; }

void PlaceCursor(const GetRec& g, int pos) {
  const int col = base::WinCol(g.Start + pos);
  // A field may run past column 80: column 85 becomes column 5 of the next row.
  const int row = base::WinRow(g.Row) + (col - 1) / 80;
  platform::SetCursorPos((col - 1) % 80 + 1, row);
}

void ShowEditBuffer(const Edit& e) {
  base::FastWrite(e.text, base::WinRow(e.g->Row), base::WinCol(e.g->Start), InputAttr(*e.g));
  base::UpdateShadowBuffer();
}

// The bounds test keeps the leaving positions -1 and width away from the template.
bool Literal(const Edit& e, int pos) { return pos >= 0 && pos < e.width && IsLiteralPos(*e.g, pos); }

// Stops on the last cell even if that is a literal, so the cursor stays in the field;
// SkipLiteralsRightPast may run out of it and thereby leave the GET.
void SkipLiteralsRight(Edit& e) {
  while (e.pos < e.width - 1 && Literal(e, e.pos)) ++e.pos;
}
void SkipLiteralsRightPast(Edit& e) {  // may pass End
  while (e.pos < e.width && Literal(e, e.pos)) ++e.pos;
}
// Can end at -1 when only literals stand to the left; the callers decide whether that leaves the
// GET.
void SkipLiteralsLeft(Edit& e) {
  while (e.pos >= 0 && Literal(e, e.pos)) --e.pos;
}

std::string NumberText(const GetRec& g, int width) {
  std::string t;
  switch (g.VType) {
    case GetReal: {
      t = base::RealToStr(g.Var.Number(), static_cast<std::uint8_t>(width), g.Opt);
      // With Width 8 and Opt 2 this is 6, the place of the point in "12345.67". A text longer than
      // the field is left alone here, because LoadEditBuffer turns it into asterisks.
      const int at = g.Width - g.Opt;  // 1-based position of the decimal character
      if (g.Opt > 0 && t.size() == static_cast<std::size_t>(width) && at >= 1 && at <= width)
        t[static_cast<std::size_t>(at - 1)] = base::DecimalChar;
      break;
    }
    case GetInt32: t = base::IntToStr(g.Var.Integer(), g.Width); break;
    default: t = base::IntToStr(g.Var.Integer(), static_cast<std::uint8_t>(width)); break;
  }
  return t;
}

// Serves the undo key as well as the start: the variable still holds the old value, since Store
// runs only when the GET is left.
void LoadEditBuffer(Edit& e) {
  const GetRec& g = *e.g;
  std::string t;
  if (IsNumeric(g.VType)) {
    t = NumberText(g, e.width);
    if (t.size() > g.Width) t.assign(g.Width, '*');
    // Function Z shows zero as an empty field.
    if (g.Func == 'Z' && base::ParseReal(t) == 0) t.assign(g.Width, ' ');
  } else {
    t = GetDisplayText(g);
  }
  // The padding comes before PutLiterals so that the text covers the whole field when the literals
  // are set.
  t.resize(static_cast<std::size_t>(e.width), ' ');
  if (!IsNumeric(g.VType) && g.Func != 'M') PutLiterals(g, t);
  e.text = t;
  ShowEditBuffer(e);
}

// Needed after a procedure ran: it may have written over the literals or changed the length
// through HookEditText.
void RefreshEditBuffer(Edit& e) {
  e.text.resize(static_cast<std::size_t>(e.width), ' ');
  PutLiterals(*e.g, e.text);
  ShowEditBuffer(e);
}

void ShowAllGets() {
  for (int n = 1; n <= GetCount(); ++n) ShowGet(n, true);
}

// The first literal right of pos (or the width).
int NextLiteral(const Edit& e, int pos) {
  // Literals divide the field into segments, and inserting or deleting shifts characters within
  // one segment only. In "99/99/99" position 0 gives 2, the first slash.
  int l = pos + 1;
  while (l < e.width && !Literal(e, l)) ++l;
  return l;
}

void DeleteChar(Edit& e) {
  if (e.g->VType == GetShowOnly || e.pos < 0 || e.pos >= e.width) return;
  Updated = true;
  const int l = NextLiteral(e, e.pos);
  // Only the segment closes up: deleting at position 0 turns "12/34/56" into "2 /34/56".
  for (int i = e.pos; i < l - 1; ++i) e.text[static_cast<std::size_t>(i)] = e.text[static_cast<std::size_t>(i + 1)];
  e.text[static_cast<std::size_t>(l - 1)] = ' ';
  ShowEditBuffer(e);
}

// On a blank it removes blanks until text arrives under the cursor; otherwise it removes one
// character and then goes on while a word character follows. The cursor does not move: "ab cd"
// from 0 becomes " cd  ".
void DeleteWord(Edit& e) {
  if (e.pos < 0 || e.pos >= e.width) return;
  auto at = [&] { return e.text[static_cast<std::size_t>(e.pos)]; };
  if (at() == ' ') {
    while (at() == ' ') {
      const std::string before = e.text;
      DeleteChar(e);
      // Once the rest of the segment is blank a deletion changes nothing; without this test the
      // loop would not end.
      if (e.text == before) break;
    }
  } else {
    while (true) {
      const std::string before = e.text;
      DeleteChar(e);
      if (e.text == before || !IsWordChar(at())) break;
    }
  }
}

void ClearToEnd(Edit& e) {
  if (e.pos < 0 || e.pos >= e.width) return;
  Updated = true;
  for (int i = e.pos; i < e.width; ++i) e.text[static_cast<std::size_t>(i)] = ' ';
  // The loop above blanks literals too, so they are put back before the text is shown.
  PutLiterals(*e.g, e.text);
  ShowEditBuffer(e);
}

void WordRight(Edit& e) {
  if (e.pos >= e.width - 1) return;
  int p = e.pos;
  while (p < e.width && e.text[static_cast<std::size_t>(p)] != ' ') ++p;
  while (p < e.width && e.text[static_cast<std::size_t>(p)] == ' ') ++p;
  // There is no further word, so the cursor goes to the last character that is not blank: from 3
  // in "ab cd   " it ends on 4, the 'd'.
  if (p >= e.width) {
    p = e.width - 1;
    while (p > 0 && e.text[static_cast<std::size_t>(p)] == ' ') --p;
  }
  e.pos = p;
  SkipLiteralsRight(e);
}

// Goes to the start of the word before the current one, even from the middle of a word: in "ab cd"
// position 4 passes 3 and 2 and ends at 0.
void WordLeft(Edit& e) {
  if (e.pos <= 0) return;
  int p = e.pos;
  while (p > 0 && e.text[static_cast<std::size_t>(p - 1)] != ' ') --p;
  while (p > 0 && e.text[static_cast<std::size_t>(p - 1)] == ' ') --p;
  while (p > 0 && e.text[static_cast<std::size_t>(p - 1)] != ' ') --p;
  e.pos = p;
  SkipLiteralsRight(e);
}

// Stops on the first blank behind the text, 3 in "abc  ", or on the last cell of a full field.
void ToEnd(Edit& e) {
  e.pos = e.width - 1;
  while (e.pos > 0 && e.text[static_cast<std::size_t>(e.pos - 1)] == ' ') --e.pos;
  SkipLiteralsLeft(e);
  // Nothing but literals stood to the left, so the first input position is used instead of leaving
  // the GET.
  if (e.pos < 0) {
    e.pos = 0;
    SkipLiteralsRight(e);
  }
}

void ClearField(Edit& e) {
  e.text.assign(static_cast<std::size_t>(e.width), ' ');
  PutLiterals(*e.g, e.text);
  ShowEditBuffer(e);
}

// Types one character; false when it was refused.
bool TypeChar(Edit& e, char ch) {
  GetRec& g = *e.g;
  if (e.firstKey && (g.Func == 'K' || g.ClearFirst)) ClearField(e);
  if (e.pos < 0 || e.pos >= e.width || !CharAllowed(g, e.pos, ch)) {
    Beep();
    return false;
  }
  e.changed = true;
  Updated = true;
  ch = StoredChar(g, e.pos, ch);
  // In insert mode the last character of the segment is pushed out: typing 9 at the start of
  // "12/34" gives "91/34".
  if (InsertMode) {
    const int l = NextLiteral(e, e.pos);
    for (int i = l - 1; i > e.pos; --i) e.text[static_cast<std::size_t>(i)] = e.text[static_cast<std::size_t>(i - 1)];
  }
  e.text[static_cast<std::size_t>(e.pos)] = ch;
  ShowEditBuffer(e);
  if (e.pos == e.width - 1 && ConfirmOn) Beep();
  if (g.VType == GetShowOnly) return true;
  ++e.pos;
  // With ConfirmOn a full field waits for a key that leaves it. Otherwise pos has reached width,
  // which OneKey takes as leaving.
  if (ConfirmOn && e.pos >= e.width) {
    e.pos = e.width - 1;
    e.stuck = true;
    return true;
  }
  SkipLiteralsRightPast(e);
  return true;
}

// After the decimal character: the whole part right-aligned before it, zeros
// after it, the cursor on the first decimal place.
void AlignReal(Edit& e) {
  // With width 8 and Opt 2, typing "12." gives "   12.00". What stood behind the decimal character
  // is dropped.
  const GetRec& g = *e.g;
  const std::size_t dot = e.text.find(base::DecimalChar);
  const std::string whole = base::LTrim(base::RTrim(e.text.substr(0, dot)));
  const double value = base::ParseReal(whole);
  std::string t = base::RealToStr(value, static_cast<std::uint8_t>(e.width), g.Opt);
  if (t.size() > static_cast<std::size_t>(e.width)) t.assign(static_cast<std::size_t>(e.width), '*');
  t.resize(static_cast<std::size_t>(e.width), ' ');
  // A zero loses its sign in the conversion, so "-0." would forget the minus before the decimals
  // are typed. With width 8 and Opt 2 the sign goes to index 4: "    -.00".
  if (!whole.empty() && whole[0] == '-' && value == 0 && g.Opt > 0) {
    const int at = e.width - g.Opt - 2;  // just before the decimal character
    if (at >= 0) t[static_cast<std::size_t>(at)] = '-';
  }
  e.text = t;
  ShowEditBuffer(e);
  // This is the index of the decimal character itself, 8 - 1 - 2 = 5 in the example;
  // SkipLiteralsRight then steps over it where the template has it as a literal.
  e.pos = std::max(e.width - 1 - g.Opt, 0);
  SkipLiteralsRight(e);
}

// Enter on a changed number: what stands from the cursor on is dropped.
void TruncateNumber(Edit& e) {
  const GetRec& g = *e.g;
  // The digits right of the cursor are left over from the old value. In a field of 5 holding
  // "42345" with the cursor at 2, only "42" is kept and shown right-aligned.
  const std::string kept = base::LTrim(base::RTrim(e.text.substr(0, static_cast<std::size_t>(std::max(e.pos, 0)))));
  const double value = base::ParseReal(kept);
  std::string t = base::RealToStr(value, static_cast<std::uint8_t>(e.width), g.Opt);
  if (t.size() > static_cast<std::size_t>(e.width)) t.assign(static_cast<std::size_t>(e.width), '*');
  t.resize(static_cast<std::size_t>(e.width), ' ');
  e.text = t;
  ShowEditBuffer(e);
}

// 0-based offsets of the parts in the date text; month and day are two characters long.
struct DatePos { int month, day, year, yearLen; };

DatePos DateLayout() {
  const int yl = base::CenturyOn ? 4 : 2;
  switch (base::DateFormat) {
    case 0: return {0, 3, 6, yl};
    // The year comes first here, so a four-digit year moves the other parts by two: YYYY/MM/DD
    // puts the month at 5 and the day at 8.
    case 1: return base::CenturyOn ? DatePos{5, 8, 0, 4} : DatePos{3, 6, 0, 2};
    default: return {3, 0, 6, yl};
  }
}

// Returns exactly len characters, with blanks for what the text lacks, so callers can join and
// compare parts of a short text without bounds tests.
std::string Part(std::string_view s, int at, int len) {
  if (at < 0 || static_cast<std::size_t>(at) >= s.size()) return std::string(static_cast<std::size_t>(len), ' ');
  std::string p(s.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(len)));
  p.resize(static_cast<std::size_t>(len), ' ');
  return p;
}

bool DateInvalid() {
  Beep();
  return false;
}

bool TimeHasBlank(const std::string& t) { return t.find(' ') != std::string::npos; }

void ShowRangeLine(const GetRec& g) {
  // In the dBASE coordinate mode rows count from 0 while the screen routines count from 1.
  int row = MessageRow + (base::DbaseCoords ? 1 : 0);
  row = std::clamp(row, 1, 25);
  platform::Cell saved[80];
  base::ScreenToMem(row, 1, saved, 80);
  base::FastWrite(std::string(80, ' '), row, 1, SayColor);
  // For a character GET, RangeMin is the list of allowed characters and there is no upper bound to
  // show.
  const std::string msg = g.VType == GetChar ? "Range = " + g.RangeMin + "   Press any key..."
                                             : "Range = " + g.RangeMin + " to " + g.RangeMax + "   Press any key...";
  base::FastWrite(msg, row, 19, SayColor);
  platform::SetCursorPos(std::min(19 + static_cast<int>(msg.size()), 80), row);
  base::UpdateShadowBuffer();
  // An extended key arrives as 0 followed by its scan code; both are taken here. The loop below
  // also drops keys typed ahead, so that none of them reaches the GET.
  if (base::GetKey() == 0) base::GetKey();
  while (base::KeyWaiting()) base::GetKey();
  base::MemToScreen(saved, row, 1, 80);
  base::UpdateShadowBuffer();
}

double TimeNumber(std::string_view t) {
  auto pair = [&](int at) { return base::ParseReal(Part(t, at, 2)); };
  // Weighs the pairs so that times compare as numbers: "12:34:56" gives 123456.
  return pair(0) * 10000 + pair(3) * 100 + pair(6);
}

// Both bounds belong to the range. Dates are compared as year, month, day numbers, since the text
// order of a date such as 03/15/1999 says nothing about which is later.
bool InRange(const GetRec& g, const std::string& text) {
  if (g.VType == GetChar) return !text.empty() && g.RangeMin.find(text[0]) != std::string::npos;
  double v, lo, hi;
  if (g.VType == GetDate) {
    v = DateToNumber(text, g.Width);
    lo = DateToNumber(g.RangeMin, g.Width);
    hi = DateToNumber(g.RangeMax, g.Width);
  } else if (g.VType == GetTime) {
    v = TimeNumber(text);
    lo = TimeNumber(g.RangeMin);
    hi = TimeNumber(g.RangeMax);
  } else {
    v = base::ParseReal(text);
    lo = base::ParseReal(g.RangeMin);
    hi = base::ParseReal(g.RangeMax);
  }
  return v >= lo && v <= hi;
}

// Literals do not count as input, so a required field showing just its slashes is still empty.
bool HasContent(const Edit& e) {
  for (int i = 0; i < e.width; ++i)
    if (!Literal(e, i) && e.text[static_cast<std::size_t>(i)] != ' ') return true;
  return false;
}

bool CallGetHook(Edit& e, void (*proc)());

// The checks on leaving; false keeps the user in the GET (cursor at Start).
bool Checks(Edit& e) {
  GetRec& g = *e.g;
  // False when ^W, ^N or ^P is pressed with the cursor still inside the field; a date or time that
  // is not required then goes without its format test.
  const bool leftField = e.pos < 0 || e.pos >= e.width || e.preset;
  bool ok = true;
  bool beeped = false;  // the date check sounds its own bell
  if (g.Required) {
    switch (g.VType) {
      case GetChar:
      case GetLogical: ok = !e.text.empty() && e.text[0] != ' '; break;
      case GetDate:
        ok = ValidEditDate(e.text);
        // ValidEditDate sounds the bell when it refuses a date but accepts the blank one silently.
        // A required date that is blank fails on the next line, and its bell is left to the code
        // below.
        beeped = !ok;
        ok = ok && e.text.find(' ') == std::string::npos;
        break;
      // The blanks must be looked for first, because ValidEditTime fills them with zeros.
      case GetTime: ok = !TimeHasBlank(e.text) && ValidEditTime(e.text, g.Opt == 1); break;
      default: ok = HasContent(e); break;
    }
  } else if (leftField && g.VType == GetDate) {
    ok = ValidEditDate(e.text);
    beeped = true;
  } else if (leftField && g.VType == GetTime) {
    ok = ValidEditTime(e.text, g.Opt == 1);
  }
  if (!ok) {
    if (!beeped) Beep();
    ShowEditBuffer(e);
    e.pos = 0;
    return false;
  }
  if (g.HasRange && !InRange(g, e.text)) {
    Beep();
    e.pos = 0;
    if (RangeMessages) ShowRangeLine(g);
    return false;
  }
  ShowEditBuffer(e);  // a completed year shows
  if (g.ValidProc != nullptr && ReadResult != 2) {
    // Preset to true, so a procedure only has to speak up to refuse, and one that could not run
    // for want of a level lets the text pass.
    HookValid = true;
    CallGetHook(e, g.ValidProc);
    // The procedure may have changed the text, which is what Store will write.
    RefreshEditBuffer(e);
    if (HookRepaint) ShowAllGets();
    if (!HookValid) {
      e.pos = 0;
      return false;
    }
  }
  return true;
}

void Store(const Edit& e) {
  const GetRec& g = *e.g;
  const std::string& t = e.text;
  // A number too wide for its field shows as asterisks; left untouched, they
  // are not a value to store.
  if (IsNumeric(g.VType) && !Updated && !t.empty() && t.find_first_not_of('*') == std::string::npos) return;
  switch (g.VType) {
    case GetLogical: {
      const char u = base::UpCaseChar(t.empty() ? ' ' : t[0]);
      // A letter found in neither set leaves the variable as it was.
      if (InSet(FalseLetters, u)) g.Var.SetNumber(0);
      else if (InSet(TrueLetters, u)) g.Var.SetNumber(1);
      break;
    }
    // Limits the value instead of letting it wrap: 300 is stored as 255.
    case GetByte: g.Var.SetNumber(std::clamp<int>(base::ParseInt(t), 0, 255)); break;
    case GetInt8: g.Var.SetNumber(std::clamp<std::int32_t>(base::ParseLong(t), -128, 127)); break;
    case GetChar: g.Var.SetText(t.substr(0, 1)); break;
    case GetInt16: g.Var.SetNumber(base::ParseInt(t)); break;
    // Keeps the low 16 bits, so here 70000 wraps to 4464 (70000 - 65536).
    case GetWord: g.Var.SetNumber(static_cast<std::uint16_t>(base::ParseLong(t) & 0xFFFF)); break;
    case GetInt32: g.Var.SetNumber(base::ParseLong(t)); break;
    case GetReal: g.Var.SetNumber(base::ParseReal(t)); break;
    case GetText:
    case GetDate:
    case GetTime: {
      std::string s = t;
      s.resize(g.Width, ' ');
      // The trimming follows the padding, so with Opt set the variable gets the bare text instead
      // of one filled up to Width.
      if (g.VType == GetText && g.Opt != 0) s = base::LTrim(base::RTrim(s));
      g.Var.SetText(s);
      break;
    }
    default: break;
  }
}

// Runs a procedure with a GET level of its own and puts back what its READ may have changed. A
// nested ReadGets clears HookExitRead and HookSkipField, so a procedure must set them after its
// own READ.
bool CallGetHook(Edit& e, void (*proc)()) {
  const GetRec& g = *e.g;
  HookExitRead = HookSkipField = HookRepaint = false;
  HookGetIndex = g.Index;
  HookEditText = &e.text;
  // ReadGets on the deeper level takes this pointer to hand HookEditText back to the present GET.
  GetLevels[GetLevel].OuterEditText = &e.text;
  CurrentGetType = g.VType;
  const std::uint8_t level = GetLevel;
  PushGetLevel();
  if (GetLevel == level) return false;  // no level for the procedure: it does not run
  const std::int8_t kept = ReadResult;
  const std::uint8_t context = base::InputContext;
  base::InputContext = 0;
  proc();
  // 11 is kept; otherwise the context returns to 3, the value ReadGets works with.
  base::InputContext = context == 11 ? 11 : 3;
  // GETs the procedure left unread belong to the deeper level, so they are cleared before it is
  // popped.
  ClearGets();
  ReadResult = kept;
  PopGetLevel();
  CurrentGetType = g.VType;
  // The procedure may have left a text of another length; the editing code indexes up to width -
  // 1.
  if (e.text.empty()) e.text.assign(g.Width, ' ');
  e.text.resize(static_cast<std::size_t>(e.width), ' ');
  return true;
}

void EditMemo(Edit& e) {
  const GetRec& g = *e.g;
  std::int32_t work = g.Var.Integer();
  const std::uint8_t level = GetLevel;
  PushGetLevel();
  if (GetLevel == level) return;
  base::CallSlot(base::MemoFieldHook, work, g.TemplateSize > 0 ? g.Template : std::string());
  PopGetLevel();
  // The variable is set at once, because Store does nothing for a memo.
  g.Var.SetNumber(work);
  // Capitals show that the memo holds something; a value of 0 shows in small letters.
  e.text = work == 0 ? "memo" : "MEMO";
  e.text.resize(static_cast<std::size_t>(e.width), ' ');
  ShowEditBuffer(e);
}

// Waits for a key, or for the time-out; false when the time ran out.
bool WaitForKey() {
  // A time-out of 0 sets no limit: the waiting is then left to ReadKey. The time starts anew for
  // each key; 10 seconds make 182 ticks.
  if (ReadTimeout == 0 || base::KeyWaiting()) return true;
  const std::uint32_t start = platform::BiosTicks();
  const auto span = static_cast<std::uint32_t>(ReadTimeout * 18.20648193);
  while (!base::KeyWaiting()) {
    if (platform::BiosTicks() - start >= span) return false;
  }
  return true;
}

std::uint8_t ReadKey() {
  const std::uint8_t context = base::InputContext;
  base::InputContext = 3;
  const std::uint8_t k = base::GetKey();
  base::InputContext = context;
  return k;
}

// Runs one key; the way the GET goes on.
Way OneKey(Edit& e, int count) {
  GetRec& g = *e.g;
  std::uint8_t key = ReadKey();
  LastKey = key;
  e.extended = false;
  e.decimalTyped = false;
  auto exitKey = [&] {
    HookExitRead = true;
    ReadResult = -1;
    e.endNow = true;
    return Way::EndNow;
  };
  // Exit keys are looked up in several forms: here the raw key, so that Tab can be one before it
  // turns into Down; further on scan + 128, the bare scan code, and the command code after
  // mapping.
  if (key != 0 && InSet(ExitKeys, static_cast<char>(key))) return exitKey();
  if (key == kTab) key = kDown;
  if (key == 0) {
    const std::uint8_t scan = ReadKey();
    // F1 gives 59 + 128 = 187. A scan code above 127 has no such form, hence the test for 255.
    const int high = scan + 128;
    if (high <= 255 && InSet(ExitKeys, static_cast<char>(high))) {
      LastKey = static_cast<std::uint8_t>(high);
      return exitKey();
    }
    if (InSet(ExitKeys, static_cast<char>(scan))) {
      LastKey = scan;
      return exitKey();
    }
    key = MapScan(scan);
    LastKey = key;
    e.extended = true;
  }
  if (!e.extended && g.VType == GetReal) {
    if (static_cast<char>(key) == base::DecimalChar) {
      const std::size_t d = g.Template.find(base::DecimalChar);
      // A key of 0 is silently ignored. With the template 99999.99 (d = 5) the decimal character
      // is dropped from position 7 on, and everywhere when the GET has no decimals.
      if (g.Opt == 0 || (d != std::string::npos && e.pos > static_cast<int>(d) + 1)) key = 0;
    } else if (key == '-') {
      const std::size_t d = g.Template.find(base::DecimalChar);
      const std::size_t m = e.text.find('-');
      const int minusAt = m == std::string::npos ? 0 : static_cast<int>(m) + 1;
      // A minus is passed on only at the start of the field or, when one is already there, no
      // further than the cell behind it.
      if ((d != std::string::npos && e.pos > static_cast<int>(d)) || e.pos > minusAt) key = 0;
    }
  }
  if (key != 0 && InSet(ExitKeys, static_cast<char>(key))) return exitKey();
  if (g.Func == 'M') {
    if (key == ' ' && !e.extended) {
      e.text = NextChoice(g, e.text, e.lastChoice);
      Updated = true;
      ShowEditBuffer(e);
      e.prevKey = key;
      return Way::Stay;
    }
    // A choice is not typed, so of the ordinary keys only those that can leave the GET go on.
    if (!e.extended && key != kUp && key != kEnter && key != kPgDn && key != kPgUp && key != kCtrlEnd &&
        key != kDown && key != kEsc)
      return Way::Stay;
  }
  const bool memo = g.VType == GetMemo;
  const bool showOnly = g.VType == GetShowOnly;
  const bool first = g.Index == 1;
  Way way = Way::Stay;
  // The test of extended matters: 59 to 113 are also ';' to 'q' when typed. The cursor keys do not
  // fall in here, as MapScan has given them codes below 32.
  if (e.extended && key >= 59 && key <= 113) {
    if (void (*proc)() = KeyProcs[key - 59]) {
      CallGetHook(e, proc);
      HookGetIndex = g.Index;
      if (HookRepaint) ShowAllGets();
      RefreshEditBuffer(e);
      base::ShowCursor();
      if (HookExitRead) {
        ReadResult = -1;
        e.endNow = true;
        return Way::EndNow;
      }
      if (HookSkipField) {
        // Past End means forward, so the step in EditGet goes to the next GET unless SGNextField
        // names another.
        if (e.pos < e.width) e.pos = e.width;
        return Way::LeaveUnchecked;
      }
    }
    e.prevKey = key;
    return Way::Stay;
  }
  e.endKey = false;
  if (!e.extended && key >= 0x20) {
    if (!memo && !showOnly && TypeChar(e, static_cast<char>(key)))
      e.decimalTyped = g.VType == GetReal && static_cast<char>(key) == base::DecimalChar;
  } else {
    switch (key) {
      case kBackspace:
        if (showOnly) break;
        if (e.pos > 0) {
          --e.pos;
          while (e.pos > 0 && Literal(e, e.pos)) --e.pos;
          if (!memo) DeleteChar(e);
        }
        break;
      case kLeft:
        --e.pos;
        SkipLiteralsLeft(e);
        if (e.pos < 0) {
          // With ArrowsStay the cursor returns to the first input position; otherwise -1 moves to
          // the GET before, and from the first GET that ends the READ with -2.
          if (ArrowsStay) {
            e.pos = 0;
            SkipLiteralsRight(e);
          } else if (first) {
            ReadResult = -2;
          }
        }
        break;
      case kRight:
        if (memo) {
          e.pos = e.width;
        } else {
          const int was = e.pos;
          ++e.pos;
          SkipLiteralsRightPast(e);
          if (ArrowsStay && e.pos >= e.width) e.pos = was;
        }
        break;
      case kUp:
        if (!ArrowsStay) {
          e.pos = -1;
          if (first) ReadResult = -2;
        }
        break;
      case kDown:
        if (!ArrowsStay) e.pos = e.width;
        break;
      case kEnter:
      case kLineFeed:
        // The cursor marks the end of the number only right after typing. After a key that moved
        // it, the whole field counts and nothing is cut.
        if (IsNumeric(g.VType) && e.changed && e.width > 1 && e.prevKey != kRight && e.prevKey != kBackspace &&
            e.prevKey != kHome && e.prevKey != kEnd && e.prevKey != kLeft && !e.stuck)
          TruncateNumber(e);
        e.pos = e.width;
        break;
      case kHome: e.pos = 0; break;
      case kEnd:
        if (!memo) ToEnd(e);
        break;
      case kFirstGet:
        // EditGet still adds the step: 2 - 1 = 1 here, and (count - 1) + 1 = count for the last
        // GET.
        e.next = 2;
        e.preset = true;
        e.pos = -1;
        break;
      case kLastGet:
        e.next = count - 1;
        e.preset = true;
        e.pos = e.width;
        break;
      case kCtrlEnd:
        ReadResult = 0;
        // Stays set when the checks fail, so the READ ends with this result as soon as the
        // corrected GET is left.
        e.pendingEnd = true;
        e.endKey = true;
        break;
      case kPgDn:
        ReadResult = -1;
        e.pendingEnd = true;
        e.endKey = true;
        break;
      case kPgUp:
        ReadResult = -2;
        e.pendingEnd = true;
        e.endKey = true;
        break;
      case kQuit:
        ReadResult = 1;
        e.endNow = true;
        way = Way::EndNow;
        break;
      case kEsc:
        if (EscapeOn) {
          ReadResult = 2;
          e.endNow = true;
          way = Way::EndNow;
        }
        break;
      case kDel:
        if (!memo && !showOnly) DeleteChar(e);
        break;
      case kClearEnd:
        if (!memo && !showOnly) ClearToEnd(e);
        break;
      case kDelWord:
        if (!memo && !showOnly) DeleteWord(e);
        break;
      case kIns:
        InsertMode = !InsertMode;
        base::ShowCursor();
        break;
      case kUndo:
        if (showOnly) break;
        LoadEditBuffer(e);
        e.pos = 0;
        break;
      case kWordRight:
        if (!memo) WordRight(e);
        break;
      case kWordLeft:
        if (!memo) WordLeft(e);
        break;
      case kCtrlHome:
        if (memo) EditMemo(e);
        break;
      case kCtrlRight:
      case kCtrlLeft:
      case 0: break;
      // The codes 1Ch to 1Fh arrive here; they are no commands, so the template decides whether
      // they may be typed.
      default:
        if (!e.extended && !memo && !showOnly) TypeChar(e, static_cast<char>(key));
        break;
    }
  }
  e.prevKey = key;
  // Must come before the test for leaving, since it moves the cursor back onto the decimals.
  if (e.decimalTyped) AlignReal(e);
  if (way == Way::EndNow) return way;
  if (e.pos < 0 || e.pos >= e.width || e.endKey || e.preset) return Way::Leave;
  return Way::Stay;
}

// Edits GET n; returns the next GET's number, 0 for none.
int EditGet(int n) {
  GetRec* g = GetAt(n);
  const int count = GetCount();
  Edit e;
  e.g = g;
  e.width = std::max(g->End - g->Start + 1, 1);
  e.next = n;
  Updated = false;
  LoadEditBuffer(e);
  e.pos = 0;
  HookSkipField = false;
  HookGetIndex = g->Index;
  // Set when the WhenProc ended the READ or skipped the GET; no key is then read and no check
  // made.
  bool toStore = false;
  if (g->WhenProc != nullptr) {
    CallGetHook(e, g->WhenProc);
    if (HookExitRead) {
      ReadResult = -1;
      e.endNow = true;
      toStore = true;
    } else if (HookSkipField) {
      e.pos = e.width;
      if (SGNextField == 0) {
        // Keeps the direction of travel: GET 3 reached with Up goes on to 2, with another key to
        // 4.
        const int to = LastKey == kUp ? n - 1 : n + 1;
        SGNextField = static_cast<std::uint8_t>(to >= 1 && to <= count ? to : 0);
        if (LastKey == kUp) e.pos = -1;
      }
      toStore = true;
    } else {
      // The procedure may have set the variable, so it is read again; this replaces whatever was
      // written to the edit text.
      LoadEditBuffer(e);
      if (HookRepaint) ShowAllGets();
    }
  }
  if (!toStore && g->Func == 'E') ToEnd(e);

  while (!toStore) {
    if (g->Func != 'M') SkipLiteralsRight(e);
    PlaceCursor(*g, e.pos);
    HookGetIndex = g->Index;
    if (!WaitForKey()) {
      ReadResult = 3;
      e.endNow = true;
      break;
    }
    const Way way = OneKey(e, count);
    e.firstKey = false;
    if (way == Way::EndNow || way == Way::LeaveUnchecked) break;
    if (way == Way::Stay) continue;
    if (!Checks(e)) {
      // A chosen target is forgotten when the checks fail, so that the next key starts from this
      // GET again.
      e.preset = false;
      e.next = n;
      continue;  // the pending end, if any, stays
    }
    if (HookExitRead) {
      ReadResult = -1;
      e.endNow = true;
      break;
    }
    if (HookSkipField && e.pos >= 0 && e.pos < e.width) e.pos = e.width;
    break;
  }

  // Each way out passes here, Esc and the time-out included, so the text is stored even where the
  // checks were passed over.
  Store(e);
  int next;
  if (e.endNow || e.pendingEnd) {
    next = 0;
  } else {
    next = e.next;
    // The cursor's side of the field gives the step. A number outside 1 to count becomes 0 and
    // ends the READ.
    if (next >= 1 && next <= count) next += (e.pos >= e.width) ? 1 : -1;
    if (next < 1 || next > count) next = 0;
  }
  ShowGet(n, true);
  if (!e.endNow && !e.pendingEnd) {
    if (SGNextField > count) {
      SayGetError(base::kErrBeyondRange, "SGNextField = " + std::to_string(SGNextField) + "\r\nValid Range = 1.." +
                                             std::to_string(count) + " [ReadGets]");
      next = 0;
    } else if (SGNextField > 0) {
      next = SGNextField;
    }
  }
  SGNextField = 0;
  return next;
}

}  // namespace

bool ValidEditDate(std::string& text) {
  const DatePos p = DateLayout();
  std::string month = Part(text, p.month, 2), day = Part(text, p.day, 2), year = Part(text, p.year, p.yearLen);
  // A blank date is accepted without a bell; Checks refuses it for a required GET.
  if ((month + day + year).find_first_not_of(' ') == std::string::npos) return true;  // the blank date
  if (base::CenturyOn) {
    const std::string y = base::RTrim(year);
    if (!y.empty() && y.size() <= 2 && AllDigits(y)) {
      const int value = std::stoi(y);
      if (value >= 1 && value <= 99) {
        // The completed year is written into the caller's text, so it is both shown and stored
        // with four digits.
        year = std::to_string(base::CenturyOfYear(value) + value);
        if (static_cast<std::size_t>(p.year) + 4 <= text.size()) text.replace(static_cast<std::size_t>(p.year), 4, year);
      }
    }
  }
  if (!AllDigits(month) || !AllDigits(day) || !AllDigits(year)) return DateInvalid();
  // Comparing as text is enough here, since both parts are known to be two digits.
  if (month < "01" || month > "12" || day < "01" || day > "31") return DateInvalid();
  if ((month == "04" || month == "06" || month == "09" || month == "11") && day > "30") return DateInvalid();
  if (month == "02") {
    const int y = std::stoi(year);
    // A two-digit year is tested as it stands, so 00 counts as a leap year (0 % 400 is 0).
    const bool leap = y % 400 == 0 || (y % 4 == 0 && y % 100 != 0);
    if (day > "29" || (!leap && day > "28")) return DateInvalid();
  }
  if (base::CenturyOn && year.size() < 4) return DateInvalid();
  return true;
}

bool ValidEditTime(std::string& text, bool hoursAndMinutes) {
  // Changes the caller's text: "9 :3 " becomes "90:30", which is then what gets stored.
  std::replace(text.begin(), text.end(), ' ', '0');
  // Five characters are hours and minutes or minutes and seconds. The hours have no upper limit,
  // so "90:30" passes in the first case and fails in the second.
  if (text.size() == 5) return Part(text, 3, 2) <= "59" && (hoursAndMinutes || Part(text, 0, 2) <= "59");
  return Part(text, 3, 2) <= "59" && Part(text, 6, 2) <= "59";
}

double DateToNumber(std::string_view text, int width) {
  // The width, not CenturyOn, chooses the layout: 10 means a four-digit year. With DateFormat 0,
  // "03/15/1999" gives 19990315.
  const bool four = width == 10;
  const int yl = four ? 4 : 2;
  DatePos p;
  switch (base::DateFormat) {
    case 0: p = {0, 3, 6, yl}; break;
    case 1: p = four ? DatePos{5, 8, 0, 4} : DatePos{3, 6, 0, 2}; break;
    default: p = {3, 0, 6, yl}; break;
  }
  return base::ParseReal(Part(text, p.year, p.yearLen) + Part(text, p.month, 2) + Part(text, p.day, 2));
}

void ReadGets() {
  LastKey = 0;
  HookExitRead = false;
  HookSkipField = false;
  ReadResult = 0;
  const int count = GetCount();
  if (count == 0) return;
  if (base::InputContext != 11) base::InputContext = 3;
  ShowAllGets();
  int current = (SGNextField >= 1 && SGNextField <= count) ? SGNextField : 1;
  SGNextField = 0;
  // Makes the first step count as forward, so that a skipped starting GET leads on to the one
  // after it.
  int previous = current - 1;
  std::uint16_t keptShape = 0;
  base::GetCursorShape(keptShape);
  base::ShowCursor();
  while (current != 0) {
    GetRec* g = GetAt(current);
    CurrentGet = static_cast<std::uint8_t>(current);
    CurrentGetType = g->VType;
    platform::SetTextAttr(g->SayAttr);
    if (g->Skip) {
      // A skipped GET is passed in the direction of travel: coming from 4 to a skipped 3 leads to
      // 2. Running off either end finishes the READ.
      const int step = current >= previous ? 1 : -1;
      previous = current;
      current += step;
      if (current < 1 || current > count) current = 0;
      continue;
    }
    previous = current;
    current = EditGet(current);
  }
  base::InputContext = 0;
  // In a READ started by a procedure this gives the procedure its outer GET's text again.
  HookEditText = GetLevel > 1 ? GetLevels[GetLevel - 1].OuterEditText : nullptr;
  // Turns the fields into plain screen text: delimiters become blanks and the input colour gives
  // way to the SAY colour. It must happen before ClearGets, as it still needs the GETs.
  if (GetsToSayAfterRead) {
    for (int n = 1; n <= count; ++n) {
      const GetRec* g = GetAt(n);
      if (!g->LeftDelim.empty()) base::FastWrite(" ", base::WinRow(g->Row), base::WinCol(g->Start - 1), g->SayAttr);
      if (!g->RightDelim.empty()) base::FastWrite(" ", base::WinRow(g->Row), base::WinCol(g->End + 1), g->SayAttr);
      base::FillAttr(g->End - g->Start + 1, base::WinRow(g->Row), base::WinCol(g->Start), g->SayAttr);
    }
    base::UpdateShadowBuffer();
  }
  ClearGets();
  platform::SetTextAttr(SayColor);
  base::SetCursorShape(keptShape);
  CurrentGet = 0;
}

}  // namespace screen
