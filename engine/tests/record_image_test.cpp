/*
 * Checks the conversion between a record's text as the file holds it (RecBuf) and the typed image
 * a program reads and sets (UserBuf). Text put in with SetRaw reaches the image through
 * UnpackRecord; values set through F go back to text through PackRecord, where Raw reads them.
 * PackRecord also weighs the text already in RecBuf: a well-formed text that still reads as the
 * image's value is kept, so what one step leaves in the buffer matters to the next. The date
 * settings and the current work area are globals that these calls follow.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/tests/table_test_util.h"

namespace {

using namespace table_test;

// NAME C(30), DAY D, AMT N(12,2), CNT N(8,0), NOTE M, OK L, SMALL N(8,2), TINY N(5,1)
class RecordImageTest : public EngineTest {
 protected:
  // The tests name fields by their 1-based place in this list: 2 is DAY, 5 is NOTE, 7 is SMALL.
  // Adding or moving one also changes what FieldQueriesCheckTheFieldNumber expects.
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(Create(Path("conv.dbf"), Fields({{"NAME", 'C', 30, 0},
                                                 {"DAY", 'D', 8, 0},
                                                 {"AMT", 'N', 12, 2},
                                                 {"CNT", 'N', 8, 0},
                                                 {"NOTE", 'M', 10, 0},
                                                 {"OK", 'L', 1, 0},
                                                 {"SMALL", 'N', 8, 2},
                                                 {"TINY", 'N', 5, 1}})));
    Open("conv.dbf");
  }
  engine::WorkArea& Area() { return *engine::CurrentWorkArea(); }
  // Changes the record buffer only; the image keeps its old value until UnpackRecord. The text
  // must fill the field exactly, blanks included. A wrong length fails the test and copies
  // nothing, but the calling test runs on.
  void SetRaw(int field, const std::string& text) {
    const engine::FieldDescriptor& f = Area().Fields[static_cast<std::size_t>(field - 1)];
    ASSERT_EQ(text.size(), f.Len);
    std::memcpy(Area().RecBuf.data() + f.Offset, text.data(), f.Len);
  }
  std::string Raw(int field) {
    const engine::FieldDescriptor& f = Area().Fields[static_cast<std::size_t>(field - 1)];

    return std::string(reinterpret_cast<const char*>(Area().RecBuf.data()) + f.Offset, f.Len);
  }
  // Field 0 is the deletion flag, the first byte of the image; 1 to 8 are the table's fields.
  void* F(int n) { return engine::FieldAddress(static_cast<std::uint8_t>(n)); }
};

TEST_F(RecordImageTest, NumberTextReadsOnlyWhenWhollyANumber) {
  // Leading blanks are allowed, inner and trailing ones are not: 12 at the right edge reads as 12,
  // at the left edge as 0.
  struct Case { const char* text; double amt; std::int32_t cnt; } cases[] = {
      {"          12", 12, 12}, {"12          ", 0, 0}, {"1 2         ", 0, 0},
      {"            ", 0, 0},   {"       -3.50", -3.5, 0}, {"  +7        ", 0, 0},
      {"         1e5", 0, 0},  {"       abc  ", 0, 0},
  };
  for (const Case& c : cases) {
    SetRaw(3, c.text);
    // Dropping four characters fits the 12-wide text to CNT's 8. So -3.50 gives -3.5 in AMT but 0
    // in CNT, which has no decimals.
    SetRaw(4, std::string(c.text).substr(4));
    engine::UnpackRecord();
    EXPECT_DOUBLE_EQ(GetReal(F(3)), c.amt) << c.text;
    EXPECT_EQ(GetInt(F(4)), c.cnt) << c.text;
  }
  SetRaw(4, "  -12345");
  engine::UnpackRecord();
  EXPECT_EQ(GetInt(F(4)), -12345);
}

TEST_F(RecordImageTest, NumbersAreWrittenRoundedRightAlignedOrAsAsterisks) {
  // Rounding comes before the check of the width. SMALL holds 8 characters with 2 decimals:
  // 99999.994 becomes 99999.99 and just fits, while 99999.995 becomes 100000.00, nine characters,
  // and is written as asterisks. The half that 148.14 / 12 gives (12.345) rounds up too, and a
  // negative value that rounds to zero loses its sign.
  struct Case { double value; int field; const char* text; } cases[] = {
      {123456.78, 7, "********"}, {12345.678, 7, "12345.68"}, {-1.5, 8, " -1.5"},
      {12.346, 7, "   12.35"},    {0.125, 7, "    0.13"},     {148.14 / 12, 7, "   12.35"},
      {-0.001, 7, "    0.00"},    {99999.994, 7, "99999.99"}, {99999.995, 7, "********"},
  };
  for (const Case& c : cases) {
    SetReal(F(c.field), c.value);
    engine::PackRecord();
    EXPECT_EQ(Raw(c.field), c.text) << c.value;
  }
  SetInt(F(4), 123456789);
  engine::PackRecord();
  EXPECT_EQ(Raw(4), "********");
  SetInt(F(4), -42);
  engine::PackRecord();
  EXPECT_EQ(Raw(4), "     -42");
}

TEST_F(RecordImageTest, DateTextReadsInEveryNationalForm) {
  struct Case { int format; bool century; const char* image; } cases[] = {
      {0, false, "12/31/93"}, {1, false, "93.12.31"}, {2, false, "31/12/93"}, {3, false, "31-12-93"},
      {4, false, "31.12.93"}, {5, false, "31.12.93"}, {6, false, "31.12.93"}, {0, true, "12/31/1993"},
      {1, true, "1993.12.31"},
  };
  // One stored text serves every case: the file holds year, month, day, and the two settings shape
  // only the image.
  SetRaw(2, "19931231");
  for (const Case& c : cases) {
    base::DateFormat = static_cast<std::uint8_t>(c.format);
    base::CenturyOn = c.century;
    engine::UnpackRecord();
    EXPECT_EQ(GetText(F(2)), c.image) << c.format;
  }
  SetRaw(2, "        ");
  // A blank date keeps its separators, and the century adds two blanks where the year stands: in
  // front for format 1, at the end for format 2.
  struct Blank { int format; bool century; const char* image; } blanks[] = {
      {0, false, "  /  /  "}, {1, false, "  .  .  "}, {3, false, "  -  -  "}, {1, true, "    .  .  "},
      {2, true, "  /  /    "},
  };
  for (const Blank& b : blanks) {
    base::DateFormat = static_cast<std::uint8_t>(b.format);
    base::CenturyOn = b.century;
    engine::UnpackRecord();
    EXPECT_EQ(GetText(F(2)), b.image) << b.format;
  }
}

TEST_F(RecordImageTest, TwoDigitYearsTakeTheirCenturyFromTheYearAlone) {
  // 00-77 are 20xx, 78-99 19xx, whatever the clock says.
  struct Case { const char* image; const char* stored; } cases[] = {
      {"12/31/93", "19931231"}, {"01/15/05", "20050115"}, {"06/30/77", "20770630"}, {"06/30/78", "19780630"},
  };
  for (const Case& c : cases) {
    // With no stored date for the image to match, the century has to come from the two digits.
    SetRaw(2, "        ");
    SetText(F(2), c.image);
    engine::PackRecord();
    EXPECT_EQ(Raw(2), c.stored) << c.image;
  }
  // A four-digit year is stored as given, even 1893, which no two-digit year can reach.
  base::CenturyOn = true;
  SetText(F(2), "12/31/1893");
  engine::PackRecord();
  EXPECT_EQ(Raw(2), "18931231");
}

TEST_F(RecordImageTest, AnUnchangedTwoDigitDateKeepsTheStoredCentury) {
  SetRaw(2, "18931231");
  engine::UnpackRecord();
  EXPECT_EQ(GetText(F(2)), "12/31/93");
  // The image shows only 93, which by itself would mean 1993. The stored text still reads as that
  // same image, so it is kept with its 1893.
  engine::PackRecord();
  EXPECT_EQ(Raw(2), "18931231");
  SetRaw(2, "19601231");
  engine::UnpackRecord();
  engine::PackRecord();
  EXPECT_EQ(Raw(2), "19601231");
  SetText(F(2), "12/30/60");  // changed: 00-77 are 20xx
  engine::PackRecord();
  EXPECT_EQ(Raw(2), "20601230");
}

TEST_F(RecordImageTest, BlankAndUnreadableDateImagesAreWrittenAsBlanks) {
  // Blank forms with two-digit and four-digit years are tried under the same setting, along with
  // empty, non-numeric and cut-short texts.
  for (const char* t : {"        ", "          ", "  /  /  ", "  /  /    ", "  -  -  ", "  -  -    ",
                        "  .  .  ", "  .  .    ", "", "    .  .  ", "ab/cd/ef", "12/3"}) {
    // A readable date is stored first, so that blanks afterwards show it was overwritten and not
    // kept.
    SetRaw(2, "19931231");
    SetText(F(2), t);
    engine::PackRecord();
    EXPECT_EQ(Raw(2), "        ") << '"' << t << '"';
  }
}

TEST_F(RecordImageTest, LogicalMemoAndCharacterFields) {
  for (char c : std::string("TtYy")) {
    SetRaw(6, std::string(1, c));
    engine::UnpackRecord();
    EXPECT_EQ(*static_cast<std::uint8_t*>(F(6)), 1) << c;
  }
  for (char c : std::string("FfNn? ")) {
    SetRaw(6, std::string(1, c));
    engine::UnpackRecord();
    EXPECT_EQ(*static_cast<std::uint8_t*>(F(6)), 0) << c;
  }
  *static_cast<std::uint8_t*>(F(6)) = 1;
  // The loop above ended on a blank, which reads as false, so 1 is a new value and is written as
  // T.
  engine::PackRecord();
  EXPECT_EQ(Raw(6), "T");

  SetRaw(5, "          ");
  engine::UnpackRecord();
  EXPECT_EQ(GetInt(F(5)), 0);
  // Nothing unpacks this 17: the image still holds the 0 of the last read, and the write follows
  // the image.
  SetRaw(5, "        17");
  engine::PackRecord();
  EXPECT_EQ(Raw(5), "          ");  // no note: blanks, as dBASE III writes it
  SetInt(F(5), 17);
  engine::PackRecord();
  EXPECT_EQ(Raw(5), "        17");

  SetText(F(1), std::string(30, 'a') + "0123456789");
  // The first byte of a text image is its length. At 40 it makes the write cut the text at the
  // field's 30 characters.
  static_cast<std::uint8_t*>(F(1))[0] = 40;  // longer than the field
  engine::PackRecord();
  EXPECT_EQ(Raw(1), std::string(30, 'a'));
  SetText(F(1), "");
  engine::PackRecord();
  EXPECT_EQ(Raw(1), std::string(30, ' '));
  // Reading does not trim: the image keeps the blanks up to the field's full width.
  SetRaw(1, "ab" + std::string(28, ' '));
  engine::UnpackRecord();
  EXPECT_EQ(GetText(F(1)), "ab" + std::string(28, ' '));
}

TEST_F(RecordImageTest, UnchangedValuesKeepTheTextTheFileHolds) {
  // Read and written back unchanged: another program's number forms, an
  // unreadable date and a blank memo field stay byte for byte.
  SetRaw(3, "      12.500");
  SetRaw(4, "   +0042");
  SetRaw(2, "1993XX31");
  SetRaw(5, "          ");
  SetRaw(6, "?");
  // The whole record is compared, so the deletion flag and the fields not set here must stay the
  // same too.
  std::string before(reinterpret_cast<const char*>(Area().RecBuf.data()), Area().RecLen);
  engine::UnpackRecord();
  engine::PackRecord();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Area().RecBuf.data()), Area().RecLen), before);
  SetReal(F(3), 12.5);  // the same value: the text stays
  SetReal(F(7), 1);     // a new value: written in the engine's form
  engine::PackRecord();
  EXPECT_EQ(Raw(3), "      12.500");
  EXPECT_EQ(Raw(7), "    1.00");
}

// Asterisks or garbage read as 0 (or false); a program that sets that value
// (the year-end roll-over zeroes the year's depreciation) gets it written,
// while a well-formed text of the same value stays as it is.
TEST_F(RecordImageTest, OnlyAWellFormedTextIsKeptForTheValueItReadsAs) {
  struct Case {
    int field;
    const char* stored;
    double value;        // set into the image before the write
    const char* written;  // the field's text after the write
  } cases[] = {
      {3, "************", 0, "        0.00"},  // asterisks: a number too wide for the field
      {3, "   12.5 abc ", 0, "        0.00"},
      {4, "   12.50", 0, "       0"},          // a point in a field without decimals
      {4, "99999999", 99999999, "99999999"},
      {4, "  1x    ", 0, "       0"},
      {6, "X", 0, "F"},
      {6, "?", 0, "?"},                        // unknown, read as false
      {3, "      12.500", 12.5, "      12.500"},
      {4, "   +0042", 42, "   +0042"},
      {3, "            ", 0, "            "},  // a blank number reads 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("field ") + std::to_string(c.field) + " holding \"" + c.stored + "\"");
    SetRaw(c.field, c.stored);
    engine::UnpackRecord();
    // Each value set here equals what the stored text just read as, so only the form of that text
    // decides whether it is kept.
    if (c.field == 3) SetReal(F(3), c.value);
    if (c.field == 4) SetInt(F(4), static_cast<std::int32_t>(c.value));
    if (c.field == 6) *static_cast<std::uint8_t*>(F(6)) = c.value != 0;
    engine::PackRecord();
    EXPECT_EQ(Raw(c.field), c.written);
  }
  // A memo field holding garbage gets the engine's form of no memo.
  SetRaw(5, "  garbage ");
  engine::UnpackRecord();
  ASSERT_EQ(GetInt(F(5)), 0);
  engine::PackRecord();
  // The exact text is left open; it only has to differ from the garbage and read back as 0.
  EXPECT_NE(Raw(5), "  garbage ");
  engine::UnpackRecord();
  EXPECT_EQ(GetInt(F(5)), 0);
}

TEST_F(RecordImageTest, DeletionFlagBothWays) {
  // The first byte of the record is the flag: an asterisk reads as 1, and 0 is written as a blank.
  Area().RecBuf[0] = '*';
  engine::UnpackRecord();
  EXPECT_EQ(*static_cast<std::uint8_t*>(F(0)), 1);
  *static_cast<std::uint8_t*>(F(0)) = 0;
  engine::PackRecord();
  EXPECT_EQ(Area().RecBuf[0], ' ');
}

TEST_F(RecordImageTest, ClearRecordGivesTheEmptyRecord) {
  // Dashes in the cleared date show that it is built for the current format, with its separators,
  // and not just filled with blanks.
  base::DateFormat = 3;
  SetText(F(1), "x");
  SetReal(F(3), 5);
  *static_cast<std::uint8_t*>(F(6)) = 1;
  engine::ClearRecord();
  EXPECT_EQ(GetText(F(1)), std::string(30, ' '));
  EXPECT_EQ(GetText(F(2)), "  -  -  ");
  EXPECT_EQ(GetReal(F(3)), 0.0);
  EXPECT_EQ(*static_cast<std::uint8_t*>(F(6)), 0);
}

TEST_F(RecordImageTest, FieldQueriesCheckTheFieldNumber) {
  EXPECT_EQ(engine::FieldCount(), 8);
  EXPECT_EQ(engine::FieldAddress(0), engine::CurrentWorkArea()->UserBuf);
  EXPECT_EQ(engine::FieldType(2), 'D');
  EXPECT_EQ(engine::FieldAddress(9), nullptr);
  EXPECT_EQ(base::ErrorCode, 220);
  EXPECT_EQ(base::ErrorMsg, "Invalid field number. [FieldAddress(9)]");
  // Zero is valid for FieldAddress, which gives the start of the image, but it has no field type.
  EXPECT_EQ(engine::FieldType(0), ' ');
  EXPECT_EQ(base::ErrorMsg, "Invalid field number. [FieldType(0)]");
  // No table is open in area 5, so the query gives 0 and the message names the area.
  base::CurrentArea = 5;
  EXPECT_EQ(engine::FieldCount(), 0);
  EXPECT_EQ(base::ErrorCode, 215);
  EXPECT_EQ(base::ErrorMsg, "No database in use [FieldCount()]  WorkArea = 5");
}

TEST_F(RecordImageTest, FieldsOfUnexpectedWidthsReadAndKeepTheirText) {
  // Made as C(6), C(1), N(1,0), then turned by hand into D(6), L(1), N(1,3).
  ASSERT_TRUE(Create(Path("odd.dbf"), Fields({{"D6", 'C', 6, 0}, {"L1", 'C', 1, 0}, {"N1", 'N', 1, 0}})));
  std::string bytes = ReadBytes(Path("odd.dbf"));
  // Field descriptors are 32 bytes each, starting at byte 32, with the type at offset 11 and the
  // decimals at offset 17.
  bytes[32 + 11] = 'D';
  bytes[64 + 11] = 'L';
  bytes[96 + 17] = 3;
  // One 9-byte record goes in ahead of the end mark: a blank flag, 931231, Y and 7. The record
  // count in byte 4 has to match it.
  bytes.insert(bytes.size() - 1, " 931231Y7");
  bytes[4] = 1;
  WriteBytes(Path("odd.dbf"), bytes);
  base::CurrentArea = 2;
  Open("odd.dbf");
  // The flag takes 1 byte, the date its width of 6 plus 3, the logical 1, and the number 6, as its
  // decimals make it a real.
  EXPECT_EQ(engine::UserRecordSize(*engine::CurrentWorkArea()), 1 + 9 + 1 + 6);
  EXPECT_EQ(*static_cast<std::uint8_t*>(F(2)), 1);
  EXPECT_DOUBLE_EQ(GetReal(F(3)), 7);
  // Three decimals cannot be written in a field one character wide, so the 7 survives only because
  // unchanged text is kept.
  engine::Replace();
  // The table is closed before its bytes are read back from the file.
  engine::USE("", nullptr, 0);
  std::string after = ReadBytes(Path("odd.dbf"));
  EXPECT_EQ(after.substr(after.size() - 10), " 931231Y7\x1A");
}

TEST_F(RecordImageTest, ImageSizeFollowsTheFieldTypes) {
  ASSERT_TRUE(Create(Path("size.dbf"), Fields({{"A", 'C', 2, 0}, {"B", 'C', 6, 0}, {"C", 'D', 8, 0},
                                                {"D", 'N', 12, 2}, {"E", 'N', 8, 0}, {"F", 'M', 10, 0},
                                                {"G", 'L', 1, 0}})));
  base::CurrentArea = 2;
  Open("size.dbf");
  // Flag 1, texts 3 and 7 (a length byte and the characters), date 11, real 6, whole number 4,
  // memo 4, logical 1: 37 in all.
  EXPECT_EQ(engine::UserRecordSize(*engine::CurrentWorkArea()), 37);
  // The third field starts after the flag and the two texts: 1 + 3 + 7 = 11.
  EXPECT_EQ(static_cast<std::uint8_t*>(engine::FieldAddress(3)) - engine::CurrentWorkArea()->UserBuf, 11);
}

}  // namespace
