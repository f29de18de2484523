// Field tables: definitions, the numbered errors with exit code 10, the
// conversion between edit texts and bound variables, validation and the key
// loop, driven by key scripts on a headless screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/direct_video.h"
#include "base/mouse_keys.h"
#include "base/real48.h"
#include "base/virtual_screens.h"
#include "browser/field_read.h"
#include "browser/field_tables.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/presenter.h"
#include "platform/video.h"
#include "tests/support/headless_screen.h"
#include "tests/support/temp_dir.h"

using namespace browser;

namespace {

// Each word carries the scan code in its high byte and the character in its low byte. Tab, Enter,
// Esc and Backspace have a character (0x1C0D ends in 0D, carriage return); the arrows, Home, End,
// Ins, Del, F10 and the Alt keys have 0 there.
constexpr std::uint16_t kTab = 0x0F09, kEnter = 0x1C0D, kEsc = 0x011B, kBackspace = 0x0E08, kHome = 0x4700,
                        kEnd = 0x4F00, kLeft = 0x4B00, kDel = 0x5300, kIns = 0x5200, kF10 = 0x4400,
                        kAltE = 0x1200, kAltD = 0x2000, kUp = 0x4800, kRight = 0x4D00;

// One step of a key script. The constructors are implicit so that a brace list can mix typed text
// and key words, as in {kHome, kRight, "b"}; an empty text means that word is the key.
struct Key {
  std::string text;
  std::uint16_t word = 0;
  Key(const char* t) : text(t) {}               // NOLINT
  Key(std::uint16_t w) : word(w) {}              // NOLINT
  Key(int w) : word(static_cast<std::uint16_t>(w)) {}  // NOLINT
};

// Queues the whole script before the table is read, since nothing can type while Read_Table runs.
// A character goes in with a zero high byte; the cast through uint8_t keeps one above 127 from
// being sign-extended into that byte.
void PushKeys(const std::vector<Key>& keys) {
  for (const Key& k : keys) {
    if (k.text.empty()) platform::PushKeyWord(k.word);
    else
      for (char c : k.text) platform::PushKeyWord(static_cast<std::uint8_t>(c));
  }
}

// Row and column count from 1, as in the calls that place fields, while substr counts from 0:
// column 10 with length 13 reads bytes 9 to 21.
std::string ScreenAt(int row, int col, int len) {
  return platform::ScreenRowBytes(row).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(len));
}

// The texts of the module's messages, as seen while they wait for their key.
std::vector<std::string> Prompts;
// SetUp hooks this into MousePostHook. Each call that finds text on row 24 adds one entry without
// the surrounding blanks, so the size of Prompts tells how many messages were waiting; a blank row
// adds nothing.
void NotePrompt(std::uint8_t&) {
  std::string row = platform::ScreenRowBytes(24);
  std::size_t b = row.find_first_not_of(' '), e = row.find_last_not_of(' ');
  if (b != std::string::npos) Prompts.push_back(row.substr(b, e - b + 1));
}

class FieldTables : public ::testing::Test {
 protected:
  // The module's state is global, so everything a test may have altered is put back here. The
  // tests that loop over case tables also call this by hand for each row.
  void SetUp() override {
    StartHeadlessScreen();
    base::DirectVideoInit();
    base::VirtualScreensInit();
    base::MouseKeysInit();
    platform::FlushKeys();
    // A table left over from an earlier test is given up first. The conditions are tested in this
    // order because Current_Table() may be null, and Dispose_fields without fields is error 10,
    // which ends the process.
    if (TablesCreated && Current_Table() && Current_Table()->Created) Dispose_fields();
    FieldTablesInit();
    // Set_Field_Defaults changes these globals, so a test that calls it would otherwise pass its
    // flags on to the fields of the next one.
    DefaultOptions = kMayBeEmpty | kBlankZero;
    DefaultAllowed = OnlyNul();
    DefaultForbidden = OnlyNul();
    Prompts.clear();
    base::MousePostHook = NotePrompt;
  }
  // Takes NotePrompt out of the hook and drops unread keys, so that a failed test cannot feed its
  // leftover script to the next.
  void TearDown() override {
    base::ResetMouseHooks();
    platform::FlushKeys();
  }
};

// One field on row 5 from column 10, linked to itself, ended by F10.
void OneField(int fields = 1) {
  Create_Fields(fields);
  for (int i = 1; i <= fields; ++i) {
    auto id = static_cast<std::uint8_t>(i);
    // The links form a ring. With three fields, field 1 gets next 2 and prev (1 + 3 - 2) % 3 + 1 =
    // 3, and field 3 gets next 3 % 3 + 1 = 1 and prev 2. A single field gets itself both ways.
    auto next = static_cast<std::uint8_t>(i % fields + 1);
    auto prev = static_cast<std::uint8_t>((i + fields - 2) % fields + 1);
    // Up and left lead to the previous field, down and right to the next. Field i stands on row 4
    // + i, so the third one is checked on row 7.
    Add_Field(id, prev, next, prev, next, 10, 4 + i);
  }
}

// ---- conversion through the screen ------------------------------------

struct StringCase {
  const char* name;
  const char* start;
  const char* picture;
  // Flags for this field alone; the test adds kMayBeEmpty to them.
  std::uint8_t flags;
  bool insert;
  std::vector<Key> keys;  // typed before F10
  const char* shown;      // the field on the screen after F10
  const char* stored;
};

// Runs each row as a table of its own and checks both ends of the conversion, the screen and the
// bound variable. In the row that types "a/9" after "0115", the a and the slash are refused and 9
// takes the fifth place: the screen shows 01/15/9 and the variable holds 01159, without the
// picture's slashes.
TEST_F(FieldTables, StringFieldsShowTypeAndStoreThroughTheirPicture) {
  const StringCase cases[] = {
      {"right-justified shows blank then 7", "7", "**", kRightJust, true, {}, " 7", "7"},
      {"left-justified shows 7 then blank", "7", "**", 0, true, {}, "7 ", "7"},
      {"date digits merge into the picture", "011590", "##/##/##", 0, true, {}, "01/15/90", "011590"},
      {"letters and slashes refused in # places", "0115", "##/##/##", 0, true, {"a/9"}, "01/15/9 ", "01159"},
      {"insert in the middle", "ac", "*****", 0, true, {kHome, kRight, "b"}, "abc  ", "abc"},
      {"overwrite at the end appends, never beyond", "abcd", "*****", 0, false, {"xyz"}, "abcdz", "abcdz"},
      {"backspace and delete (the cursor stands on the last of a full field)", "abcde", "*****", 0, true,
       {kBackspace, kHome, kDel}, "bce  ", "bce"},
      {"clear on first key", "old", "*****", kClearFirstKey, true, {"new"}, "new  ", "new"},
      {"upper-cased under !", "", "!!!", 0, true, {"aB1"}, "AB1", "AB1"},
      {"@ takes letters, not digits", "", "@@@", 0, true, {"a1b"}, "ab ", "ab"},
      {"right-justified typing grows to the left", "", "*****", kRightJust, true, {"123"}, "  123", "123"},
      {"right-justified overwrite of an empty field", "", "***", kRightJust, false, {"12"}, "  2", "2"},
      {"Alt-D clears the field", "abc", "*****", 0, true, {kAltD, "z"}, "z    ", "z"},
      {"a full field of one takes the new character", "a", "*", 0, true, {kHome, "b"}, "b", "b"},
      {"a full field beeps", "abc", "***", 0, true, {"d"}, "abc", "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework runs SetUp once per test, not once per row, so each row asks for its own fresh
    // state.
    SetUp();
    base::PString<80> var(c.start);
    OneField();
    // Must come before Field_String: a field takes the defaults when it is bound, and later
    // changes to them do not reach it.
    Set_Field_Defaults(c.flags | kMayBeEmpty);
    Field_String(1, var, c.picture);
    Current_Table()->InsertOn = c.insert;
    std::vector<Key> keys = c.keys;
    // F10 accepts the field and ends the table; without it the loop would go on to read from an
    // empty queue.
    keys.push_back(kF10);
    PushKeys(keys);
    Read_Table(1);
    EXPECT_EQ(ScreenAt(5, 10, static_cast<int>(std::strlen(c.picture))), c.shown);
    EXPECT_EQ(var.str(), c.stored);
    Dispose_fields();
  }
}


// ---- numbers: conversion and validation --------------------------------

struct NumberCase {
  const char* typed;
  // The rows expect both 0, 0 and 10, 5 to leave 2147483647 as the upper limit, while 10, 20 and
  // -5, 5 are taken as given.
  std::int32_t min, max;
  bool valid;
  const char* message;  // empty: none
  std::int32_t stored;
};

// Covers the two ways a number is refused: text that is no LongInt, such as 1e5, a lone minus or
// 2147483648, which is one too large, and a proper number outside the limits.
TEST_F(FieldTables, LongIntFieldsValidateTheirTextAndRange) {
  const NumberCase cases[] = {
      {"123", 0, 0, true, "", 123},
      {"2147483647", 0, 0, true, "", 2147483647},
      {"2147483648", 0, 0, false, "Invalid number - press any key ... and make correction!", 0},
      {"21474836470", 0, 0, false, "Invalid number - press any key ... and make correction!", 0},
      {"-5", 0, 0, false, "Error value must be in the range 0 to 2147483647 - press any key & correct", 0},
      {"1e5", 0, 0, false, "Invalid number - press any key ... and make correction!", 0},
      {"1.5", 0, 0, false, "Invalid number - press any key ... and make correction!", 0},
      {"-", 0, 0, false, "Invalid number - press any key ... and make correction!", 0},
      {"7", 10, 5, false, "Error value must be in the range 10 to 2147483647 - press any key & correct", 0},
      {"12", 10, 20, true, "", 12},
      {"21", 10, 20, false, "Error value must be in the range 10 to 20 - press any key & correct", 0},
      {"-3", -5, 5, true, "", -3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    SetUp();
    std::int32_t n = 0;
    OneField();
    Set_Field_Defaults(kMayBeEmpty | kBlankZero);
    Field_LongInt(1, &n, "", c.min, c.max);
    // An empty picture gives eleven places, the length of -2147483648. The eleven digits of
    // 21474836470 therefore fit the field and are refused only when converted.
    EXPECT_EQ(Field_Of(1)->Picture, "###########");
    // Type the text and accept; a refused text gets its message, Esc restores
    // the variable's text, and a second F10 accepts that.
    PushKeys({c.typed, kF10});
    if (!c.valid) PushKeys({kEsc, kF10});
    Read_Table(1);
    if (c.valid) {
      EXPECT_TRUE(Prompts.empty());
    } else {
      // An assertion that stops the test, because Prompts[0] below may only be read when an entry
      // exists.
      ASSERT_EQ(Prompts.size(), 1u);
      EXPECT_EQ(Prompts[0], c.message);
    }
    // Refused rows expect 0, the value n started with, which shows that the bad text never reached
    // the variable.
    EXPECT_EQ(n, c.stored);
    Dispose_fields();
  }
}

// Binds a byte, an integer, a real and a date, then checks the way out (variable to text to
// screen), the way back by retyping, and two refusals that must leave the variables alone.
TEST_F(FieldTables, OtherKindsConvertTheirVariablesBothWays) {
  OneField(4);
  std::uint8_t b = 200;
  std::int16_t i = -42;
  base::Real48 r(12.5);
  std::uint16_t d = 36538;  // 15 January 2000
  Field_Value(1, kFieldByte, &b, "###", 255, 0, 255);
  Field_Value(2, kFieldInteger, &i, "######", 255, -32768, 32767);
  Field_Value(3, kFieldReal, &r, "#####.##", 2, 0, 99999);
  Field_Value(4, kFieldDate, &d, "##/##/####", 255, 1, 65378, 6);
  // Asks for neither right-justification nor a forbidden point, yet the checks below find both in
  // force on this field with implied decimals.
  Set_Field_Options(3, kMayBeEmpty, OnlyNul(), OnlyNul());
  EXPECT_EQ(Field_Of(1)->Text, "200");
  EXPECT_EQ(Field_Of(2)->Text, "-42");
  // With two implied decimals 12.5 becomes the digits 1250; the point of the picture then shows
  // them as 12.50.
  EXPECT_EQ(Field_Of(3)->Text, "1250");  // implied decimals: the picture holds the point
  EXPECT_TRUE(Field_Of(3)->RightJust);   // forced for implied decimals
  EXPECT_TRUE(InSet(Field_Of(3)->Forbidden, '.'));
  EXPECT_EQ(Field_Of(4)->Text, "15012000");
  Show_All_Fields();
  EXPECT_EQ(ScreenAt(7, 10, 8), "   12.50");
  EXPECT_EQ(ScreenAt(8, 10, 10), "15/01/2000");
  // Retype each and store.
  PushKeys({kAltD, "17", kTab, kAltD, "-300", kTab, kAltD, "4321", kTab, kAltD, "29022000", kF10});
  // Tab follows the ring through fields 1 to 4 in order. The digits 4321 typed into the real field
  // come back as 43.21, the last two being the decimals.
  Read_Table(1);
  EXPECT_TRUE(Prompts.empty()) << Prompts[0];
  EXPECT_EQ(b, 17);
  EXPECT_EQ(i, -300);
  // A 48-bit real has a shorter mantissa than a double, so 43.21 is compared with a tolerance and
  // not for equality.
  EXPECT_NEAR(static_cast<double>(r), 43.21, 1e-9);
  // The date is kept as a count of days: 29 February lies 45 days after 15 January, and 36538 + 45
  // = 36583.
  EXPECT_EQ(d, 36583);  // 29 February 2000
  // A date that does not exist, and a byte beyond its range, typed over in
  // overwrite mode (Alt-D would store the empty text at once); Esc on each
  // message brings the stored value back.
  Current_Table()->InsertOn = false;
  // Starts in field 4: 31 typed over 29 makes 31 February, which F10 refuses. Esc answers the
  // message, three Ups lead from field 4 to field 1, and 300 typed over 17 is refused as well. The
  // last F10 meets only restored texts and ends the table.
  PushKeys({kHome, "31", kF10, kEsc, kUp, kUp, kUp, kHome, "300", kF10, kEsc, kF10});
  Read_Table(4);
  ASSERT_EQ(Prompts.size(), 2u);
  EXPECT_EQ(Prompts[0], "Error format is DD/MM/YYYY  - press any key ... and make correction!");
  EXPECT_EQ(Prompts[1], "Error value must be in the range 0 to 255 - press any key & correct");
  EXPECT_EQ(d, 36583);
  EXPECT_EQ(b, 17);
  EXPECT_EQ(Field_Of(1)->Text, "17");
}

// ---- the key loop --------------------------------------------------------

std::vector<std::uint8_t> EnterLog;
// What LogEnter hands back as its result. SetUp resets neither this nor EnterLog, so a test that
// installs LogEnter sets both first.
std::uint8_t EnterResult = 0;
void LogEnter(std::uint8_t& fieldId, std::uint8_t& result) {
  EnterLog.push_back(fieldId);
  result = EnterResult;
}

// Starting at field 2, Tab leads to 3, Enter wraps to 1, Tab leads to 2 and Up back to 1. The log
// has five entries for four moves because the starting field is entered too.
TEST_F(FieldTables, MovesAlongLinksRunningTheEnterProcedure) {
  base::PString<5> a("a"), b("b"), c("c");
  OneField(3);
  Field_String(1, a, "*****");
  Field_String(2, b, "*****");
  Field_String(3, c, "*****");
  EnterLog.clear();
  EnterResult = 0;
  Set_Enter_Proc(LogEnter);
  PushKeys({kTab, kEnter, kTab, kUp, kF10});
  Read_Table(2);
  EXPECT_EQ(EnterLog, (std::vector<std::uint8_t>{2, 3, 1, 2, 1}));
  EXPECT_EQ(Current_Table()->Current, 1);
}

TEST_F(FieldTables, EnterProcedureResult99EndsBeforeTheCursorShows) {
  base::PString<5> a("a");
  OneField();
  Field_String(1, a, "*****");
  EnterLog.clear();
  EnterResult = 99;
  Set_Enter_Proc(LogEnter);
  Read_Table(1);  // no key is read: an empty queue would end the run
  EXPECT_TRUE(Table_Ended());
  // One entry: the procedure ran for the starting field and its result 99 ended the table there.
  EXPECT_EQ(EnterLog.size(), 1u);
}

TEST_F(FieldTables, RequiredStringFieldKeepsTheCursorWithABeepOnly) {
  base::PString<5> a(""), b("b");
  OneField(2);
  Field_String(1, a, "*****");
  Field_String(2, b, "*****");
  // Options of 0 take away the kMayBeEmpty that the field got from the defaults when it was bound.
  Set_Field_Options(1, 0, OnlyNul(), OnlyNul());  // not empty
  // The tone count keeps running, so it is read beforehand and only the difference counts.
  int tones = platform::RecordedTones();
  // The first Tab finds field 1 empty and only beeps; after x the second Tab moves on, and F10
  // ends the table in field 2.
  PushKeys({kTab, "x", kTab, kF10});
  Read_Table(1);
  EXPECT_GT(platform::RecordedTones(), tones);
  EXPECT_TRUE(Prompts.empty());
  EXPECT_EQ(a.str(), "x");
  EXPECT_EQ(Current_Table()->Current, 2);
}

// Feeds single keys to Process_Field_Key without Read_Table, so that the screen and the tone count
// can be checked after each key.
TEST_F(FieldTables, RestrictedFieldRefusesOtherKeysWithoutRedisplay) {
  base::PString<13> money("12.50");
  OneField();
  Field_String(1, money, "*************");
  Set_Field_Options(1, kMayBeEmpty | kRightJust | kClearFirstKey, MakeCharSet("-.0123456789"), OnlyNul());
  Show_All_Fields();
  // Paint over the field: a refused key must not show it again.
  base::FastWriteStr(10, 5, 7, 0, "XXXXXXXXXXXXX");
  int tones = platform::RecordedTones();
  platform::PushKeyWord(kHome);
  // Read_Table would choose the starting field; here it has to be set by hand before a key is
  // processed.
  Current_Table()->Current = 1;
  Process_Field_Key();
  EXPECT_EQ(platform::RecordedTones(), tones + 1);
  EXPECT_EQ(ScreenAt(5, 10, 13), "XXXXXXXXXXXXX");
  platform::PushKeyWord('a');  // a character outside the set: also refused with a beep
  Process_Field_Key();
  EXPECT_EQ(platform::RecordedTones(), tones + 2);
  EXPECT_EQ(ScreenAt(5, 10, 13), "XXXXXXXXXXXXX");
  platform::PushKeyWord(kLeft);  // a pass key acts and shows the field
  Process_Field_Key();
  // Right-justified in 13 places: eight blanks and the five characters of 12.50.
  EXPECT_EQ(ScreenAt(5, 10, 13), "        12.50");
}

// Runs the same script twice, answering n and then Y. Only the second round may empty the
// variables and take the cursor from field 2 back to field 1.
TEST_F(FieldTables, EraseAllAsksAndClearsOnlyOnYes) {
  base::PString<5> a("a"), b("b");
  OneField(2);
  Field_String(1, a, "*****");
  Field_String(2, b, "*****");
  EnterLog.clear();
  EnterResult = 0;
  Set_Enter_Proc(LogEnter);
  PushKeys({kTab, kAltE, "n", kF10});
  Read_Table(1);
  EXPECT_EQ(a.str(), "a");
  EXPECT_EQ(b.str(), "b");
  ASSERT_EQ(Prompts.size(), 1u);
  EXPECT_EQ(Prompts[0], "Erase all entries!  Are you sure? (Y/N)");
  EnterLog.clear();
  PushKeys({kTab, kAltE, "Y", kF10});
  Read_Table(1);
  EXPECT_EQ(a.str(), "");
  EXPECT_EQ(b.str(), "");
  EXPECT_EQ(Current_Table()->Current, 1);
  EXPECT_EQ(EnterLog, (std::vector<std::uint8_t>{1, 2}));  // no enter procedure for field 1
}

// In insert mode the third character fills field 1 and the cursor moves on by itself, so x lands
// in field 2.
TEST_F(FieldTables, AutoAdvanceOnlyInInsertMode) {
  base::PString<3> a(""), b("");
  OneField(2);
  Set_Field_Defaults(kMayBeEmpty | kAutoAdvance);
  Field_String(1, a, "***");
  Field_String(2, b, "***");
  PushKeys({"abc", "x", kF10});
  Read_Table(1);
  EXPECT_EQ(a.str(), "abc");
  EXPECT_EQ(b.str(), "x");
  a = "";
  b = "";
  Show_All_Fields();
  // Ins switches to overwrite mode, where the cursor stays on the last place and x replaces c,
  // giving abx. The second Ins switches insert mode on again.
  PushKeys({kIns, "abc", "x", kIns, kF10});  // overwrite mode: stays, x overwrites the last
  Read_Table(1);
  EXPECT_EQ(a.str(), "abx");
  EXPECT_EQ(b.str(), "");
}

TEST_F(FieldTables, EscEndsTheTableWithoutStoringTheField) {
  base::PString<5> a("a");
  OneField();
  Field_String(1, a, "*****");
  // The typed bc is in the field's text when Esc comes, but the variable keeps its a.
  PushKeys({"bc", kEsc});
  Read_Table(1);
  EXPECT_TRUE(Table_Ended());
  EXPECT_EQ(a.str(), "a");
  // With the exit switched off, Esc costs one beep and the loop goes on until F10.
  Set_Esc_Exit(false);
  int tones = platform::RecordedTones();
  PushKeys({kEsc, kF10});
  Read_Table(1);
  EXPECT_EQ(platform::RecordedTones(), tones + 1);
}

// ---- definitions and errors -----------------------------------------------

TEST_F(FieldTables, AddFieldKeepsLinksBeyondTheFieldCount) {
  Create_Fields(10);
  // The down link 99 lies past the ten fields and is kept as 0; the three links within range stay
  // as given.
  Add_Field(3, 5, 99, 2, 4, 1, 1);
  EXPECT_EQ(Field_Of(3)->UpLink, 5);
  EXPECT_EQ(Field_Of(3)->DownLink, 0);
  EXPECT_EQ(Field_Of(3)->LeftLink, 2);
  EXPECT_EQ(Field_Of(3)->RightLink, 4);
  std::int32_t n = 0;
  Field_LongInt(4, &n, "", 10, 5);
  EXPECT_EQ(Field_Of(4)->Smallest, 10);
  EXPECT_EQ(Field_Of(4)->Largest, 2147483647.0);
  // A maximum of 0 gives the full upper limit even though it lies above the minimum of -7.
  Field_LongInt(5, &n, "###", -7, 0);
  EXPECT_EQ(Field_Of(5)->Largest, 2147483647.0);
  EXPECT_EQ(Field_Of(5)->MaxLen, 3);
  // Defaults set after binding change no field.
  base::PString<5> s;
  Field_String(6, s, "*****");
  Set_Field_Defaults(kRightJust);
  EXPECT_FALSE(Field_Of(6)->RightJust);
  EXPECT_TRUE(Field_Of(6)->MayBeEmpty);
}

// Needs no screen or table, since Field_Error_Text only builds the string. The texts are compared
// letter by letter, spacing included; numbers whose text has no value in it pass 0.
TEST(FieldErrorTexts, NumberedTexts) {
  const struct { int n; long v; const char* text; } cases[] = {
      {1, 0, "Error 1: Invalid value of 0 in Create_Fields with a MaxInputFields of 40"},
      {1, 41, "Error 1: Invalid value of 41 in Create_Fields with a MaxInputFields of 40"},
      {3, 0, "Error 3 : Field operation not allowed before before Create_Fields"},
      {4, 17, "Error 4 : Field ID: 17 out of range"},
      {6, 2, "Error 6 : Invalid X or Y value defined in Add_Field ID: 2"},
      {10, 0, "Error 10 : Cannot Dispose_fields, no fields exist"},
      {14, 0, "Error 14 : call Create_Tables or Create_Fields first"},
      {99, 0, "Aborting"},
  };
  for (const auto& c : cases) EXPECT_EQ(Field_Error_Text(c.n, c.v), c.text);
  // Sets the amount of free heap the platform reports, so that the text has a known figure. It is
  // put back below because later tests in this process read the same setting.
  platform::SetMaxAvail(1000);
  EXPECT_EQ(Field_Error_Text(2, 342), "Error 2 : Insufficient Memory on Heap. Available 1000. Required 342");
  platform::SetMaxAvail(platform::kDefaultMaxAvail);
}

// Misuse in a child: the error text on row 12 (read from the screen dump) and
// exit code 10, after a key that stays unread.
void MisuseInChild(int what, const std::string& dump) {
  setenv("DEPR_SCREEN_DUMP", dump.c_str(), 1);
  StartHeadlessScreen();
  base::DirectVideoInit();
  base::VirtualScreensInit();
  base::MouseKeysInit();
  FieldTablesInit();
  // The forked child inherits the parent's globals, so a table made by an earlier test would
  // otherwise count as existing here.
  TablesCreated = false;
  platform::PushKeyWord('k');
  switch (what) {
    case 0: Create_Fields(0); break;
    case 1: Create_Fields(41); break;
    // X is 81, one past the 80 columns; the next case takes row 26, one past the 25 rows, and
    // expects the same error.
    case 2: Create_Fields(3); Add_Field(2, 1, 1, 1, 1, 81, 1); break;
    case 3: Create_Fields(3); Add_Field(2, 1, 1, 1, 1, 1, 26); break;
    case 4: Create_Fields(3); Dispose_fields(); Dispose_fields(); break;
    case 5: Set_Beep(false); break;
    case 6: Create_Fields(3); Check_Field_ID(4); break;
    case 7: platform::SetMaxAvail(100); Create_Fields(3); break;
    // Table 2 is active but has no fields, so reading it gives error 3 and not error 14.
    case 8: Create_Tables(2); Activate_Table(2); Read_Table(1); break;
    case 9: Create_Tables(2); Activate_Table(3); break;
  }
  // Reached only when the misuse went unnoticed; exit code 0 then fails the check for code 10.
  std::exit(0);
}

TEST(FieldErrors, MisuseShowsItsTextOnRow12AndEndsWithCode10) {
  const struct { int what; const char* text; } cases[] = {
      {0, "Error 1: Invalid value of 0 in Create_Fields with a MaxInputFields of 40"},
      {1, "Error 1: Invalid value of 41 in Create_Fields with a MaxInputFields of 40"},
      {2, "Error 6 : Invalid X or Y value defined in Add_Field ID: 2"},
      {3, "Error 6 : Invalid X or Y value defined in Add_Field ID: 2"},
      {4, "Error 10 : Cannot Dispose_fields, no fields exist"},
      {5, "Error 14 : call Create_Tables or Create_Fields first"},
      {6, "Error 4 : Field ID: 4 out of range"},
      {7, "Error 2 : Insufficient Memory on Heap. Available 100. Required 196"},
      {8, "Error 3 : Field operation not allowed before before Create_Fields"},
      {9, "Error 13 : Cannot Activate_Table - Table outside range"},
  };
  // The child is forked from here: it writes its dump in this test's own
  // directory, which no other test process shares.
  GTEST_FLAG_SET(death_test_style, "fast");
  testsupport::TempDir tmp("field-errors-");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string dump = tmp.Path("screen.txt");
    // All rows use the same path, so the old dump goes first: a child that writes none must not
    // pass on its predecessor's text.
    std::remove(dump.c_str());
    EXPECT_EXIT(MisuseInChild(c.what, dump), ::testing::ExitedWithCode(10), "");
    std::ifstream in(dump);
    std::string line;
    // The empty body only counts lines; afterwards line holds row 12.
    for (int row = 1; row <= 12 && std::getline(in, line); ++row) {
    }
    // Compares just the length of the expected text, because the rest of the row may follow it in
    // the dump.
    EXPECT_EQ(line.substr(0, std::strlen(c.text)), c.text);
    in.close();
    std::remove(dump.c_str());
  }
}

}  // namespace
