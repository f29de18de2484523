// A period is told by its month: any day of it is the period, a month end
// stored by hand or by the calculation alike; what is no date is no period.
#include <gtest/gtest.h>

#include "programs/common/period_runs.h"

namespace {

TEST(PeriodMonth, AnyDayOfTheMonthIsItsPeriod) {
  struct Case {
    const char* typed;
    const char* stored;
    bool same;
  } cases[] = {
      {"02/29/96", "02/28/96", true},  {"01/15/96", "01/31/96", true}, {"02/28/24", "02/29/24", true},
      {"12/31/26", "12/31/26", true},  {"12/01/26", "12/31/26", true}, {"01/01/27", "12/31/26", false},
      {"12/31/25", "12/31/26", false}, {"11/30/26", "12/31/26", false},
      {"12/31/26", "", false},         {"12/31/26", "  /  /  ", false}, {"12/31/26", "13/45/26", false},
      {"02/30/26", "02/28/26", false},  // not a date: refused as such, not as the period
  };
  for (const Case& c : cases) {
    EXPECT_EQ(programs::SameMonth(c.typed, c.stored), c.same) << c.typed << " / " << c.stored;
    EXPECT_EQ(programs::SameMonth(c.stored, c.typed), c.same) << c.stored << " / " << c.typed;
  }
}

TEST(PeriodMonth, MonthEndInTheSameForm) {
  EXPECT_EQ(programs::MonthEndOf("02/29/96"), "02/28/96");  // February ends on the 28th for the calculation
  EXPECT_EQ(programs::MonthEndOf("04/01/27"), "04/30/27");
  EXPECT_EQ(programs::MonthEndOf("12/15/26"), "12/31/26");
}

}  // namespace
