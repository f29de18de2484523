/*
 * Checks how a picture string shapes a GET: the template, function letter and field width it
 * leaves in the record, and then which characters that record accepts, stores and shows. A test
 * creates a GET with SayGet, applies PICTURE to it and reads the outcome through LastGet, so
 * PICTURE has to follow the SayGet it is meant for. ClearGets drops the records between passes.
 * The custom mask set, the printable filter and the memory limit are global settings that the
 * tests change directly.
 */
#include <string>

#include "screen/tests/forms_fixture.h"

namespace {

using forms_test::Forms;
using forms_test::ScreenAt;
using namespace screen;

class Picture : public Forms {};

TEST_F(Picture, FunctionsAndTemplatesOnATextGet) {
  struct Case {
    const char* pic;
    int len;
    const char* tmpl;
    char func;
    bool required;
    int fieldWidth;  // End - Start + 1
  };
  // A lone function letter is repeated over the field length, so "@9" with length 4 gives "9999".
  // The choice list loses its trailing blanks and gains a closing semicolon, and "@m" is stored as
  // 'M' whereas "@r" keeps its lower case.
  const Case cases[] = {
      {"@!", 10, "!!!!!!!!!!", '!', false, 10},
      {"@9", 4, "9999", '9', false, 4},
      {"@R 999-99-9999", 11, "999-99-9999", 'R', true, 11},
      {"@r", 5, "", 'r', true, 5},
      {"@M Yes;No;Maybe  ", 5, "Yes;No;Maybe;", 'M', false, 5},
      {"@m A;B", 3, "A;B;", 'M', false, 3},
      {"AA-99", 5, "AA-99", kNoFunc, false, 5},
      {"XXXXXXXXXXXXXXXX", 6, "XXXXXXXXXXXXXXXX", kNoFunc, false, 16},  // longer than the field
  };
  for (const Case& c : cases) {
    base::PString<12> text;
    SayGet(1, 1, "", text, GetText, static_cast<std::uint8_t>(c.len), 0);
    PICTURE(c.pic);
    const GetRec* g = LastGet();
    EXPECT_EQ(g->Template, c.tmpl) << c.pic;
    // The size counts one byte more than the text: "9999" has size 5, and the empty template of
    // "@r" has size 1.
    EXPECT_EQ(g->TemplateSize, std::string(c.tmpl).size() + 1) << c.pic;
    EXPECT_EQ(g->Func, c.func) << c.pic;
    EXPECT_EQ(g->Required, c.required) << c.pic;
    EXPECT_EQ(g->End - g->Start + 1, c.fieldWidth) << c.pic;
    EXPECT_EQ(g->Width, std::min(c.len, 12)) << c.pic << ": the stored width stays";
    ClearGets();
  }
}

TEST_F(Picture, LiteralsOfATemplate) {
  base::PString<11> text("123456789");
  SayGet(1, 1, "", text, GetText, 11, 0);
  PICTURE("@R 999-99-9999");
  const GetRec& g = *LastGet();
  std::string literals;
  for (int i = 0; i < 11; ++i) literals += IsLiteralPos(g, i) ? 'L' : '.';
  EXPECT_EQ(literals, "...L..L....");
  EXPECT_FALSE(IsLiteralPos(g, 20)) << "past the template";
  // Literals cover the text beneath them instead of pushing it along: the dashes at positions 3
  // and 6 hide the 4 and the 7, and two blanks fill the field up to 11.
  EXPECT_EQ(GetDisplayText(g), "123-56-89  ");
}

TEST_F(Picture, DateTimeAndRealGetsKeepTheirOwnTemplate) {
  base::PString<8> date("01/02/03"), time("12:30");
  double real = 0;
  SayGet(1, 1, "", date, GetDate, 0, 0);
  PICTURE("@R 99/99/99");
  EXPECT_EQ(LastGet()->Template, "99/99/99");
  EXPECT_FALSE(LastGet()->Required) << "the R of a date GET's picture changes nothing";
  EXPECT_EQ(LastGet()->Func, kNoFunc);
  SayGet(1, 2, "", time, GetTime, 5, 0);
  PICTURE("h");
  EXPECT_EQ(LastGet()->Opt, 1);
  SayGet(1, 3, "Amount ", real, GetReal, 6, 2);
  // The prompt "Amount " takes columns 1 to 7 of row 3, so the number starts in column 8.
  EXPECT_EQ(ScreenAt(3, 8, 6), "  0.00");
  PICTURE("@Z");
  EXPECT_EQ(LastGet()->Template, "###.##");
  EXPECT_EQ(LastGet()->Func, 'Z');
  EXPECT_EQ(ScreenAt(3, 8, 6), "      ") << "zero shown as blanks at once";
}

TEST_F(Picture, WhatEachTemplateCharacterAccepts) {
  struct Case { char tc; const char* accepted; const char* refused; };
  const Case cases[] = {
      {'9', "05 ", "a-."},          {'#', "5 -.", "a+"},       {'A', "aZ\x81\x9a\xa0", "1 -"},
      {'L', "tFyN", "xa1"},         {'Y', "yYnN", "xt1"},      {'!', "a1 -", ""},
      {'X', "a1 ~", ""},
  };
  for (const Case& c : cases) {
    base::PString<1> text;
    SayGet(1, 1, "", text, GetText, 1, 0);
    PICTURE(std::string(1, c.tc));
    const GetRec& g = *LastGet();
    for (const char* p = c.accepted; *p; ++p) EXPECT_TRUE(CharAllowed(g, 0, *p)) << c.tc << " " << *p;
    for (const char* p = c.refused; *p; ++p) EXPECT_FALSE(CharAllowed(g, 0, *p)) << c.tc << " " << *p;
    ClearGets();
  }
  base::PString<1> text;
  SayGet(1, 1, "", text, GetText, 1, 0);
  PICTURE("Y");
  EXPECT_EQ(StoredChar(*LastGet(), 0, 'y'), 'Y');
  PICTURE("a");
  EXPECT_EQ(StoredChar(*LastGet(), 0, 'y'), 'y');
}

TEST_F(Picture, CustomMaskCharacterAndPrintableOnly) {
  base::PString<3> text;
  SayGet(1, 1, "", text, GetText, 3, 0);
  // The bar counts as a literal until CustomMaskSet holds characters; from then on position 0 is
  // an input position that takes members of the set.
  PICTURE("|-|");
  EXPECT_TRUE(IsLiteralPos(*LastGet(), 0)) << "inactive while its set is empty";
  screen::CustomMaskSet = CharsOf("ab");
  EXPECT_FALSE(IsLiteralPos(*LastGet(), 0));
  EXPECT_TRUE(CharAllowed(*LastGet(), 0, 'a'));
  EXPECT_FALSE(CharAllowed(*LastGet(), 0, 'c'));
  screen::CustomMaskSet.reset();
  ClearGets();
  SayGet(1, 1, "", text, GetText, 3, 0);
  screen::PrintableOnly = true;
  EXPECT_FALSE(CharAllowed(*LastGet(), 0, '\x01'));
  EXPECT_FALSE(CharAllowed(*LastGet(), 0, '\xb3'));
  EXPECT_TRUE(CharAllowed(*LastGet(), 0, '\x81'));
  AllowAllChars();
  EXPECT_TRUE(CharAllowed(*LastGet(), 0, '\xb3'));
}

TEST_F(Picture, MultipleChoiceGoesRoundTheList) {
  base::PString<5> text("No");
  SayGet(1, 1, "", text, GetText, 5, 0);
  PICTURE("@M Yes;No;Maybe");
  int last = 0;
  // The text is matched with its padding to the field width of 5. "No" is choice 2, so the next is
  // 3, and after the last choice the list starts again at 1.
  std::string shown = "No   ";
  const char* want[] = {"Maybe", "Yes  ", "No   ", "Maybe"};
  for (const char* w : want) {
    shown = NextChoice(*LastGet(), shown, last);
    EXPECT_EQ(shown, w);
  }
  last = 0;
  EXPECT_EQ(NextChoice(*LastGet(), "zz", last), "Yes  ") << "an unknown text counts as choice 0";
}

TEST_F(Picture, NoMemoryLeavesTheGetWithoutATemplate) {
  base::PString<10> text;
  SayGet(1, 1, "", text, GetText, 10, 0);
  PICTURE("@!");
  // Eight characters need 9 bytes with the extra one, more than the 5 available. The earlier "!"
  // template is not kept as a fallback, which is why the size falls to 0.
  platform::SetMaxAvail(5);
  PICTURE("XXXXXXXX");
  EXPECT_EQ(base::ErrorCode, 217);
  EXPECT_EQ(base::ErrorMsg, "[PICTURE]");
  EXPECT_EQ(LastGet()->TemplateSize, 0);
  EXPECT_EQ(LastGet()->Func, '!') << "its other settings stay";
}

}  // namespace
