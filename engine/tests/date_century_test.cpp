// A date keeps the century it was read with when its record image is written
// to another table, as the retirement moves an asset to history; a date never
// read takes the two-digit window's century.
#include <gtest/gtest.h>

#include "engine/tests/table_test_util.h"

namespace {

using namespace table_test;

struct DateImage {
  std::uint8_t deleted;
  base::PString<10> date;
};

// BOUGHT D, PERIOD D, as an asset's purchase date and the period date that a
// calculation computes.
struct TwoDates {
  std::uint8_t deleted;
  base::PString<10> bought;
  base::PString<10> period;
};

class DateCenturyTest : public EngineTest {
 protected:
  DateImage source{}, target{};
  void OpenBoth() {
    ASSERT_TRUE(Create(Path("assets.dbf"), Fields({{"BOUGHT", 'D', 8, 0}})));
    ASSERT_TRUE(Create(Path("history.dbf"), Fields({{"BOUGHT", 'D', 8, 0}})));
    base::CurrentArea = 1;
    engine::USE(Path("assets.dbf"), &source, sizeof source);
    base::CurrentArea = 2;
    engine::USE(Path("history.dbf"), &target, sizeof target);
    ASSERT_EQ(base::ErrorCode, 0);
  }
  void AppendTo(int area, DateImage& image, const char* text) {
    base::CurrentArea = static_cast<std::uint8_t>(area);
    image.deleted = 0;
    image.date = text;
    engine::Append();
    ASSERT_EQ(base::ErrorCode, 0);
  }
};

TEST_F(DateCenturyTest, AMovedRecordKeepsTheCenturyItWasReadWith) {
  OpenBoth();
  // A date never read: the window makes 75 into 2075.
  AppendTo(2, target, "03/15/75");
  EXPECT_EQ(Stored(1, 1), "20750315");
  // The asset table holds 1975 (written with four-digit years).
  base::CenturyOn = true;
  AppendTo(1, source, "03/15/1975");
  AppendTo(1, source, "06/30/2001");
  base::CenturyOn = false;
  base::CurrentArea = 1;
  for (int n = 1; n <= 2; ++n) {
    base::CurrentArea = 1;
    engine::GO(n);
    ASSERT_EQ(base::ErrorCode, 0);
    target = source;  // the record moves to history
    base::CurrentArea = 2;
    engine::Append();
    ASSERT_EQ(base::ErrorCode, 0);
  }
  base::CurrentArea = 2;
  EXPECT_EQ(Stored(1, 2), "19750315");
  EXPECT_EQ(Stored(1, 3), "20010630");
}

TEST_F(DateCenturyTest, TheLastReadOfADateDecidesItsCentury) {
  OpenBoth();
  base::CenturyOn = true;
  AppendTo(1, source, "03/15/1975");
  AppendTo(1, source, "03/15/2075");
  base::CenturyOn = false;
  base::CurrentArea = 1;
  engine::GO(1);
  engine::GO(2);  // read last: the window's own century
  target = source;
  base::CurrentArea = 2;
  engine::Append();
  EXPECT_EQ(Stored(1, 1), "20750315");
}

// Two tables of two dates each: assets.dbf in area 1 and history.dbf in area
// 2; ledger.dbf (no dates) in area 3, as the account master a relation reads.
class TwoDateTest : public EngineTest {
 protected:
  TwoDates asset{}, history{};
  struct Ledger {
    std::uint8_t deleted;
    base::PString<4> code;
  } ledger{};
  void SetUp() override {
    EngineTest::SetUp();
    for (const char* name : {"assets.dbf", "history.dbf"})
      ASSERT_TRUE(Create(Path(name), Fields({{"BOUGHT", 'D', 8, 0}, {"PERIOD", 'D', 8, 0}})));
    ASSERT_TRUE(Create(Path("ledger.dbf"), Fields({{"CODE", 'C', 4, 0}})));
    base::CurrentArea = 1;
    engine::USE(Path("assets.dbf"), &asset, sizeof asset);
    base::CurrentArea = 2;
    engine::USE(Path("history.dbf"), &history, sizeof history);
    base::CurrentArea = 3;
    engine::USE(Path("ledger.dbf"), &ledger, sizeof ledger);
    ledger.code = "A1";
    engine::Append();
    ASSERT_EQ(base::ErrorCode, 0);
  }
  // Appends an asset whose dates are given with four-digit years.
  void AddAsset(const char* bought, const char* period) {
    base::CurrentArea = 1;
    base::CenturyOn = true;
    asset.deleted = 0;
    asset.bought = bought;
    asset.period = period;
    engine::Append();
    base::CenturyOn = false;
    ASSERT_EQ(base::ErrorCode, 0);
  }
  void ReadAsset(std::int32_t n) {
    base::CurrentArea = 1;
    engine::GO(n);
    ASSERT_EQ(base::ErrorCode, 0);
  }
  std::string StoredIn(int area, std::uint8_t field, std::int32_t n) {
    base::CurrentArea = static_cast<std::uint8_t>(area);
    return Stored(field, n);
  }
};

// A date a program computes takes the window's century, whatever dates of the
// same day in another century it has read: in another field of the record,
// in the record before, or in a record of another table.
TEST_F(TwoDateTest, AComputedDateTakesTheWindowsCentury) {
  AddAsset("03/31/1926", "  /  /    ");
  AddAsset("01/01/1900", "  /  /    ");
  ReadAsset(1);
  asset.period = "03/31/26";  // the calculation's period date
  engine::Replace();
  ASSERT_EQ(base::ErrorCode, 0);
  EXPECT_EQ(StoredIn(1, 1, 1), "19260331");
  EXPECT_EQ(StoredIn(1, 2, 1), "20260331");
  ReadAsset(2);
  asset.period = "03/31/26";
  engine::Replace();
  EXPECT_EQ(StoredIn(1, 2, 2), "20260331");
  // A new record after 01/01/1900 was read: its new 01/01/00 is 2000.
  ReadAsset(2);
  asset.period = "01/01/00";
  engine::Append();
  EXPECT_EQ(StoredIn(1, 1, 3), "19000101");  // the field copied from the record read
  EXPECT_EQ(StoredIn(1, 2, 3), "20000101");
  ReadAsset(1);
  history.deleted = 0;
  history.bought = "  /  /  ";
  history.period = "03/31/26";
  base::CurrentArea = 2;
  engine::Append();
  EXPECT_EQ(StoredIn(2, 2, 1), "20260331");
}

// The move to history: each date keeps the century it was read with, field
// by field, also when one record holds the same day in two centuries and
// when a relation reads a record of another table between the read and the
// append.
TEST_F(TwoDateTest, AMovedRecordKeepsTheCenturyOfEachField) {
  AddAsset("03/31/1926", "03/31/2026");
  AddAsset("12/31/2077", "12/31/1977");
  for (std::int32_t n = 1; n <= 2; ++n) {
    ReadAsset(n);
    base::CurrentArea = 3;
    engine::GO(1);  // the relation's read
    history = asset;
    base::CurrentArea = 2;
    engine::Append();
    ASSERT_EQ(base::ErrorCode, 0);
  }
  EXPECT_EQ(StoredIn(2, 1, 1), "19260331");
  EXPECT_EQ(StoredIn(2, 2, 1), "20260331");
  EXPECT_EQ(StoredIn(2, 1, 2), "20771231");
  EXPECT_EQ(StoredIn(2, 2, 2), "19771231");
}

// Zeros stand for the blank date: they read as the blank date in every
// format and stay as they are when the record is written back.
TEST_F(TwoDateTest, ZerosReadAsTheBlankDateAndStayOnRewrite) {
  AddAsset("03/31/1926", "03/31/2026");
  base::CurrentArea = 1;
  engine::Poke("00000000", 2, 1);
  struct Case {
    std::uint8_t format;
    bool century;
    const char* blank;
  } cases[] = {{0, false, "  /  /  "}, {1, false, "  .  .  "}, {3, false, "  -  -  "}, {0, true, "  /  /    "}};

  for (const Case& c : cases) {
    SCOPED_TRACE(c.blank);
    base::DateFormat = c.format;
    base::CenturyOn = c.century;
    ReadAsset(1);
    EXPECT_EQ(asset.period.str(), c.blank);
    engine::Replace();
    ASSERT_EQ(base::ErrorCode, 0);
    EXPECT_EQ(StoredIn(1, 2, 1), "00000000");
    EXPECT_EQ(StoredIn(1, 1, 1), "19260331");
  }
  base::DateFormat = 0;
  base::CenturyOn = false;
}

}  // namespace
