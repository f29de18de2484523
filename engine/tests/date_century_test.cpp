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

}  // namespace
