/*
 * Plays keystrokes into ReadGets and checks what comes out: the stored variable, ReadResult, the
 * number of tones and the keys left in the queue. A test defines its fields with SayGet, adds
 * settings that apply to the most recent field, queues keys with PushKeys, starts CountTones where
 * it counts bells, and then runs ReadGets, which clears the fields again. Keys queued beforehand
 * are enough while READ simply consumes them; where something must happen during a wait, a
 * procedure in base::IdleHook acts or pushes more keys. Modes such as ConfirmOn, DateFormat and
 * InsertMode are globals that outlive a single READ, so the order of setting and resetting them
 * matters.
 */
#include <functional>
#include <string>
#include <vector>

#include "base/cursor.h"
#include "base/video_writes.h"
#include "screen/tests/forms_fixture.h"

namespace {

using forms_test::Ctrl;
using forms_test::Forms;
using forms_test::Key;
using forms_test::PushKeys;
using forms_test::ScreenAt;
using namespace forms_test;
using namespace screen;

class ReadGetsTest : public Forms {};

// One text GET edited by keys: what it stores.
TEST_F(ReadGetsTest, EditingATextField) {
  // The length of value is also the field's width, so a case decides by its text whether typing
  // fills the field. A Key is either a run of characters or a single special key.
  struct Case {
    const char* name;
    const char* value;
    const char* pic;  // "" none
    std::vector<Key> keys;
    const char* stored;
    int tones;
  };
  // A case without a closing kEnter relies on the last character filling the field, which leaves
  // it. In "insert at the end of a segment" three Rights go from 1 to 2, to 3 and then over the
  // dash to 4; inserting 0 there gives 04 and pushes the 5 out. In the word case Ctrl-A from the f
  // of "Xf" lands on the c of the word before, so Y replaces that letter. In the multiple choice
  // two blanks step from No to Maybe and round to Yes, and the x is ignored without a bell.
  const Case cases[] = {
      {"typing over", "123-45-6789", "999-99-9999", {"9", kEnter}, "923-45-6789", 0},
      {"typing passes the literals", "000-00-0000", "999-99-9999", {"12345", kEnter}, "123-45-0000", 0},
      {"insert shifts up to the next literal", "123-45-6789", "999-99-9999", {kIns, "9", kIns, kEnter},
       "912-45-6789", 0},
      {"insert at the end of a segment", "123-45-6789", "999-99-9999", {kRight, kRight, kRight, kIns, "0", kIns, kEnter},
       "123-04-6789", 0},
      {"delete shifts up to the next literal", "123-45-6789", "999-99-9999", {kDel, kEnter}, "23 -45-6789", 0},
      {"delete after a literal", "123-45-6789", "999-99-9999", {kRight, kRight, kRight, kDel, kEnter}, "123-5 -6789", 0},
      {"backspace over a literal", "123-45-6789", "999-99-9999", {kRight, kRight, kRight, kBackspace, kEnter},
       "12 -45-6789", 0},
      {"clear to the end keeps the literals", "123-45-6789", "999-99-9999", {kRight, Ctrl('Y'), kEnter},
       "1  -  -    ", 0},
      {"a refused character rings and stays", "123-45-6789", "999-99-9999", {"a", "7", kEnter}, "723-45-6789", 1},
      {"delete word", "ab cd", "", {Ctrl('T'), kEnter}, " cd  ", 0},
      {"delete the blanks before a word", "  cd", "", {Ctrl('T'), kEnter}, "cd  ", 0},
      {"undo brings the value back", "abc", "", {"zz", Ctrl('U'), "x", kEnter}, "xbc", 0},
      {"end goes after the last non-blank", "ab   ", "", {kEnd, "c", kEnter}, "abc  ", 0},
      {"home", "ab   ", "", {kEnd, kHome, "z", kEnter}, "zb   ", 0},
      {"word right and left", "ab cd ef", "", {Ctrl('F'), Ctrl('F'), "X", Ctrl('A'), "Y", kEnter}, "ab Yd Xf", 0},
      {"upper-casing template", "abc", "!!!", {"xyz"}, "XYZ", 0},
      {"upper-casing function", "abc", "@!", {"q", kEnter}, "Qbc", 0},
      {"clear on the first key", "abcdef", "@K", {"z", kEnter}, "z     ", 0},
      {"clear only on a data key", "abcdef", "@K", {kRight, "z", kEnter}, "azcdef", 0},
      {"multiple choice", "No   ", "@M Yes;No;Maybe", {" ", " ", "x", kEnter}, "Yes  ", 0},
      {"typing past the end leaves", "abc", "", {"wxy"}, "wxy", 0},
  };
  for (const Case& c : cases) {
    base::PString<11> text(c.value);
    // SayGet takes the column before the row, while ScreenAt takes the row first. The length given
    // is that of the value and not the 11 of the variable, so "wxy" over "abc" fills the field.
    SayGet(1, 2, "", text, GetText, static_cast<std::uint8_t>(std::string(c.value).size()), 0);
    if (*c.pic) PICTURE(c.pic);
    PushKeys(c.keys);
    // The expected tones are those of one case, so counting starts again before each READ.
    CountTones();
    ReadGets();
    EXPECT_EQ(text.str(), c.stored) << c.name;
    EXPECT_EQ(Tones(), c.tones) << c.name;
    EXPECT_EQ(ReadResult, 0) << c.name;
    // A key still waiting means READ ended earlier than the case intends, even if the stored text
    // happens to be right.
    EXPECT_FALSE(platform::KeyAvailable()) << c.name << ": keys left over";
    // Without this the leftovers of a failed case would be typed into the next one.
    platform::FlushKeys();
    // Insert mode stays on after READ, so a case that ended with it on would make the next one
    // insert instead of overtype.
    screen::InsertMode = false;
  }
}

TEST_F(ReadGetsTest, EditingNumbers) {
  // For GetReal, opt is the number of decimals: length 6 with 2 decimals shows 12.5 as " 12.50".
  struct Case {
    const char* name;
    std::uint8_t type, len, opt;
    double value;
    std::vector<Key> keys;
    double stored;
    int tones;
    const char* shown;  // the field after READ ("" not checked)
  };
  // Enter cuts the number at the cursor only while the user has just been typing. Over "100" the
  // keys 12 give "120" with the cursor on the last 0, and Enter keeps 12. With a Left in between
  // the same text is stored whole, as 120. A decimal character moves on to the decimals, so "12."
  // and 5 give 12.50; in a field without decimals it is passed over silently and "1.2" becomes 12.
  const Case cases[] = {
      {"Enter drops what follows the cursor", GetInt16, 3, 0, 100, {"12", kEnter}, 12, 0, " 12"},
      {"one digit over three", GetInt16, 3, 0, 100, {"5", kEnter}, 5, 0, "  5"},
      {"no truncation after a cursor key", GetInt16, 3, 0, 100, {"12", kLeft, kEnter}, 120, 0, ""},
      {"no truncation when nothing was typed", GetInt16, 3, 0, 100, {kEnter}, 100, 0, "100"},
      {"letters are refused", GetByte, 3, 0, 7, {"x", kEnter}, 7, 1, ""},
      {"a minus inside the number is ignored", GetReal, 6, 2, 0, {kRight, "-", kEnter}, 0, 0, ""},
      {"decimal character realigns", GetReal, 6, 2, 0, {"12.", "5", kEnter}, 12.5, 0, " 12.50"},
      {"decimals typed straight", GetReal, 6, 2, 0, {"12.", "34"}, 12.34, 0, " 12.34"},
      {"minus zero", GetReal, 6, 2, 0, {"-.", "5", kEnter}, -0.5, 0, " -0.50"},
      {"decimal character without decimals", GetReal, 4, 0, 0, {"1.2", kEnter}, 12, 0, ""},
      {"negative int8 kept", GetInt8, 0, 0, -5, {kEnter}, -5, 0, " -5"},
      {"typing the whole width leaves", GetInt32, 4, 0, 0, {"9999"}, 9999, 0, "9999"},
  };
  for (const Case& c : cases) {
    std::int16_t i16 = static_cast<std::int16_t>(c.value);
    std::uint8_t b = static_cast<std::uint8_t>(c.value);
    std::int8_t i8 = static_cast<std::int8_t>(c.value);
    std::int32_t i32 = static_cast<std::int32_t>(c.value);
    base::Real48 r = c.value;
    // The same number is held in a variable of every type, and v stands for the one the case's
    // type names. It is used again after READ to fetch the result, whatever the type.
    GetVar v = c.type == GetInt16 ? GetVar(i16) : c.type == GetByte ? GetVar(b) : c.type == GetInt8 ? GetVar(i8)
               : c.type == GetInt32 ? GetVar(i32) : GetVar(r);
    SayGet(1, 2, "N", v, c.type, c.len, c.opt);
    // The field's place must be noted now, because ReadGets clears the GETs and LastGet() could
    // not supply it afterwards. Asking the GET also covers the case with length 0, where the type
    // sets the width.
    const int start = LastGet()->Start, width = LastGet()->End - start + 1;
    PushKeys(c.keys);
    CountTones();
    ReadGets();
    // Fractions such as 12.34 have no exact binary form, so the comparison allows a small
    // difference.
    EXPECT_NEAR(v.Number(), c.stored, 1e-9) << c.name;
    EXPECT_EQ(Tones(), c.tones) << c.name;
    if (*c.shown) {
      EXPECT_EQ(ScreenAt(2, start, width), c.shown) << c.name;
    }
    EXPECT_FALSE(platform::KeyAvailable()) << c.name << ": keys left over";
    platform::FlushKeys();
  }
}

TEST_F(ReadGetsTest, Dates) {
  // The format is 0 for month/day/year, 1 for year.month.day and 2 for day/month/year. With
  // century the year has four places instead of two. The result is 2 when Esc ended READ.
  struct Case {
    const char* name;
    std::uint8_t format;
    bool century;
    bool required;
    std::vector<Key> keys;
    const char* stored;
    int tones;
    int result;
  };
  // A full field is checked at once, without Enter. "023096" is therefore refused with a bell on
  // its last digit, the cursor returns to the start, and "0228" overtypes month and day while the
  // 96 stays. Enter checks a part-typed date too, but Esc stores whatever is there, and Ctrl-End
  // does so unless the field is required. With century on, "010520" leaves two places of the year
  // blank, so Enter is needed, and the 20 is then widened to 2020.
  const Case cases[] = {
      {"a valid date", 0, false, false, {"123196"}, "12/31/96", 0, 0},
      {"an empty date is left", 0, false, false, {kEnter}, "  /  /  ", 0, 0},
      {"February 30th is refused", 0, false, false, {"023096", "0228", kEnter}, "02/28/96", 1, 0},
      {"April 31st is refused", 0, false, false, {"043199", "0430", kEnter}, "04/30/99", 1, 0},
      {"February 29th of a leap year", 0, false, false, {"022900"}, "02/29/00", 0, 0},
      {"February 29th of another year", 0, false, false, {"022901", "0228", kEnter}, "02/28/01", 1, 0},
      {"month 13", 0, false, false, {"131296", "12", kEnter}, "12/12/96", 1, 0},
      {"a blank inside", 0, false, false, {"1 0596", "01", kEnter}, "01/05/96", 1, 0},
      {"a blank in the year", 0, false, false, {"01059 ", "010596"}, "01/05/96", 1, 0},
      {"Enter on a part-typed invalid date", 0, false, false, {"0230", kEnter, kEsc}, "02/30/  ", 1, 2},
      {"Ctrl-End stores an invalid date as typed", 0, false, false, {"02309", kCtrlEnd}, "02/30/9 ", 0, 0},
      {"Esc stores it too", 0, false, false, {"1399", kEsc}, "13/99/  ", 0, 2},
      {"a required date may not stay blank", 0, false, true, {kEnter, kEsc}, "  /  /  ", 1, 2},
      {"a required date refuses Ctrl-End too", 0, false, true, {"0101", kCtrlEnd, "010196"}, "01/01/96", 1, 0},
      {"day first", 2, false, false, {"311296"}, "31/12/96", 0, 0},
      {"day first refuses month 31", 2, false, false, {"123196", kEsc}, "12/31/96", 1, 2},
      {"year first", 1, false, false, {"961231"}, "96.12.31", 0, 0},
      {"a two-digit year of the window's 2000s", 0, true, false, {"010520", kEnter}, "01/05/2020", 0, 0},
      {"a two-digit year of the 1900s", 0, true, false, {"010580", kEnter}, "01/05/1980", 0, 0},
      {"year 00 is refused", 0, true, false, {"010500", kEnter, kEsc}, "01/05/00  ", 1, 2},
      {"a four-digit year", 0, true, false, {"01051901"}, "01/05/1901", 0, 0},
  };
  platform::SetToday(1993, 6, 15);  // the clock's century is not the window's
  for (const Case& c : cases) {
    base::DateFormat = c.format;
    base::CenturyOn = c.century;
    // Esc is ignored unless this is set, and the cases ending in kEsc would then not get out of
    // the field.
    screen::EscapeOn = true;
    // The variable starts as an empty date that already has its separators: dots for year first,
    // and two more blanks when the year has four digits.
    base::PString<10> date(c.century ? "  /  /    " : (c.format == 1 ? "  .  .  " : "  /  /  "));
    SayGet(1, 2, "", date, GetDate, 0, 0);
    // Settings go to the most recently defined GET, so this has to follow SayGet.
    if (c.required) SetRequired();
    PushKeys(c.keys);
    CountTones();
    ReadGets();
    EXPECT_EQ(date.str(), c.stored) << c.name;
    EXPECT_EQ(Tones(), c.tones) << c.name;
    EXPECT_EQ(ReadResult, c.result) << c.name;
    EXPECT_FALSE(platform::KeyAvailable()) << c.name << ": keys left over";
    platform::FlushKeys();
  }
  platform::SetToday(0, 0, 0);
}

TEST_F(ReadGetsTest, DateValidityAndOrder) {
  struct Case { const char* text; bool valid; };
  // An entirely blank date counts as valid, which lets an optional field stay empty. A blank next
  // to a digit, as in "1 /01/96", does not.
  const Case cases[] = {{"  /  /  ", true}, {"02/29/96", true}, {"02/30/96", false}, {"1 /01/96", false},
                        {"01/01/9 ", false}, {"00/01/96", false}, {"01/00/96", false}, {"ab/01/96", false},
                        {"06/31/96", false}, {"12/31/99", true}};
  for (const Case& c : cases) {
    // The check takes a string it may change, as the time check below does, so the literal is
    // copied first.
    std::string t = c.text;
    EXPECT_EQ(ValidEditDate(t), c.valid) << c.text;
  }
  // Compared as text, "12/31/95" would come after "01/01/96"; the number has to put the year
  // first.
  EXPECT_LT(DateToNumber("12/31/95", 8), DateToNumber("01/01/96", 8));
  base::DateFormat = 2;
  // With the day in front, 31 January must still come before 1 February, so the conversion has to
  // follow DateFormat.
  EXPECT_LT(DateToNumber("31/01/96", 8), DateToNumber("01/02/96", 8));
  base::DateFormat = 0;
  // Blanks in a time read as zeros and are written back into the string: "1 :3 " becomes "10:30".
  std::string time = "1 :3 ";
  EXPECT_TRUE(ValidEditTime(time, false));
  EXPECT_EQ(time, "10:30");
  // Without the second argument the first pair of a five-character time may not be 75; with it the
  // pair counts as hours and passes.
  time = "75:30";
  EXPECT_FALSE(ValidEditTime(time, false));
  EXPECT_TRUE(ValidEditTime(time, true)) << "hours and minutes: the hours are not limited";
  time = "10:60:00";
  EXPECT_FALSE(ValidEditTime(time, false));
}

// The range line is read off the screen while READ waits for its key.
std::string gRangeRow;
// The range line drops the keys typed ahead of its own: the corrected value
// comes at the next wait.
void TypeTheCorrection() {
  // These keys wait for the second idle call, when the range line is gone and the field is being
  // edited again.
  PushKeys({"2", kEnter});
  // The hook removes itself, otherwise each further wait would push the correction again.
  base::IdleHook = nullptr;
}
// Runs while the range line waits for its key. It saves the row before any key can put the old
// contents back, then pushes the blank that answers the line and a 9 that has to be discarded, and
// hands the next wait to TypeTheCorrection.
void CaptureRangeRow() {
  gRangeRow = platform::ScreenRowBytes(screen::MessageRow);
  PushKeys({" ", "9"});
  base::IdleHook = TypeTheCorrection;
}

TEST_F(ReadGetsTest, RangesShowTheRangeLineAndKeepTheField) {
  std::uint8_t b = 0;
  screen::MessageRow = 5;
  // Gives the message row known contents, so that both its clearing and its restoring can be seen.
  base::FastWrite("under the range line", 5, 1, 0x07);
  SayGet(1, 2, "", b, GetByte, 3, 0);
  SetRange("1", "3");
  // 5 is above the limit of 3. With both keys already queued, the first wait that finds no key is
  // the one at the range line, which is where CaptureRangeRow has to run.
  PushKeys({"5", kEnter});
  base::IdleHook = CaptureRangeRow;
  CountTones();
  ReadGets();
  // The message is 33 characters long and starts in column 19; the 18 columns before it must be
  // blank although the text written earlier covered them.
  EXPECT_EQ(gRangeRow.substr(18, 34 - 1), "Range = 1 to 3   Press any key...");
  EXPECT_EQ(gRangeRow.substr(0, 18), std::string(18, ' '));
  EXPECT_EQ(ScreenAt(5, 1, 20), "under the range line") << "the row is put back";
  // A 9 here would mean that the key typed ahead had reached the field.
  EXPECT_EQ(b, 2);
  EXPECT_EQ(Tones(), 1);
}

TEST_F(ReadGetsTest, OutOfRangeValuesLeaveOnlyWithoutChecks) {
  std::int8_t i8 = 0;
  // "300" fills the three places of the field; without this setting the third digit would leave it
  // before Esc is read.
  screen::ConfirmOn = true;  // typing stays in the field
  screen::EscapeOn = true;
  SayGet(1, 2, "", i8, GetInt8, 0, 0);
  // Esc leaves without a range check, so 300 reaches the store step and is cut to 127, the largest
  // value of the type.
  PushKeys({"300", kEsc});
  ReadGets();
  EXPECT_EQ(ReadResult, 2);
  EXPECT_EQ(i8, 127) << "stored limited to the type";
  screen::ConfirmOn = false;
  // A refusal now just rings. With the range line on, the Ctrl-Q queued behind Enter would be
  // dropped as a key typed ahead.
  screen::RangeMessages = false;
  std::uint8_t b = 9;
  SayGet(1, 2, "", b, GetByte, 3, 0);
  SetRange("10", "20");
  // Enter is refused because 9 lies below 10. Ctrl-Q then gets out with the value unchanged, and
  // READ reports 1.
  PushKeys({kEnter, Ctrl('Q')});
  CountTones();
  ReadGets();
  EXPECT_EQ(Tones(), 1);
  EXPECT_EQ(ReadResult, 1);
  EXPECT_EQ(b, 9);
}

TEST_F(ReadGetsTest, RequiredFields) {
  struct Case { std::uint8_t type; const char* pic; std::vector<Key> keys; int tones; };
  // Each refused way out rings once: the second case tries Enter, Tab and Ctrl-End on a field
  // showing nothing but its dash, which makes three. The character field needs no closing Enter,
  // since the x fills it.
  const Case cases[] = {
      {GetText, "", {kEnter, "a", kEnter}, 1},
      {GetText, "@R 999-99", {kEnter, kTab, kCtrlEnd, "1", kEnter}, 3},  // literals are no content
      {GetChar, "", {kEnter, "x"}, 1},
  };
  for (const Case& c : cases) {
    base::PString<9> text("");
    char ch = ' ';
    if (c.type == GetChar) SayGet(1, 2, "", ch, GetChar, 0, 0);
    else SayGet(1, 2, "", text, GetText, 6, 0);
    // The R function in the picture makes the field required by itself, so SetRequired is called
    // just for the cases without a picture.
    if (*c.pic) PICTURE(c.pic);
    else SetRequired();
    PushKeys(c.keys);
    CountTones();
    ReadGets();
    EXPECT_EQ(Tones(), c.tones) << c.pic;
    EXPECT_FALSE(platform::KeyAvailable()) << c.pic;
    platform::FlushKeys();
  }
}

int gTicksAhead = 0;
// The BIOS counter runs at about 18.2 ticks a second, so 19 ticks are slightly more than one
// second. gTicksAhead counts the calls, not the ticks.
void AdvanceClock() { platform::SetTickCount(platform::BiosTicks() + 19); ++gTicksAhead; }

TEST_F(ReadGetsTest, WaysOutAndWhatTheyStore) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    const char* first;
    const char* second;
    // READ gives 0 after Enter past the last GET or Ctrl-End, -1 for PgDn, -2 for PgUp or for
    // moving back out of the first GET, and 1 for Ctrl-Q.
    int result;
    // LastKey holds a control code rather than a scan code: Enter is 13, Up is 5 and both Tab and
    // Down are 18h.
    int lastKey;  // -1 not checked
  };
  // Keys that move between fields store the edited text on the way, so Q over "abc" gives "Qbc"
  // whichever way the field is left. Where nothing should happen, as with Esc or Ctrl-Left, the Q
  // typed next shows that the cursor has not moved.
  const Case cases[] = {
      {"Enter past the last GET", {"Q", kEnter, kEnter}, "Qbc", "xyz", 0, 13},
      {"Tab and Down move on", {kTab, "Q", kDown}, "abc", "Qyz", 0, 0x18},
      {"Shift-Tab moves back", {kTab, kShiftTab, "Q", kEnter, kEnter}, "Qbc", "xyz", 0, -1},
      {"Up out of the first GET", {"Q", kUp}, "Qbc", "xyz", -2, 5},
      {"Left out of the first GET", {kLeft}, "abc", "xyz", -2, 0x13},
      {"PgDn", {"Q", kPgDn}, "Qbc", "xyz", -1, 0x0E},
      {"PgUp", {kTab, "Q", kPgUp}, "abc", "Qyz", -2, 0x10},
      {"Ctrl-End", {"Q", kCtrlEnd}, "Qbc", "xyz", 0, 0x17},
      {"Ctrl-Q", {"Q", Ctrl('Q')}, "Qbc", "xyz", 1, 0x11},
      {"Esc without EscapeOn does nothing", {kEsc, "Q", kEnter, kEnter}, "Qbc", "xyz", 0, -1},
      {"Ctrl-C goes to the last GET", {Ctrl('C'), "Q", kEnter}, "abc", "Qyz", 0, -1},
      {"Ctrl-R goes to the first GET", {kTab, Ctrl('R'), "Q", kEnter, kEnter}, "Qbc", "xyz", 0, -1},
      {"an F-key without a procedure types nothing", {kF1, kEnter, kEnter}, "abc", "xyz", 0, 13},
      {"Ctrl-Left and Ctrl-Right do nothing", {kCtrlRight, kCtrlLeft, "Q", kEnter, kEnter}, "Qbc", "xyz", 0, -1},
  };
  for (const Case& c : cases) {
    // The variables last for one pass of the loop, so no GET may remain once READ returns; the
    // check on GetCount below covers this.
    base::PString<3> a("abc"), b("xyz");
    SayGet(1, 2, "A ", a, GetText, 0, 0);
    SayGet(1, 3, "B ", b, GetText, 0, 0);
    PushKeys(c.keys);
    CountTones();
    ReadGets();
    EXPECT_EQ(a.str(), c.first) << c.name;
    EXPECT_EQ(b.str(), c.second) << c.name;
    EXPECT_EQ(ReadResult, c.result) << c.name;
    if (c.lastKey >= 0) {
      EXPECT_EQ(LastKey, c.lastKey) << c.name;
    }
    EXPECT_EQ(Tones(), 0) << c.name;
    EXPECT_EQ(GetCount(), 0) << c.name << ": the GETs are cleared";
    EXPECT_FALSE(platform::KeyAvailable()) << c.name << ": keys left over";
    platform::FlushKeys();
  }
}

TEST_F(ReadGetsTest, EscapeExitKeysAndTheTimeOut) {
  base::PString<3> a("abc");
  screen::EnableEscape();
  SayGet(1, 2, "", a, GetText, 0, 0);
  PushKeys({"Q", kEsc});
  ReadGets();
  EXPECT_EQ(ReadResult, 2);
  EXPECT_EQ(a.str(), "Qbc");

  screen::ExitKeys = CharsOf(std::string(1, static_cast<char>(128 + 60)));  // F2 as scan + 128
  SayGet(1, 2, "", a, GetText, 0, 0);
  PushKeys({"Z", kF2});
  ReadGets();
  EXPECT_EQ(ReadResult, -1);
  // 188 is 128 plus 60, the scan code of F2, in the same form in which it was put in ExitKeys.
  EXPECT_EQ(LastKey, 188);
  EXPECT_EQ(a.str(), "Zbc");
  // Tab would otherwise just move on and end this single-field READ with 0; as an exit key it
  // gives -1.
  screen::ExitKeys = CharsOf("\x18");  // Tab becomes 18h
  SayGet(1, 2, "", a, GetText, 0, 0);
  PushKeys({kTab});
  ReadGets();
  EXPECT_EQ(ReadResult, -1);
  // With the exit keys gone, the READ below can end by its time-out alone.
  screen::ExitKeys.reset();

  // The time-out counts from the last key on the tick counter, which the idle
  // procedure moves on a second per call.
  screen::ReadTimeout = 10;
  SayGet(1, 2, "", a, GetText, 0, 0);
  PushKeys({"T"});
  gTicksAhead = 0;
  // The T is queued already, so the waiting starts after it and the time-out counts from that key.
  base::IdleHook = AdvanceClock;
  ReadGets();
  base::IdleHook = nullptr;
  EXPECT_EQ(ReadResult, 3);
  EXPECT_EQ(a.str(), "Tbc") << "the typed text is stored";
  // Ten seconds are about 182 ticks, and 182 / 19 is a little under 10 calls. One call either way
  // is allowed for where the count begins.
  EXPECT_GE(gTicksAhead, 9);
  EXPECT_LE(gTicksAhead, 11);
}

TEST_F(ReadGetsTest, StartingGetAndSkippedGets) {
  base::PString<1> a("a"), b("b"), c("c");
  SayGet(1, 2, "", a, GetText, 0, 0);
  SayGet(1, 3, "", b, GetText, 0, 0);
  SetSkip(true);
  SayGet(1, 4, "", c, GetText, 0, 0);
  // The fields are one character wide, so a key fills and leaves its field. X goes to the first,
  // and Y must then reach the third because the second is skipped.
  PushKeys({"X", "Y"});
  ReadGets();
  EXPECT_EQ(a.str(), "X");
  EXPECT_EQ(b.str(), "b") << "passed over";
  EXPECT_EQ(c.str(), "Y");
  SayGet(1, 2, "", a, GetText, 0, 0);
  SayGet(1, 3, "", b, GetText, 0, 0);
  SayGet(1, 4, "", c, GetText, 0, 0);
  // Set before READ, this picks the GET to start with, counted from 1. Z fills the third and last
  // field, so READ ends without visiting the others.
  SGNextField = 3;
  PushKeys({"Z"});
  ReadGets();
  EXPECT_EQ(c.str(), "Z");
  EXPECT_EQ(a.str(), "X");
}

std::uint16_t gShapeSeen = 0;
void RecordShape() { gShapeSeen = platform::CursorShape(); }
void EndTheRead() { HookExitRead = true; }
// The count is static and is not reset, so the refusal happens on the first call in the process
// and later calls accept.
void RefuseOnce() {
  static int calls = 0;
  HookValid = ++calls > 1;
}

TEST_F(ReadGetsTest, InsertModeShowsItsCursorAndKeyProceduresRun) {
  base::PString<3> a("abc");
  // Key procedures are registered by scan code: 59 is F1 and 60 is F2.
  SetKeyProc(59, RecordShape);
  SetKeyProc(60, EndTheRead);
  platform::SetCursorShape(0x2020);
  SayGet(1, 2, "", a, GetText, 0, 0);
  // F1 records the cursor shape while the field is being edited, and F2 then ends READ through
  // HookExitRead.
  PushKeys({kF1, kF2});
  ReadGets();
  EXPECT_EQ(gShapeSeen, base::OverwriteCursor);
  EXPECT_FALSE(screen::InsertMode);
  SayGet(1, 2, "", a, GetText, 0, 0);
  // Ins switches the mode before F1 looks at the cursor, and the mode is still on after READ has
  // returned.
  PushKeys({kIns, kF1, kF2});
  ReadGets();
  EXPECT_EQ(gShapeSeen, base::InsertCursor);
  EXPECT_TRUE(screen::InsertMode);
  EXPECT_EQ(ReadResult, -1) << "a procedure ended READ";
  EXPECT_EQ(platform::CursorShape(), 0x2020) << "the shape from before READ is put back";
  SetKeyProc(59, nullptr);
  SetKeyProc(60, nullptr);
}

TEST_F(ReadGetsTest, ValidProcedureRefusesAndLogicalLetters) {
  base::PString<3> a("abc");
  SayGet(1, 2, "", a, GetText, 0, 0);
  SetValid(RefuseOnce);
  // The refusal after the first Enter puts the cursor back on position 1, so the 2 replaces the 1.
  // Had the cursor stayed where it was, the text would be "12c".
  PushKeys({"1", kEnter, "2", kEnter});
  ReadGets();
  EXPECT_EQ(a.str(), "2bc") << "refused once: the cursor went back to the start";
  bool flag = true;
  SayGet(1, 2, "", flag, GetLogical, 0, 0);
  // The x is no logical letter and rings; the n stores false and leaves the one-place field
  // without Enter.
  PushKeys({"x", "n"});
  CountTones();
  ReadGets();
  EXPECT_FALSE(flag);
  EXPECT_EQ(Tones(), 1);
}

TEST_F(ReadGetsTest, ArrowsStayAndConfirm) {
  base::PString<3> a("abc");
  screen::ArrowsStay = true;
  screen::ConfirmOn = true;
  SayGet(1, 2, "", a, GetText, 0, 0);
  // The arrows would leave the field but are held, so w still lands on position 1. The y goes to
  // position 3 and rings because the cursor cannot move on; the z overwrites it there and rings
  // again.
  PushKeys({kLeft, kUp, kDown, "wxyz", kEnter});
  CountTones();
  ReadGets();
  EXPECT_EQ(a.str(), "wxz") << "held on the last position";
  EXPECT_EQ(Tones(), 2) << "a bell for each key typed on the last position";
  screen::ArrowsStay = false;
  screen::ConfirmOn = false;
}

void JumpTooFar() { SGNextField = 9; }

TEST_F(ReadGetsTest, ANextFieldBeyondTheCountIsAnError) {
  base::PString<1> a("a"), b("b");
  SayGet(1, 2, "", a, GetText, 0, 0);
  // This must stand before the second SayGet, or the procedure would belong to b.
  SetValid(JumpTooFar);
  SayGet(1, 3, "", b, GetText, 0, 0);
  // The x fills the field, so the VALID procedure runs and asks for GET 9 of 2. The value is
  // already stored by then, and READ ends with the error and no GETs left.
  PushKeys({"x"});
  ReadGets();
  EXPECT_EQ(base::ErrorCode, 212);
  EXPECT_EQ(base::ErrorMsg, "SGNextField = 9\r\nValid Range = 1..2 [ReadGets]");
  EXPECT_EQ(a.str(), "x");
  EXPECT_EQ(GetCount(), 0);
}

TEST_F(ReadGetsTest, ShowOnlyFieldsTakeNoTyping) {
  base::PString<3> a("abc");
  SayGet(1, 2, "", a, GetShowOnly, 0, 0);
  // Typing, Del and Ctrl-Y are ignored without a bell. The cursor can still move, and the third
  // Right leaves the three-character field and ends READ.
  PushKeys({"xy", kDel, Ctrl('Y'), kRight, kRight, kRight});
  CountTones();
  ReadGets();
  EXPECT_EQ(a.str(), "abc");
  EXPECT_EQ(Tones(), 0);
}

// Takes the place of the memo editor. The 42 proves that the hook received the PICTURE text as its
// options and that its change to block reaches the caller's variable.
void EditTheMemo(std::int32_t& block, const std::string& options) {
  block = options == "opts" ? 42 : -1;
}

TEST_F(ReadGetsTest, MemoFieldOpensTheMemoEditor) {
  std::int32_t block = 0;
  base::MemoFieldHook = EditTheMemo;
  SayGet(1, 2, "", block, GetMemo, 0, 0);
  PICTURE("opts");
  // A typed character does nothing in a memo field; Ctrl-Home opens the editor and Enter leaves
  // the field.
  PushKeys({"x", kCtrlHome, kEnter});
  ReadGets();
  EXPECT_EQ(block, 42);
  EXPECT_EQ(ScreenAt(2, 1, 4), "MEMO");
  EXPECT_EQ(GetLevel, 1);
}

}  // namespace

namespace {

using namespace forms_test;
using namespace screen;

class ReadGetsMore : public Forms {};

TEST_F(ReadGetsMore, ARefusedWayOutEndsReadOnceTheFieldIsLeft) {
  struct Case { std::vector<Key> keys; int result; const char* second; };
  // The first way out is refused because the required field is blank, but READ remembers it. Once
  // "a" is there and the field is left, READ ends with the result of the remembered key instead of
  // going on to the second field.
  const Case cases[] = {
      {{kPgDn, "a", kEnter}, -1, "xyz"},    // PgDn refused, then Enter leaves: READ ends with -1
      {{kCtrlEnd, "a", kEnter}, 0, "xyz"},
      {{kPgUp, "a", kEnter}, -2, "xyz"},
      {{kPgDn, "a", kTab, "Q"}, -1, "xyz"},  // any way of leaving ends it
  };
  for (const Case& c : cases) {
    base::PString<3> a(""), b("xyz");
    SayGet(1, 2, "", a, GetText, 3, 0);
    SetRequired();
    SayGet(1, 3, "", b, GetText, 0, 0);
    PushKeys(c.keys);
    CountTones();
    ReadGets();
    EXPECT_EQ(ReadResult, c.result);
    EXPECT_EQ(a.str(), "a  ");
    EXPECT_EQ(b.str(), c.second);
    EXPECT_EQ(Tones(), 1);
    // In the last case the Q is not read, since READ ends before the second field; it must not
    // reach the next case.
    platform::FlushKeys();
  }
}

TEST_F(ReadGetsMore, TimesAndCharacterRanges) {
  struct Case { std::uint8_t len; const char* pic; std::vector<Key> keys; const char* stored; int tones; };
  // In the second case "126" leaves "12:6 :  ", which reads as 12:60:00 and is refused. The cursor
  // returns to the start, and "1230" then gives 12:30:00.
  const Case cases[] = {
      {8, "", {"123456"}, "12:34:56", 0},
      {8, "", {"126", kEnter, "1230", kEnter}, "12:30:00", 1},  // 12:60 refused; blanks read as 0
      {5, "", {"7530", "0530"}, "05:30", 1},                     // minutes and seconds
      {5, "H", {"7530"}, "75:30", 0},                            // hours are not limited
  };
  for (const Case& c : cases) {
    base::PString<8> time(c.len == 5 ? "  :  " : "  :  :  ");
    SayGet(1, 2, "", time, GetTime, c.len, 0);
    if (*c.pic) PICTURE(c.pic);
    PushKeys(c.keys);
    CountTones();
    ReadGets();
    EXPECT_EQ(time.str(), c.stored) << c.stored;
    EXPECT_EQ(Tones(), c.tones) << c.stored;
    EXPECT_FALSE(platform::KeyAvailable()) << c.stored;
    platform::FlushKeys();
  }
  char ch = 'a';
  screen::RangeMessages = false;
  SayGet(1, 2, "", ch, GetChar, 0, 0);
  // For a character field the first argument lists the characters allowed and is not a lower
  // limit, so x is refused and B passes.
  SetRange("ABC", "");
  PushKeys({"x", "B"});
  CountTones();
  ReadGets();
  EXPECT_EQ(ch, 'B');
  EXPECT_EQ(Tones(), 1);
}

// A function key's procedure runs a form of its own one level up and changes
// the outer field's edit text.
base::PString<4> gInner("");
// The nested READ takes its keys from the same queue as the outer one. When it returns,
// HookEditText must again point to the outer field's text, and replacing two characters there
// changes what the outer READ goes on editing.
void InnerForm() {
  EXPECT_EQ(GetLevel, 2);
  SayGet(1, 10, "inner ", gInner, GetText, 4, 0);
  ReadGets();
  ASSERT_NE(HookEditText, nullptr) << "the outer READ's text is found again";
  HookEditText->replace(0, 2, "ZZ");
}

int gWhenCalls = 0;
void SkipMe() {
  ++gWhenCalls;
  HookSkipField = true;
}

TEST_F(ReadGetsMore, ProceduresRunOneLevelUp) {
  base::PString<4> outer("abcd");
  SetKeyProc(59, InnerForm);
  SayGet(1, 2, "", outer, GetText, 0, 0);
  // After F1, "wxyz" fills the inner field and ends that READ. The outer text is now "ZZcd"; End
  // goes to its last position, as no blank follows, and q replaces the d and leaves.
  PushKeys({kF1, "wxyz", kEnd, "q"});
  ReadGets();
  EXPECT_EQ(gInner.str(), "wxyz");
  EXPECT_EQ(outer.str(), "ZZcq");
  EXPECT_EQ(GetLevel, 1);
  SetKeyProc(59, nullptr);

  // WHEN passes a GET over in the direction of travel.
  base::PString<1> a("a"), b("b"), c("c");
  SayGet(1, 2, "", a, GetText, 0, 0);
  SayGet(1, 3, "", b, GetText, 0, 0);
  SetWhen(SkipMe);
  SayGet(1, 4, "", c, GetText, 0, 0);
  gWhenCalls = 0;
  // Enter goes forward over b to c, Up goes back over b to a, and filling a goes forward over b
  // once more; that makes the three WHEN calls. The C then ends READ.
  PushKeys({kEnter, kUp, "A", "C"});
  ReadGets();
  EXPECT_EQ(gWhenCalls, 3);
  EXPECT_EQ(a.str(), "A");
  EXPECT_EQ(c.str(), "C");
  EXPECT_FALSE(platform::KeyAvailable());
}

TEST_F(ReadGetsMore, FunctionsEAndZWhileEditing) {
  base::PString<6> text("ab");
  SayGet(1, 2, "", text, GetText, 6, 0);
  PICTURE("@E");
  PushKeys({"c", kEnter});
  ReadGets();
  EXPECT_EQ(text.str(), "abc   ") << "editing starts after the last character";
  std::int16_t n = 0;
  SayGet(1, 2, "", n, GetInt16, 4, 0);
  PICTURE("@Z");
  // The zero is shown as blanks as soon as PICTURE is applied, before READ starts.
  EXPECT_EQ(ScreenAt(2, 1, 4), "    ");
  PushKeys({"7", kEnter});
  ReadGets();
  EXPECT_EQ(n, 7);
}

TEST_F(ReadGetsMore, AfterReadTheFieldsTakeTheLabelColour) {
  base::PString<3> a("abc");
  screen::LeftDelimiter = "[";
  screen::RightDelimiter = "]";
  screen::SayColor = 0x1E;
  screen::GetColor = 0x4F;
  SayGet(1, 2, "A", a, GetText, 0, 0);
  PushKeys({kEnter});
  ReadGets();
  // The brackets stood in columns 2 and 6; after READ they are blanks again and the text between
  // them has not moved.
  EXPECT_EQ(ScreenAt(2, 1, 6), "A abc ");
  for (int col = 3; col <= 5; ++col) EXPECT_EQ(AttrAt(2, col), 0x1E) << col;
}

}  // namespace

namespace {

using namespace forms_test;
using namespace screen;

class ReadGetsBadInput : public Forms {};

TEST_F(ReadGetsBadInput, NothingOverrunsAVariableOrCrashes) {
  // A picture far longer than the variable: the field grows, the value stored
  // keeps the variable's size.
  base::PString<2> tiny("ab");
  SayGet(1, 2, "", tiny, GetText, 2, 0);
  // The picture asks for 300 places but the field stops at 255. The four characters typed all fit
  // in it, yet just the first two may be stored in the variable.
  PICTURE(std::string(300, 'X'));
  EXPECT_EQ(LastGet()->End - LastGet()->Start + 1, 255);
  PushKeys({"wxyz", kEnter});
  ReadGets();
  EXPECT_EQ(tiny.str(), "wx");
  EXPECT_EQ(tiny.len, 2);

  // More decimals than the width: the value shows as asterisks and is kept
  // unless something is typed.
  double r = 1.5;
  SayGet(1, 2, "", r, GetReal, 2, 5);
  EXPECT_EQ(ScreenAt(2, 1, 2), "**");
  PushKeys({kEnter});
  ReadGets();
  EXPECT_EQ(r, 1.5);
  SayGet(1, 2, "", r, GetReal, 2, 5);
  PushKeys({"1.", kEnter});
  ReadGets();
  EXPECT_EQ(r, 0) << "what was typed is stored, as far as it reads as a number";
  platform::FlushKeys();
  std::int16_t wide = 12345;
  SayGet(1, 2, "", wide, GetInt16, 3, 0);
  // 12345 does not fit three places. Enter without typing must not store the text shown in its
  // place.
  PushKeys({kEnter});
  ReadGets();
  EXPECT_EQ(wide, 12345);

  // Settings of the most recent GET with none defined, READ with none.
  PICTURE("@!");
  SetRange("1", "2");
  SetRequired();
  ClearOnFirstKey();
  ClearGets();
  ReadGets();
  EXPECT_EQ(ReadResult, 0);
  EXPECT_EQ(base::ErrorCode, 0);

  // A range given to a date in its own layout.
  base::PString<8> date("  /  /  ");
  SayGet(1, 2, "", date, GetDate, 0, 0);
  // The limits are compared as dates. As text, "01/01/97" would lie between the two limits and be
  // accepted.
  SetRange("01/01/96", "12/31/96");
  screen::RangeMessages = false;
  // Both entries fill the field, so no Enter is needed. The first is refused and leaves the cursor
  // at the start; the second equals the lower limit, which belongs to the range.
  PushKeys({"010197", "010196"});
  CountTones();
  ReadGets();
  EXPECT_EQ(date.str(), "01/01/96") << "97 is past the range";
  EXPECT_EQ(Tones(), 1);
}

}  // namespace
