/*
 * Defines entry fields through SayGet on a headless screen and checks the record, the screen cells
 * and the error state that result. A test sets the settings it needs, calls SayGet, reads the
 * newest record through LastGet and often calls ClearGets before the next case. Refused calls show
 * in base::ErrorCode and in a get count that stays as it was. The Forms fixture sets the shared
 * settings before each test and puts many of them back after it.
 */
#include <string>

#include "screen/tests/forms_fixture.h"

namespace {

using forms_test::Forms;
using forms_test::ScreenAt;
using namespace screen;

class GetDefs : public Forms {};

// A length of 0 takes the width of the type itself, such as 6 for GetInt16, enough for "-32768".
// With a given length the limits must also fit the field: GetInt16 in 5 columns allows 32767 but
// only -9999, since the sign takes a column. Rows with hasRange false leave the limits unchecked.
TEST_F(GetDefs, IntegerGetsTakeTheirWidthAndRangeByType) {
  struct Case {
    std::uint8_t type, len;
    int width;
    bool hasRange;
    const char* min;
    const char* max;
  };
  const Case cases[] = {
      {GetByte, 1, 1, false, "", ""},        {GetByte, 2, 2, true, "0", "99"},
      {GetByte, 0, 3, true, "0", "255"},     {GetInt8, 2, 2, false, "", ""},
      {GetInt8, 0, 3, true, "-99", "127"},   {GetInt8, 4, 4, true, "-128", "127"},
      {GetWord, 1, 1, false, "", ""},        {GetWord, 3, 3, true, "0", "999"},
      {GetWord, 0, 5, true, "0", "65535"},   {GetInt16, 4, 4, false, "", ""},
      {GetInt16, 5, 5, true, "-9999", "32767"}, {GetInt16, 0, 6, true, "-32768", "32767"},
      {GetInt32, 9, 9, false, "", ""},       {GetInt32, 10, 10, true, "-999999999", "2147483647"},
      {GetInt32, 0, 11, true, "-2147483648", "2147483647"},
  };
  std::uint8_t b = 0;
  std::int8_t i8 = 0;
  std::uint16_t w = 0;
  std::int16_t i16 = 0;
  std::int32_t i32 = 0;
  // The variable must match the field type, as SayGet refuses a mismatch with error 220.
  for (const Case& c : cases) {
    GetVar v;
    switch (c.type) {
      case GetByte: v = b; break;
      case GetInt8: v = i8; break;
      case GetWord: v = w; break;
      case GetInt16: v = i16; break;
      default: v = i32; break;
    }
    SayGet(1, 1, "", v, c.type, c.len, 0);
    const GetRec* g = LastGet();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Width, c.width) << int(c.type) << "/" << int(c.len);
    EXPECT_EQ(g->HasRange, c.hasRange) << int(c.type) << "/" << int(c.len);
    if (c.hasRange) {
      EXPECT_EQ(g->RangeMin, c.min) << int(c.type) << "/" << int(c.len);
      EXPECT_EQ(g->RangeMax, c.max) << int(c.type) << "/" << int(c.len);
    }
    ClearGets();
  }
}

TEST_F(GetDefs, TemplatesOfRealDateAndTimeGets) {
  double real = 0;
  base::PString<10> date;
  base::PString<8> time;
  // Twelve columns with 2 decimals leave 12 - 2 - 1 = 9 places before the point.
  SayGet(1, 1, "", real, GetReal, 12, 2);
  EXPECT_EQ(LastGet()->Template, "#########.##");
  EXPECT_EQ(LastGet()->Width, 12);
  ClearGets();
  struct DateCase { std::uint8_t format; bool century; const char* tmpl; };
  // The format number sets the separator and the place of the year, and the century widens the
  // year from 2 to 4 digits, so the width grows from 8 to 10. Format 1 has the year first:
  // "9999.99.99".
  const DateCase dates[] = {{0, false, "99/99/99"}, {2, true, "99/99/9999"}, {1, false, "99.99.99"},
                            {1, true, "9999.99.99"}, {3, false, "99-99-99"}, {5, true, "99.99.9999"}};
  for (const DateCase& d : dates) {
    base::DateFormat = d.format;
    base::CenturyOn = d.century;
    SayGet(1, 1, "", date, GetDate, 0, 0);
    EXPECT_EQ(LastGet()->Template, d.tmpl) << int(d.format) << d.century;
    EXPECT_EQ(LastGet()->Width, d.century ? 10 : 8);
    ClearGets();
  }
  // The loop ends with format 5, and the fixture has no line that assigns DateFormat, so it is put
  // back here.
  base::DateFormat = 0;
  base::CenturyOn = false;
  // Length 5 drops the seconds. The last argument, 1, is not kept for a time: Opt stays 0.
  SayGet(1, 1, "", time, GetTime, 5, 1);
  EXPECT_EQ(LastGet()->Template, "99:99");
  EXPECT_EQ(LastGet()->Opt, 0);
  ClearGets();
  SayGet(1, 1, "", time, GetTime, 0, 0);
  EXPECT_EQ(LastGet()->Template, "99:99:99");
}

TEST_F(GetDefs, FieldPlacementAndWhatIsShown) {
  std::int8_t minus5 = -5;
  std::int16_t big = 12345;
  base::PString<20> text("abc");
  bool flag = true;
  std::int32_t memo = 7;
  // A memo get is refused while this hook is null, so an empty one is enough to define it.
  base::MemoFieldHook = [](std::int32_t&, const std::string&) {};
  // The label fills columns 10 to 15, so the field starts at 16. Its 3 columns hold -5 set to the
  // right, which puts a blank after the colon.
  SayGet(10, 3, "Label:", minus5, GetInt8, 0, 0);
  EXPECT_EQ(LastGet()->Start, 16);
  EXPECT_EQ(LastGet()->End, 18);
  EXPECT_EQ(ScreenAt(3, 10, 9), "Label: -5");
  SayGet(10, 4, "", big, GetInt16, 3, 0);
  EXPECT_EQ(ScreenAt(4, 10, 3), "***") << "a number wider than the field";
  SayGet(10, 5, "T ", text, GetText, 0, 0);
  EXPECT_EQ(LastGet()->Width, 3) << "the present length of the text";
  EXPECT_EQ(ScreenAt(5, 10, 6), "T abc ");
  SayGet(10, 6, "", flag, GetLogical, 0, 0);
  SayGet(12, 6, "", memo, GetMemo, 0, 0);
  EXPECT_EQ(ScreenAt(6, 10, 7), "Y MEMO ");
  EXPECT_EQ(forms_test::AttrAt(3, 16), 0x07) << "not framed: the value in the label colour";
  ShowGet(1, true);
  EXPECT_EQ(forms_test::AttrAt(3, 16), 0x70) << "framed: the field colour";
  // The left delimiter takes column 16, right after the label, and moves the field to 17 to 19;
  // the right one stands in column 20.
  screen::LeftDelimiter = "[";
  screen::RightDelimiter = "]";
  SayGet(10, 7, "Label:", minus5, GetInt8, 0, 0);
  EXPECT_EQ(LastGet()->Start, 17);
  ShowGet(LastGet()->Index, true);
  EXPECT_EQ(ScreenAt(7, 10, 11), "Label:[ -5]");
}

TEST_F(GetDefs, ATextGetNeverOutgrowsItsVariable) {
  // The capacity of a PString limits the width. A std::string has no such limit of its own, so
  // GetVar is given one, here 3.
  base::PString<5> small("abcde");
  std::string s = "xy";
  SayGet(1, 1, "", small, GetText, 40, 0);
  EXPECT_EQ(LastGet()->Width, 5);
  SayGet(1, 2, "", GetVar(s, 3), GetText, 10, 0);
  EXPECT_EQ(LastGet()->Width, 3);
  base::PString<6> shortDate;
  SayGet(1, 3, "", shortDate, GetDate, 0, 0);
  EXPECT_EQ(base::ErrorCode, 220) << "a date of 8 characters does not fit 6";
  EXPECT_EQ(GetCount(), 2);
}

TEST_F(GetDefs, MisuseIsRefusedAndDefinesNothing) {
  std::int32_t memo = 0;
  std::int16_t n = 0;
  struct Case { GetVar v; std::uint8_t type; const char* msg; };
  const Case cases[] = {
      {memo, GetMemo, "Memo unit not linked into program. [SayGet]"},
      {n, GetUndefined, "\"_UNDEFINED\" field type specified [SayGet]"},
      {n, GetInt32, "Variable does not suit the field type [SayGet]"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that a 220 left by the case before cannot pass for this one's.
    base::ErrorCode = 0;
    SayGet(1, 1, "", c.v, c.type, 0, 0);
    EXPECT_EQ(base::ErrorCode, 220) << c.msg;
    EXPECT_EQ(base::ErrorMsg, c.msg);
    EXPECT_EQ(GetCount(), 0);
  }
  // Memory for exactly one record is still too little: the get is refused with 217.
  platform::SetMaxAvail(sizeof(GetRec));
  base::ErrorCode = 0;
  SayGet(1, 1, "", n, GetInt16, 0, 0);
  EXPECT_EQ(base::ErrorCode, 217);
  EXPECT_EQ(base::ErrorMsg, "[SayGet]");
  EXPECT_EQ(GetCount(), 0);
}

TEST_F(GetDefs, The129thGetOnlySaysSo) {
  std::uint8_t b = 0;
  for (int i = 0; i < kMaxGets; ++i) SayGet(1, 1, "", b, GetByte, 0, 0);
  EXPECT_EQ(GetCount(), kMaxGets);
  // The refused get writes the message at its own position, column 20 of row 10, and sets no error
  // code.
  SayGet(20, 10, "", b, GetByte, 0, 0);
  EXPECT_EQ(GetCount(), kMaxGets);
  EXPECT_EQ(ScreenAt(10, 20, 13), "Too many GETs");
  EXPECT_EQ(base::ErrorCode, 0);
}

TEST_F(GetDefs, LevelsNestToSixAndUnpairedPopsDoNothing) {
  // Level 1 is there from the start, so five pushes reach level 6 and the next one is refused
  // without changing the level.
  for (int level = 2; level <= 6; ++level) {
    PushGetLevel();
    EXPECT_EQ(GetLevel, level);
  }
  PushGetLevel();
  EXPECT_EQ(base::ErrorCode, 220);
  EXPECT_EQ(base::ErrorMsg, "Attempting to nest GETS beyond 6 levels [ReadGets]");
  EXPECT_EQ(GetLevel, 6);
  // Ten pops against five open levels: the surplus ones must leave level 1 in place and usable,
  // which the get defined next proves.
  for (int i = 0; i < 10; ++i) PopGetLevel();
  EXPECT_EQ(GetLevel, 1) << "level 1 stays";
  std::uint8_t b = 0;
  SayGet(1, 1, "", b, GetByte, 0, 0);
  EXPECT_EQ(GetCount(), 1);
  // One byte less than a level table needs. The message names level 2, the one that could not be
  // opened, while GetLevel stays at 1.
  platform::SetMaxAvail(kLevelTableSize - 1);
  PushGetLevel();
  EXPECT_EQ(base::ErrorCode, 217);
  EXPECT_EQ(base::ErrorMsg, "Preparing for level 2 of nested GETS [ReadGets]");
  EXPECT_EQ(GetLevel, 1);
}

TEST_F(GetDefs, SetRangeKeepsLimitsWithinTheType) {
  struct Case { std::uint8_t type; const char* min; const char* max; const char* wantMin; const char* wantMax; };
  // Limits outside the type are moved to its nearest end, so "-5" and "300" become 0 and 255 for a
  // byte. Those inside it stay as given.
  const Case cases[] = {
      {GetByte, "1", "3", "1", "3"},
      {GetByte, "-5", "300", "0", "255"},
      {GetWord, "-1", "70000", "0", "65535"},
      {GetInt16, "-40000", "40000", "-32768", "32767"},
      {GetInt8, "-200", "200", "-128", "127"},
      {GetInt32, "-3000000000", "3000000000", "-2147483648", "2147483647"},
      {GetInt32, "-12345678901234567", "5", "-2147483648", "5"},  // cut to 14: "-1234567890123"
  };
  std::uint8_t b = 0;
  std::uint16_t w = 0;
  std::int16_t i16 = 0;
  std::int8_t i8 = 0;
  std::int32_t i32 = 0;
  // The limits are kept as text, so both countries must give the same digits even though the
  // decimal character differs.
  for (int country : {0, 3}) {
    SetCountry(static_cast<std::uint8_t>(country));  // 3: ',' is the decimal character
    for (const Case& c : cases) {
      GetVar v = c.type == GetByte ? GetVar(b) : c.type == GetWord ? GetVar(w) : c.type == GetInt16 ? GetVar(i16)
                 : c.type == GetInt8 ? GetVar(i8) : GetVar(i32);
      SayGet(1, 1, "", v, c.type, 0, 0);
      SetRange(c.min, c.max);
      EXPECT_EQ(LastGet()->RangeMin, c.wantMin) << c.min << " country " << country;
      EXPECT_EQ(LastGet()->RangeMax, c.wantMax) << c.max << " country " << country;
      ClearGets();
    }
  }
  base::PString<20> text;
  SayGet(1, 1, "", text, GetText, 5, 0);
  SetRange("a", "b");
  EXPECT_FALSE(LastGet()->HasRange) << "texts take no range";
}

TEST_F(GetDefs, ClearGetsFreesTheLevelAndSayWritesInSayColor) {
  std::uint8_t b = 0;
  SayGet(1, 1, "", b, GetByte, 0, 0);
  SayGet(1, 2, "", b, GetByte, 0, 0);
  ClearGets();
  EXPECT_EQ(GetCount(), 0);
  EXPECT_EQ(CurrentGet, 0);
  screen::SayColor = 0x1E;
  // The text given for row 0 appears on screen row 1, and the cursor ends after its fifth
  // character: 5 + 5 = 10.
  Say(5, 0, "hello");
  EXPECT_EQ(ScreenAt(1, 5, 5), "hello");
  EXPECT_EQ(forms_test::AttrAt(1, 5), 0x1E);
  EXPECT_EQ(platform::CursorCol(), 10);
}

}  // namespace
