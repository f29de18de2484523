/*
 * Checks how dBASE tables are created, opened, read and rewritten by comparing the files byte for
 * byte with offsets worked out by hand. Most tests start from a closed five-row table, change its
 * bytes or open it through the engine, then look at the error code, the work area and the file
 * again. The error code and the current area are shared global state, so loops over damaged files
 * clear the code before each open. A table is closed before its final bytes are compared, except
 * where a test is about what an open file already holds. The last two tests need no files and feed
 * header images straight to the decoders and encoders.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/byte_order.h"
#include "engine/tests/table_test_util.h"
#include "platform/clock.h"
#include "platform/video.h"

namespace {

using namespace table_test;

class DbfFileTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fixed day makes the header's date bytes predictable: this one is stored as 126, 12, 27.
    platform::SetToday(2026, 12, 27);
  }
  void TearDown() override {
    platform::SetToday(0, 0, 0);
    EngineTest::TearDown();
  }
  // Leaves the table closed and returns its full path. Each record takes 24 bytes (deletion mark
  // 1, name 10, amount 8, quantity 5) after a header of 129, so the file has 129 + 5 * 24 + 1 =
  // 250 bytes. The offsets in the tests below rest on these numbers.
  std::string FiveRows() {
    MakeSmall("five.dbf", {{false, "one", 1, 1}, {false, "two", 2, 2}, {false, "three", 3, 3},
                           {false, "four", 4, 4}, {false, "five", 5, 5}});
    return Path("five.dbf");
  }
};

TEST_F(DbfFileTest, CreatedTableWithAMemoFieldHasItsHeaderAndMemoFile) {
  // Lower-case name and type, decimals on a character field and a memo width of 0 are given on
  // purpose: creation corrects them in the caller's own list as well as in the file, as the last
  // four checks show.
  auto fields = Fields({{"name", 'c', 20, 3}, {"note", 'M', 0, 0}});
  engine::WorkArea scratch;
  engine::CreateDbf(scratch, Path("memo.dbf"), 2, fields);
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  std::string bytes = ReadBytes(Path("memo.dbf"));
  // A header of 32 + 2 * 32 + 1 = 97 bytes and the end mark, with no records yet.
  ASSERT_EQ(bytes.size(), 98u);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[0]), 0x83);
  EXPECT_EQ(base::GetLe16(reinterpret_cast<const std::uint8_t*>(&bytes[8])), 97);
  // The record length counts the deletion mark: 1 + 20 + 10.
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[10]), 31);
  EXPECT_EQ(bytes.substr(32, 5), std::string("NAME\0", 5));
  EXPECT_EQ(bytes[32 + 11], 'C');
  EXPECT_EQ(bytes[64 + 16], 10);  // the memo width is forced to 10
  EXPECT_EQ(bytes.substr(96), "\x0D\x1A");
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[1]), 126);  // 2026 - 1900
  EXPECT_EQ(bytes[2], 12);
  EXPECT_EQ(bytes[3], 27);
  std::string memo = ReadBytes(Path("memo.dbt"));  // in the case of the table's extension
  // One header block of 512 bytes, then a single end mark.
  ASSERT_EQ(memo.size(), 513u);
  EXPECT_EQ(memo[0], 1);
  EXPECT_EQ(memo[512], 0x1A);
  EXPECT_EQ(memo.substr(1, 511), std::string(511, '\0'));
  EXPECT_EQ(fields[0].Name, "NAME");
  EXPECT_EQ(fields[0].Type, 'C');
  EXPECT_EQ(fields[0].Dec, 0);
  EXPECT_EQ(fields[1].Len, 10);
}

TEST_F(DbfFileTest, CreateRefusesAnUnknownFieldTypeBeforeWritingAnything) {
  // The bad type comes second, after a valid field, so the whole list has to be checked before the
  // file is created.
  EXPECT_FALSE(Create(Path("bad.dbf"), Fields({{"A", 'C', 5, 0}, {"B", 'X', 3, 0}})));
  EXPECT_EQ(base::ErrorCode, 211);
  EXPECT_FALSE(std::filesystem::exists(Path("bad.dbf")));
}

TEST_F(DbfFileTest, OpeningPositionsOnRecordOneOrAnEmptyTable) {
  MakeSmall("empty.dbf", {});
  engine::WorkArea a;
  // The path has no extension. Opening adds it and stores the completed path in the work area.
  a.Path = Path("empty");
  engine::OpenDbf(a);
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_EQ(a.Count, 0);
  EXPECT_EQ(a.RecNo, 0);
  // An empty table is at both ends at once, with record number 0; a table with rows opens with
  // neither flag set.
  EXPECT_TRUE(a.Eof && a.Bof);
  EXPECT_EQ(a.Path, Path("empty.dbf"));
  engine::CloseDbf(a);
  engine::WorkArea b;
  b.Path = FiveRows();
  engine::OpenDbf(b);
  EXPECT_EQ(b.Count, 5);
  EXPECT_EQ(b.RecNo, 1);
  EXPECT_FALSE(b.Eof || b.Bof);
  EXPECT_EQ(b.FieldCount, 3);
  // Offsets count from the start of the record, deletion mark included: 1 + 10 for the name puts
  // the second field at 11.
  EXPECT_EQ(b.Fields[1].Offset, 11);
  EXPECT_EQ(b.LastUpdate, "12/27/12");  // a three-digit year byte keeps two digits
  // Valid numbers run from 1 to Count, here 5. The numbers 0 and 6 lie just outside, and a refused
  // read leaves the current record where it was.
  engine::GetDbfRecord(b, 0);
  EXPECT_EQ(base::ErrorCode, 212);
  EXPECT_EQ(base::ErrorMsg, "Invalid record number = 0 (" + b.Path + ")  [GetDbfRecord]");
  engine::GetDbfRecord(b, 6);
  EXPECT_EQ(base::ErrorCode, 212);
  EXPECT_EQ(b.RecNo, 1);
  engine::GetDbfRecord(b, 1234567);  // at most six characters of the number
  EXPECT_EQ(base::ErrorMsg, "Invalid record number = 123456 (" + b.Path + ")  [GetDbfRecord]");
  engine::CloseDbf(b);
}

// Walking, jumping and closing without a change must not even update the date in the header.
TEST_F(DbfFileTest, ReadsLeaveTheFileByteIdentical) {
  std::string path = FiveRows();
  std::string before = ReadBytes(path);
  Open("five.dbf");
  while (!engine::dEOF()) engine::SKIP(1);
  engine::GO(3);
  engine::GoBottom();
  engine::USE("", nullptr, 0);
  EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(DbfFileTest, AppendsEndWithTheMarkAndRewritesKeepTheLength) {
  std::string path = FiveRows();
  std::string bytes = ReadBytes(path);
  const std::size_t headerLen = 32 * 4 + 1, recLen = 1 + 10 + 8 + 5;
  ASSERT_EQ(bytes.size(), headerLen + 5 * recLen + 1);
  EXPECT_EQ(bytes.back(), 0x1A);
  EXPECT_EQ(bytes[4], 5);
  // Differs from the creation day in year, month and day, so all three date bytes have to change.
  platform::SetToday(2027, 1, 2);
  Open("five.dbf");
  engine::GO(2);
  SetText(engine::FieldAddress(1), "TWO");
  engine::Replace();
  engine::USE("", nullptr, 0);
  std::string after = ReadBytes(path);
  ASSERT_EQ(after.size(), bytes.size());
  // Record 2 starts at 129 + 24 = 153, so the new name covers bytes 154 to 156. Only these and the
  // date in bytes 1 to 3 may differ; the count and the end mark stay as they were.
  std::size_t rec2 = headerLen + recLen;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bool header = i >= 1 && i <= 3;
    bool field = i >= rec2 + 1 && i < rec2 + 4;
    if (!header && !field) {
      EXPECT_EQ(after[i], bytes[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(after[1], 127);
  EXPECT_EQ(after[2], 1);
  EXPECT_EQ(after[3], 2);
  EXPECT_EQ(after.substr(rec2 + 1, 3), "TWO");
}

TEST_F(DbfFileTest, EveryAppendWritesTheCountIntoTheHeader) {
  std::string path = FiveRows();
  Open("five.dbf");
  SetText(engine::FieldAddress(1), "six");
  engine::Append();
  // Still open: the file already counts the new record and ends in the mark.
  std::string bytes = ReadBytes(path);
  EXPECT_EQ(bytes[4], 6);
  EXPECT_EQ(bytes.size(), 129u + 6 * 24 + 1);
  EXPECT_EQ(bytes.back(), 0x1A);
}

TEST_F(DbfFileTest, WritingPastTheCountAppendsAtTheEnd) {
  FiveRows();
  Open("five.dbf");
  engine::WorkArea& a = *engine::CurrentWorkArea();
  // Eleven bytes: a blank as the deletion mark, then the name filled up to its ten characters. The
  // amount and quantity behind them keep what opening read from record 1.
  std::memcpy(a.RecBuf.data(), " seven     ", 11);
  // Asks for record 12 of a table of 5. The number is cut back to Count + 1, so the row becomes
  // record 6 and no gap is left in the file.
  EXPECT_TRUE(engine::PutDbfRecord(a, a.Count + 7));
  EXPECT_EQ(a.Count, 6);
  EXPECT_EQ(a.RecNo, 6);
  EXPECT_EQ(a.State, 3);
  EXPECT_EQ(engine::Peek(1, 6), "seven     ");
}

TEST_F(DbfFileTest, RecountOnOpenTakesTheCountFromTheFileSize) {
  std::string path = FiveRows();
  std::string bytes = ReadBytes(path);
  // The header now claims 3 records while the file still holds 5. The size gives (250 - 129) / 24
  // = 5, the end mark being the remainder of 1.
  bytes[4] = 3;
  WriteBytes(path, bytes);
  engine::RecountOnOpen = true;
  Open("five.dbf");
  EXPECT_EQ(engine::RecCount(), 5);
}

TEST_F(DbfFileTest, DamagedHeadersAreRefusedWithTheirCodes) {
  std::string good = ReadBytes(FiveRows());
  std::string path = Path("five.dbf");
  // Overwrites bytes in a copy without changing its length, so a case that only patches the header
  // still has the right file size.
  auto with = [&](std::size_t at, std::string_view b) {
    std::string s = good;
    s.replace(at, b.size(), b);
    return s;
  };
  // An empty msg means that only the start of the message is compared. Strings holding zero bytes
  // are built with an explicit length, as a plain literal would end at the first zero. Record
  // length 19h is 25 against the real 24, header length 41h is 65 and has room for one descriptor
  // only, and 6 records would need 129 + 144 = 273 of the 250 bytes. Header length 1388h is 5000;
  // the added blanks make the file long enough for it, so the limit of the block read is what
  // refuses it.
  struct Case { const char* what; std::string bytes; std::uint16_t code; std::string msg; } cases[] = {
      {"empty file", "", 210, path + " is not a dBASE database."},
      {"short file", good.substr(0, 10), 210, path + " is not a dBASE database."},
      {"cut inside the header", good.substr(0, 100), 210, path + " is not a dBASE database."},
      {"version 30h", with(0, "\x30"), 210, path + " is not a dBASE database."},
      {"unknown field type", with(32 + 32 + 11, "X"), 211,
       "Field: AMOUNT [X] in " + path + " is not a valid field type."},
      {"record length 0", with(10, std::string("\0\0", 2)), 222, ""},
      {"record length not matching", with(10, std::string("\x19\0", 2)), 222, ""},
      {"no field terminator", with(128, " "), 222, ""},
      {"field count past the header", with(8, std::string("\x41\0", 2)), 222, ""},
      {"record count past the end", with(4, std::string("\x06\0\0\0", 4)), 222, ""},
      {"negative record count", with(4, "\xFF\xFF\xFF\xFF"), 222, ""},
      {"header length past the file", with(8, "\xFF\xFF"), 210, path + " is not a dBASE database."},
      {"header longer than the block read", with(8, "\x88\x13") + std::string(5000, ' '), 210,
       path + " is not a dBASE database."},
      {"header length inside the first 32 bytes", with(8, std::string("\x10\0", 2)), 222, ""},
  };
  for (const Case& c : cases) {
    WriteBytes(path, c.bytes);
    base::ErrorCode = 0;
    engine::USE(path, nullptr, 0);
    EXPECT_EQ(base::ErrorCode, c.code) << c.what;
    if (!c.msg.empty()) {
      EXPECT_EQ(base::ErrorMsg, c.msg) << c.what;
    } else {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(base::ErrorMsg.rfind(path + " is a damaged table: ", 0), 0u) << c.what << ": " << base::ErrorMsg;
    }
    EXPECT_EQ(engine::CurrentWorkArea(), nullptr) << c.what;
    EXPECT_EQ(ReadBytes(path), c.bytes) << c.what;
  }
}

// A field width that its type does not allow is a damaged table: refused at
// open, the file untouched. Other widths of dates and numbers open.
TEST_F(DbfFileTest, FieldWidthsTheirTypeDoesNotAllowAreRefusedAtOpen) {
  std::string good = ReadBytes(FiveRows());
  std::string path = Path("five.dbf");
  // Descriptors: NAME C(10) at 32, AMOUNT N(8,2) at 64, QTY N(5,0) at 96.
  auto field = [&](std::size_t n, char type, int width) {
    std::string s = good;
    s[32 * n + 11] = type;
    s[32 * n + 16] = static_cast<char>(width);
    return s;
  };
  // An empty refused means that the table must open. Those cases keep the field's old width, so
  // the record length of 24 still adds up. Widths of 0 or 255 break that sum too, yet the message
  // must name the field: a name of width 0 gives 1 + 0 + 8 + 5 = 14, and the width is still what
  // gets reported.
  struct Case { const char* what; std::string bytes; std::string refused; } cases[] = {
      {"logical of 10", field(1, 'L', 10), "field NAME [L] has the width 10"},
      {"logical of 5", field(3, 'L', 5), "field QTY [L] has the width 5"},
      {"memo of 5", field(3, 'M', 5), "field QTY [M] has the width 5"},
      {"character of 0", field(1, 'C', 0), "field NAME [C] has the width 0"},
      {"character of 255", field(1, 'C', 255), "field NAME [C] has the width 255"},
      {"date of 0", field(1, 'D', 0), "field NAME [D] has the width 0"},
      {"number of 0", field(2, 'N', 0), "field AMOUNT [N] has the width 0"},
      {"memo of 10", field(1, 'M', 10), ""},
      {"date of 5", field(3, 'D', 5), ""},
      {"float of 8", field(2, 'F', 8), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path, c.bytes);
    base::ErrorCode = 0;
    engine::USE(path, nullptr, 0);
    if (c.refused.empty()) {
      EXPECT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
      EXPECT_NE(engine::CurrentWorkArea(), nullptr);
      // The table has to be closed before the next case writes over its file.
      engine::USE("", nullptr, 0);
      continue;
    }
    EXPECT_EQ(base::ErrorCode, 222);
    EXPECT_EQ(base::ErrorMsg, path + " is a damaged table: " + c.refused + ". [OpenDbf]");
    EXPECT_EQ(engine::CurrentWorkArea(), nullptr);
    EXPECT_EQ(ReadBytes(path), c.bytes);
  }
}

// A header length one too large would read every record one byte shifted:
// a record whose first byte is neither a blank nor '*' is a damaged table,
// refused at open when it is the first or the last record, and at the read
// otherwise, with the current record kept.
TEST_F(DbfFileTest, ARecordWithoutItsDeletionMarkIsADamagedTable) {
  const std::string path = Path("five.dbf");
  // The leading blanks in the first and last names matter: read one byte late, these two records
  // start with a blank and pass for undeleted ones.
  MakeSmall("five.dbf", {{false, " one", 1, 1}, {false, "two", 2, 2}, {false, "three", 3, 3},
                         {false, "four", 4, 4}, {false, " five", 5, 5}});
  std::string good = ReadBytes(path);
  ASSERT_EQ(good[8], '\x81');  // header length 129
  std::string shifted = good;
  // The header length becomes 130, and 130 + 5 * 24 = 250 still fits the file exactly, so the size
  // check finds nothing. Record 2 is then read from byte 154 and starts with the 't' of its name.
  shifted[8] = '\x82';
  WriteBytes(path, shifted);
  engine::USE(path, nullptr, 0);
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;  // records 1 and 5 start with blanks
  engine::GO(2);
  EXPECT_EQ(base::ErrorCode, 222);
  EXPECT_EQ(base::ErrorMsg, path + " is a damaged table: record 2 does not start with a deletion mark. [GetDbfRecord]");
  EXPECT_EQ(engine::RecNo(), 1);
  engine::USE("", nullptr, 0);
  // Record n starts at 129 + (n - 1) * 24. A record of 0 marks the case where the damage sits in
  // the middle, in record 3: the open succeeds and the move to it fails.
  struct Case { const char* what; std::size_t at; char byte; std::int32_t record; } cases[] = {
      {"the first record", 129, 'x', 1}, {"the last record", 129 + 4 * 24, '\0', 5}, {"a deletion mark of '+'", 129 + 2 * 24, '+', 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    bytes[c.at] = c.byte;
    WriteBytes(path, bytes);
    base::ErrorCode = 0;
    engine::USE(path, nullptr, 0);
    if (c.record == 0) {
      ASSERT_EQ(base::ErrorCode, 0);
      engine::GO(3);
      EXPECT_EQ(base::ErrorCode, 222);
      EXPECT_EQ(engine::RecNo(), 1);
      engine::USE("", nullptr, 0);
      continue;
    }
    EXPECT_EQ(base::ErrorCode, 222);
    EXPECT_EQ(base::ErrorMsg, path + " is a damaged table: record " + std::to_string(c.record) +
                                  " does not start with a deletion mark. [OpenDbf]");
    EXPECT_EQ(engine::CurrentWorkArea(), nullptr);
  }
}

// HasMemo follows the version byte alone, since this table has no memo field. Rewriting record 2
// in place also updates the header, which must put back the version it read.
TEST_F(DbfFileTest, VersionByteTellsTheMemoFileAndSurvivesHeaderUpdates) {
  std::string path = FiveRows();
  const std::uint8_t versions[] = {0x03, 0x83, 0x8B};
  for (std::uint8_t version : versions) {
    std::string bytes = ReadBytes(path);
    bytes[0] = static_cast<char>(version);
    WriteBytes(path, bytes);
    engine::WorkArea a;
    a.Path = path;
    engine::OpenDbf(a);
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    EXPECT_EQ(a.HasMemo, version != 0x03) << int(version);
    engine::GetDbfRecord(a, 2);
    engine::PutDbfRecord(a, 2);
    engine::CloseDbf(a);
    EXPECT_EQ(static_cast<std::uint8_t>(ReadBytes(path)[0]), version);
  }
}

TEST_F(DbfFileTest, DbaseTwoTablesAreReadAndUpdated) {
  // A dBASE II header has a fixed size: 8 bytes, 32 descriptor slots of 16 bytes and a terminator,
  // 8 + 512 + 1 = 521. The record length in byte 6 counts the deletion mark, as in the later
  // format.
  std::string h(521, '\0');
  h[0] = 2;
  h[1] = 2;  // two records
  h[3] = 5; h[4] = 6; h[5] = 88;
  h[6] = 1 + 4 + 3;
  std::memcpy(&h[8], "CODE", 4); h[8 + 11] = 'C'; h[8 + 12] = 4;
  std::memcpy(&h[24], "QTY", 3); h[24 + 11] = 'N'; h[24 + 12] = 3;
  // Two descriptors, at 8 and 24, end at 40, where the terminator stops the field list; the slots
  // behind it stay zero.
  h[40] = 0x0D;
  // Two records of 8 bytes with no end mark behind them. The second one is marked deleted.
  std::string file = h + " ab1  12*cd2   7";
  WriteBytes(Path("old.dbf"), file);
  Open("old.dbf");
  EXPECT_EQ(engine::RecCount(), 2);
  EXPECT_EQ(Name(), "ab1 ");
  EXPECT_EQ(GetInt(engine::FieldAddress(2)), 12);
  engine::SKIP(1);
  // Field 0 is the deletion flag, held in memory as 1 and not as the '*' of the file.
  EXPECT_EQ(*static_cast<std::uint8_t*>(engine::FieldAddress(0)), 1);
  EXPECT_EQ(GetInt(engine::FieldAddress(2)), 7);
  EXPECT_EQ(engine::CurrentWorkArea()->LastUpdate, "05/06/88");
  SetInt(engine::FieldAddress(2), 9);
  engine::Replace();
  engine::USE("", nullptr, 0);
  std::string after = ReadBytes(Path("old.dbf"));
  // The comparison runs to the end of the file, so rewriting the last record must keep its
  // deletion mark and add no end mark.
  EXPECT_EQ(after.substr(521 + 8), "*cd2   9");
  EXPECT_EQ(after[1], 2);
  EXPECT_EQ(after[3], 12);
  EXPECT_EQ(after[4], 27);
  EXPECT_EQ(after[5], 126);
}

TEST_F(DbfFileTest, TheSpinnerTurnsOnEveryRead) {
  FiveRows();
  Open("five.dbf");
  engine::Set_Spinner_On();
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) {
    engine::GO(1 + i);
    seen.push_back(platform::CellChar(platform::GetCell(80, 1)));
  }
  engine::Set_Spinner_Off();
  // Four steps in a row show the four characters in their order, then repeat.
  std::vector<int> order = {0x10, 0x1F, 0x11, 0x1E};
  // The spinner may start anywhere in its cycle, so the first character seen fixes the position
  // that the others are compared from.
  auto at = static_cast<std::size_t>(std::find(order.begin(), order.end(), seen[0]) - order.begin());
  ASSERT_LT(at, 4u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(seen[i], order[(at + i) % 4]) << i;

}

TEST_F(DbfFileTest, FlushOnCommitsWithoutChangingTheFile) {
  std::string path = FiveRows();
  engine::FlushOn = true;
  Open("five.dbf");
  SetText(engine::FieldAddress(1), "six");
  engine::Append();
  EXPECT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_EQ(engine::CurrentWorkArea()->State, 1);
  // The same 274 bytes as an append without flushing.
  EXPECT_EQ(ReadBytes(path).size(), 129u + 6 * 24 + 1);
}

// Header images laid out by hand, byte for byte as the file keeps them.
TEST(DbfHeaderImage, DecodesBothVersionsAndWritesOnlyItsOwnBytes) {
  std::uint8_t three[32];
  // The filler shows which bytes the encoder touches: only the 12 fixed ones may be written, and
  // the rest must still be EEh afterwards.
  std::memset(three, 0xEE, sizeof three);
  // Numbers are stored low byte first: 10h 27h is 2710h, or 10000 records, and 61h 00h is a header
  // of 97 bytes.
  const std::uint8_t fixed3[12] = {0x83, 126, 12, 27, 0x10, 0x27, 0, 0, 0x61, 0, 0x2A, 0};
  std::memcpy(three, fixed3, sizeof fixed3);
  engine::DbfHeader h = engine::DecodeDbfHeader(three);
  EXPECT_EQ(h.Version, 0x83);
  EXPECT_EQ(h.Year, 126);
  EXPECT_EQ(h.Month, 12);
  EXPECT_EQ(h.Day, 27);
  EXPECT_EQ(h.Count, 10000);
  EXPECT_EQ(h.HeaderLen, 97);
  EXPECT_EQ(h.RecLen, 42);
  std::uint8_t out[32];
  std::memset(out, 0xEE, sizeof out);
  engine::EncodeDbfHeader(h, out);
  EXPECT_EQ(0, std::memcmp(out, three, sizeof out));

  std::uint8_t two[16];
  std::memset(two, 0xEE, sizeof two);
  // The first byte selects the older layout: a two-byte count (2Ch 01h is 300), then month, day
  // and year in that order. It stores no header length, so decoding supplies the fixed 521.
  const std::uint8_t fixed2[8] = {0x02, 0x2C, 0x01, 7, 4, 88, 0x15, 0};
  std::memcpy(two, fixed2, sizeof fixed2);
  h = engine::DecodeDbfHeader(two);
  EXPECT_EQ(h.Count, 300);
  EXPECT_EQ(h.Month, 7);
  EXPECT_EQ(h.Day, 4);
  EXPECT_EQ(h.Year, 88);
  EXPECT_EQ(h.RecLen, 21);
  EXPECT_EQ(h.HeaderLen, 521);
  std::memset(out, 0xEE, sizeof out);
  engine::EncodeDbfHeader(h, out);
  EXPECT_EQ(0, std::memcmp(out, two, sizeof two));
}

TEST(DbfHeaderImage, FieldDescriptors) {
  std::uint8_t d[32] = {'A', 'M', 'O', 'U', 'N', 'T', 0, 0, 0, 0, 0, 'N'};
  d[16] = 12;
  d[17] = 2;
  engine::FieldDescriptor f = engine::DecodeFieldDescriptor(d, false);
  EXPECT_EQ(f.Name, "AMOUNT");
  EXPECT_EQ(f.Type, 'N');
  EXPECT_EQ(f.Len, 12);
  EXPECT_EQ(f.Dec, 2);
  std::uint8_t out[32];
  std::memset(out, 0xEE, sizeof out);
  engine::EncodeFieldDescriptor(f, out);
  // Unlike the header encoder, this one fills all 32 bytes, writing zeros over the filler where
  // the descriptor has no value.
  EXPECT_EQ(0, std::memcmp(out, d, sizeof d));

  // A name of all ten characters has no zero after it; dBASE II keeps the
  // width in byte 12 and the decimals in byte 15.
  std::uint8_t d2[16] = {'D', 'E', 'S', 'C', 'R', 'I', 'P', 'T', 'I', 'O', 'X', 'C', 30, 0, 0, 0};
  // Byte 10 holds an 'X' behind the ten letters; reading must stop before it.
  f = engine::DecodeFieldDescriptor(d2, true);
  EXPECT_EQ(f.Name, "DESCRIPTIO");
  EXPECT_EQ(f.Type, 'C');
  EXPECT_EQ(f.Len, 30);
  EXPECT_EQ(f.Dec, 0);
}

}  // namespace
