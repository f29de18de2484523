/*
 * Runs the depreciation calculation on single assets and compares the stored amount, date and
 * periods left with figures worked by hand. A typical case builds an asset and an account with
 * MakeAsset and MakeMaster, passes them to Calc with the fiscal-year end and the period end, then
 * reads the asset and, for intermediate results, the shared DeprWork. When Calc returns false no
 * amount was calculated, and SameImage can then check that the record did not change. One case
 * also goes through a real table, to show that storing the record does not alter the result.
 */
#include "programs/common/asset_depreciation.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <set>
#include <string>

#include "base/rounding.h"
#include "engine/navigation.h"
#include "engine/record_update.h"
#include "engine/table_copy.h"
#include "engine/table_use.h"
#include "programs/common/table_layouts.h"

#include "programs/common/tests/depreciation_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using deprtest::AssetValues;
using deprtest::Calc;
using deprtest::MakeAsset;
using deprtest::MakeMaster;
using deprtest::SameImage;
using programs::DeprWork;

// Amounts stored as 6-byte reals: equal to the cent, with only the format's
// own noise.
void ExpectAmount(double stored, double expected) { EXPECT_NEAR(stored, expected, 5e-7); }

class CalcAsset : public deprtest::DepreciationTest {};

// ---- The examples of the calculation's own documentation ----

TEST_F(CalcAsset, StraightLineMonthlyInASecondYear) {
  // 12,000.00 over 5 years is 2,400.00 a year and 200.00 a month. The first year is over, so all
  // 12 months count. PeriodsLeft stays 46, because calculating an amount does not count the period
  // down.
  auto a = MakeAsset({.price = 12000, .purchase = "01/15/92", .periodsLeft = 46, .book = 9200, .ytd = 600});
  auto m = MakeMaster('1', 12, 5);
  ASSERT_TRUE(Calc(a, m, "12/31/93", "04/30/93"));
  EXPECT_EQ(DeprWork.YearMonths, 12);
  EXPECT_DOUBLE_EQ(DeprWork.AnnualAmount, 2400.00);
  ExpectAmount(a.CurrentDepr, 200.00);
  EXPECT_EQ(a.CurrentDate.view(), "04/30/93");
  EXPECT_EQ(a.PeriodsLeft, 46);
}

TEST_F(CalcAsset, MonthlyAmountIsRoundedToTheCent) {
  // 1,000.00 / 3 / 12 is 27.777...; DeprWork keeps it unrounded and only the stored amount becomes
  // 27.78. Rounding the month first would spoil longer periods: three times 27.78 is 83.34, while
  // a quarter of the year's amount is 83.33.
  auto a = MakeAsset({.price = 1000, .purchase = "01/15/92", .periodsLeft = 22, .book = 611.08, .ytd = 83.34});
  ASSERT_TRUE(Calc(a, MakeMaster('1', 12, 3), "12/31/93", "04/30/93"));
  EXPECT_NEAR(DeprWork.MonthlyAmount, 27.7777777778, 1e-9);
  ExpectAmount(a.CurrentDepr, 27.78);
}

TEST_F(CalcAsset, AcquisitionPeriodCountsThePurchaseMonth) {
  // The flag "Y" makes the period ending on the purchase date due. To count that month the start
  // moves back to 02/28/93, which gives 10 months instead of the 9 from 03/31/93.
  auto a = MakeAsset({.price = 12000, .purchase = "03/31/93"});
  ASSERT_TRUE(Calc(a, MakeMaster('1', 12, 5, 0, "Y"), "12/31/93", "03/31/93"));
  EXPECT_EQ(DeprWork.AcqMonthEnd, "02/28/93");
  EXPECT_EQ(DeprWork.YearMonths, 10);  // 306 days to the year end
  ExpectAmount(a.CurrentDepr, 200.00);
  EXPECT_EQ(a.PeriodsLeft, 60);
}

TEST_F(CalcAsset, AcquisitionInJanuaryGoesBackToDecember) {
  // The step back crosses the year: 12/31/92 to 12/31/93 is 365 days, so the first year counts as
  // a full 12 months.
  auto a = MakeAsset({.price = 12000, .purchase = "01/31/93"});
  ASSERT_TRUE(Calc(a, MakeMaster('1', 12, 5, 0, "Y"), "12/31/93", "01/31/93"));
  EXPECT_EQ(DeprWork.AcqMonthEnd, "12/31/92");
  EXPECT_EQ(DeprWork.YearMonths, 12);
}

TEST_F(CalcAsset, AcquisitionMonthEndMovesBackToTheSameDayOrTheMonthsLastDay) {
  struct {
    const char *purchase, *yearEnd, *acqMonthEnd;
  } cases[] = {
      {"03/31/93", "12/31/93", "02/28/93"},
      {"03/31/96", "12/31/96", "02/29/96"},  // a leap year's February has 29 days
      {"03/31/00", "12/31/00", "02/29/00"},
      {"05/31/93", "12/31/93", "04/30/93"},
      {"04/30/93", "12/31/93", "03/30/93"},  // the same day number in a longer month
      {"01/31/00", "12/31/00", "12/31/99"},
  };
  for (const auto& c : cases) {
    // The purchase date is passed as the period end too, so that it is the acquisition period that
    // gets calculated.
    auto a = MakeAsset({.price = 12000, .purchase = c.purchase});
    ASSERT_TRUE(Calc(a, MakeMaster('1', 12, 5, 0, "Y"), c.yearEnd, c.purchase)) << c.purchase;
    EXPECT_EQ(DeprWork.AcqMonthEnd, c.acqMonthEnd);
  }
}

TEST_F(CalcAsset, AcquisitionPeriodWithoutTheFlagIsNotDue) {
  auto a = MakeAsset({.price = 12000, .purchase = "03/31/93"});
  auto before = a;
  EXPECT_FALSE(Calc(a, MakeMaster('1', 12, 5, 0, "N"), "12/31/93", "03/31/93"));
  EXPECT_TRUE(SameImage(a, before));
  // An annual account keeps the purchase month end.
  a = MakeAsset({.price = 12000, .purchase = "03/31/93", .periodsLeft = 5});
  // The flag makes even an annual account due on its purchase date, but here the start does not
  // move back, so 03/31/93 to 12/31/93 stays 9 months.
  ASSERT_TRUE(Calc(a, MakeMaster('1', 1, 5, 0, "Y"), "12/31/93", "03/31/93"));
  EXPECT_EQ(DeprWork.AcqMonthEnd, "03/31/93");
  EXPECT_EQ(DeprWork.YearMonths, 9);
}

TEST_F(CalcAsset, AnnualShortFirstYearGetsAnExtraPeriod) {
  // The purchase counts from its month end, 03/31/93, so the first year has 9 months and takes
  // 1,800.00. Four full years of 2,400.00 then leave 600.00 of the price, which needs a sixth
  // period.
  auto a = MakeAsset({.price = 12000, .purchase = "03/15/93", .periodsLeft = 5});
  ASSERT_TRUE(Calc(a, MakeMaster('1', 1, 5), "12/31/93", "12/31/93"));
  EXPECT_TRUE(DeprWork.FirstYearFlag);
  EXPECT_EQ(DeprWork.YearMonths, 9);
  ExpectAmount(a.CurrentDepr, 1800.00);  // 9/12 of 2,400.00
  EXPECT_EQ(a.PeriodsLeft, 6);
}

TEST_F(CalcAsset, ExtraPeriodForShortSemiAnnualAndQuarterlyFirstPeriods) {
  // Bought in November: one month to the year end.
  auto a = MakeAsset({.price = 12000, .purchase = "11/15/93", .periodsLeft = 10});
  // One month at 200.00 is less than a full half-year of 1,200.00 or a full quarter of 600.00. The
  // part missed needs a period of its own, so 10 becomes 11 and, below, 20 becomes 21.
  ASSERT_TRUE(Calc(a, MakeMaster('1', 2, 5), "12/31/93", "12/31/93"));
  EXPECT_EQ(DeprWork.YearMonths, 1);
  ExpectAmount(a.CurrentDepr, 200.00);
  EXPECT_EQ(a.PeriodsLeft, 11);
  a = MakeAsset({.price = 12000, .purchase = "11/15/93", .periodsLeft = 20});
  ASSERT_TRUE(Calc(a, MakeMaster('1', 4, 5), "12/31/93", "12/31/93"));
  ExpectAmount(a.CurrentDepr, 200.00);
  EXPECT_EQ(a.PeriodsLeft, 21);
  // Monthly accounts never get one.
  a = MakeAsset({.price = 12000, .purchase = "11/15/93", .periodsLeft = 60});
  ASSERT_TRUE(Calc(a, MakeMaster('1', 12, 5), "12/31/93", "12/31/93"));
  EXPECT_EQ(a.PeriodsLeft, 60);
}

TEST_F(CalcAsset, FinalPeriodTakesTheRestForEveryMethod) {
  // With one period left, book value less residual is taken whatever the method's formula gives:
  // 1,234.56 - 100.00 = 1,134.56. Units of production would otherwise give 10 units at 4.90, or
  // 49.00.
  for (char method : {'1', '2', '3', '4'}) {
    auto a = MakeAsset({.price = 5000, .residual = 100, .purchase = "01/15/90", .periodsLeft = 1,
                        .book = 1234.56, .totalUnits = 1000, .unitsPer = 10});
    ASSERT_TRUE(Calc(a, MakeMaster(method, 12, 5), "12/31/93", "04/30/93")) << method;
    ExpectAmount(a.CurrentDepr, 1134.56);
    EXPECT_EQ(a.PeriodsLeft, 1);
  }
}

TEST_F(CalcAsset, MethodNoneSetsZeroAndTheDate) {
  auto a = MakeAsset({.price = 5000, .purchase = "01/15/90", .periodsLeft = 30});
  ASSERT_TRUE(Calc(a, MakeMaster('0', 12, 5), "12/31/93", "04/30/93"));
  EXPECT_EQ(static_cast<double>(a.CurrentDepr), 0.0);
  EXPECT_EQ(a.CurrentDate.view(), "04/30/93");
  // Also in the final period.
  a = MakeAsset({.price = 5000, .purchase = "01/15/90", .periodsLeft = 1});
  // The final-period rule would take the whole book value here; method '0' has to win over it.
  ASSERT_TRUE(Calc(a, MakeMaster('0', 12, 5), "12/31/93", "04/30/93"));
  EXPECT_EQ(static_cast<double>(a.CurrentDepr), 0.0);
}

TEST_F(CalcAsset, UnitsOfProduction) {
  // The rate is set once and stored; the amount is units times rate.
  auto a = MakeAsset({.price = 10000, .purchase = "01/15/90", .periodsLeft = 30, .totalUnits = 3000, .unitsPer = 7});
  ASSERT_TRUE(Calc(a, MakeMaster('2', 12, 5), "12/31/93", "04/30/93"));
  EXPECT_NEAR(a.UnitRate, 3.333333, 1e-11);  // as the table's 6 decimals hold it
  ExpectAmount(a.CurrentDepr, 23.33);
  // Units above what is left: the amount is the book value (no residual).
  a = MakeAsset({.price = 10000, .purchase = "01/15/90", .periodsLeft = 30, .book = 2000,
                 .totalUnits = 1000, .unitsPer = 300});
  // The rate is 10,000.00 / 1,000 = 10.00, so 300 units ask for 3,000.00, more than the 2,000.00
  // still on the books.
  ASSERT_TRUE(Calc(a, MakeMaster('2', 12, 5), "12/31/93", "04/30/93"));
  ExpectAmount(a.UnitRate, 10.0);
  ExpectAmount(a.CurrentDepr, 2000.00);
  // ... and with a residual value, what is left above it.
  a = MakeAsset({.price = 10500, .residual = 500, .purchase = "01/15/90", .periodsLeft = 30,
                 .book = 2000, .totalUnits = 1000, .unitsPer = 300});
  // (10,500.00 - 500.00) / 1,000 is again 10.00, but of the 3,000.00 asked for only 2,000.00 -
  // 500.00 may go.
  ASSERT_TRUE(Calc(a, MakeMaster('2', 12, 5), "12/31/93", "04/30/93"));
  ExpectAmount(a.CurrentDepr, 1500.00);
  // A rate already set is kept even when the units are gone.
  a = MakeAsset({.price = 10000, .purchase = "01/15/90", .periodsLeft = 30, .totalUnits = 0,
                 .unitsPer = 5, .unitRate = 2.5});
  // Total units are needed only to set the rate. With 2.50 already stored, 5 units give 12.50;
  // without a rate, a total of 0 makes the asset skipped, as the skip rules below show.
  ASSERT_TRUE(Calc(a, MakeMaster('2', 12, 5), "12/31/93", "04/30/93"));
  ExpectAmount(a.CurrentDepr, 12.50);
}

TEST_F(CalcAsset, MonthlyAssetIsNotDueInItsPurchaseMonth) {
  auto a = MakeAsset({.price = 12000, .purchase = "04/15/93"});
  // A purchase counts from its month end, so 04/30/93 is the starting point itself and 05/31/93
  // the first period due. The three calls share one asset and the second writes to it; the third
  // is refused all the same.
  EXPECT_FALSE(Calc(a, MakeMaster('1', 12, 5), "12/31/93", "04/30/93"));
  EXPECT_TRUE(Calc(a, MakeMaster('1', 12, 5), "12/31/93", "05/31/93"));
  EXPECT_FALSE(Calc(a, MakeMaster('1', 12, 5), "12/31/93", "03/31/93"));  // before the purchase
}

TEST_F(CalcAsset, SemiAnnualAtTheYearEndWithTheYearAlreadyTaken) {
  auto a = MakeAsset({.price = 12000, .purchase = "01/15/90", .periodsLeft = 8, .book = 4800, .ytd = 2400});
  // The year's 2,400.00 is already in the year to date, so nothing is left for this half-year.
  // That is a calculation and not a skip: Calc returns true and the date is set with an amount of
  // zero.
  ASSERT_TRUE(Calc(a, MakeMaster('1', 2, 5), "12/31/93", "12/31/93"));
  ExpectAmount(a.CurrentDepr, 0.00);
  EXPECT_TRUE(a.CurrentDate.view() == "12/31/93");
}

// ---- Period steps and the year-end true-up ----

TEST_F(CalcAsset, PeriodAmountsAndTheYearEndTrueUp) {
  struct {
    int ppy;
    const char* period;
    double ytd;
    double amount;
  } cases[] = {
      {12, "04/30/93", 600.00, 200.00},    // monthly: one month
      {12, "12/31/93", 2199.97, 200.03},   // monthly year end: what the year still lacks
      {12, "12/31/93", 2200.05, 199.95},
      {4, "09/30/93", 1199.99, 600.00},    // quarterly: three months
      {4, "12/31/93", 1799.99, 600.01},    // quarterly year end: true-up
      {2, "06/30/93", 0.00, 1200.00},      // semi-annual: six months
      {2, "12/31/93", 1199.99, 1200.00},   // semi-annual year end: no true-up
      {2, "12/31/93", 1300.00, 1100.00},   // ... but never more than the year
      {1, "12/31/93", 0.00, 2400.00},      // annual: the year
      {1, "12/31/93", 500.00, 2400.00},    // annual ignores the year to date
  };
  // The year's amount is 2,400.00 in each row. At the year end, monthly and quarterly accounts
  // take what is missing, 2,400.00 - 2,199.97 = 200.03, which absorbs the cents that rounding lost
  // or gained. A semi-annual account takes its plain half, and the year is only a ceiling:
  // 2,400.00 - 1,300.00 = 1,100.00.
  for (const auto& c : cases) {
    auto a = MakeAsset({.price = 12000, .purchase = "01/15/90", .periodsLeft = 10, .ytd = c.ytd});
    ASSERT_TRUE(Calc(a, MakeMaster('1', c.ppy, 5), "12/31/93", c.period)) << c.ppy << " " << c.period;
    ExpectAmount(a.CurrentDepr, c.amount);
  }
}

TEST_F(CalcAsset, MonthlyFirstYearStopsAtTheYearsMonths) {
  // Bought in July: five months (August to December) in the first year.
  struct {
    const char* period;
    double ytd;
    double amount;
  } cases[] = {{"08/31/93", 0, 200}, {"11/30/93", 600, 200}, {"11/30/93", 900, 100},
               {"11/30/93", 1000, 0}, {"12/31/93", 800, 200}};
  // Five months at 200.00 cap the first year at 1,000.00. In November a year to date of 900.00
  // therefore leaves 100.00, and 1,000.00 leaves nothing, although a full year would be 2,400.00.
  for (const auto& c : cases) {
    auto a = MakeAsset({.price = 12000, .purchase = "07/15/93", .ytd = c.ytd});
    ASSERT_TRUE(Calc(a, MakeMaster('1', 12, 5), "12/31/93", c.period));
    EXPECT_EQ(DeprWork.YearMonths, 5);
    ExpectAmount(a.CurrentDepr, c.amount);
  }
}

TEST_F(CalcAsset, FirstYearConventions) {
  struct {
    int convention;
    const char* purchase;
    int months;
  } cases[] = {
      {0, "07/15/93", 5},  {1, "07/15/93", 6}, {3, "07/15/93", 6},
      {0, "03/15/93", 9},  {1, "03/15/93", 6}, {3, "03/15/93", 12},
      {2, "03/15/93", 9},  // any other value: the actual months
  };
  // Convention 1 gives 6 months for both purchase dates; convention 3 gives 6 for July and 12 for
  // March. The other rows count from the purchase month end: 5 months from 07/31/93, 9 from
  // 03/31/93.
  for (const auto& c : cases) {
    auto a = MakeAsset({.price = 12000, .purchase = c.purchase});
    ASSERT_TRUE(Calc(a, MakeMaster('1', 12, 5, c.convention), "12/31/93", "12/31/93"));
    EXPECT_EQ(DeprWork.YearMonths, c.months) << c.convention << " " << c.purchase;
  }
  // After the first 365 days the convention no longer applies.
  auto a = MakeAsset({.price = 12000, .purchase = "07/15/92"});
  // 07/31/92 to 12/31/93 is 518 days, so the 6 months of convention 1 give way to a full 12.
  ASSERT_TRUE(Calc(a, MakeMaster('1', 12, 5, 1), "12/31/93", "08/31/93"));
  EXPECT_FALSE(DeprWork.FirstYearFlag);
  EXPECT_EQ(DeprWork.YearMonths, 12);
}

TEST_F(CalcAsset, SumOfTheYearsDigitsUsesTheRemainingYears) {
  // Base 15,000.00 over 5 years: S = 15, 5,000.00 in a year with 5 remaining.
  struct {
    int ppy, periodsLeft;
    const char* period;
    double ytd, amount;
  } cases[] = {
      {1, 5, "12/31/93", 0, 5000.00},       {1, 4, "12/31/93", 0, 4000.00},
      {1, 2, "12/31/93", 0, 2000.00},       {2, 3, "06/30/93", 0, 1000.00},
      {4, 20, "03/31/93", 0, 1250.00},      {4, 17, "12/31/93", 3750.00, 1250.00},
      {4, 16, "03/31/93", 0, 1000.00},      {12, 60, "01/31/93", 0, 416.67},
      {12, 49, "12/31/93", 4583.37, 416.63}, {12, 48, "01/31/93", 0, 333.33},
  };
  // Periods left become remaining years by rounding up: 17 quarters are 5 years, 16 are 4. So 3
  // half-years count as 2 years: 15,000.00 * 2 / 15 = 2,000.00, and half of it is 1,000.00. The
  // year-end month takes the rest of its year, 5,000.00 - 4,583.37 = 416.63. The old purchase date
  // keeps the first-year rules out.
  for (const auto& c : cases) {
    auto a = MakeAsset({.price = 15000, .purchase = "06/15/80", .periodsLeft = c.periodsLeft, .ytd = c.ytd});
    ASSERT_TRUE(Calc(a, MakeMaster('3', c.ppy, 5), "12/31/93", c.period)) << c.ppy << " " << c.periodsLeft;
    ExpectAmount(a.CurrentDepr, c.amount);
  }
}

TEST_F(CalcAsset, DoubleDecliningBalanceByYear) {
  struct {
    int periodsLeft;
    double amount;
  } cases[] = {{5, 4000.00}, {4, 2400.00}, {3, 1440.00}, {2, 864.00},
               // Remaining years beyond the life take the first year.
               {7, 4000.00}, {6, 4000.00}};
  // Each year takes 2/5 of what the earlier years leave of the price: 4,000.00, then 6,000.00 * 2
  // / 5 = 2,400.00, and so on. The residual is not taken off first, or the first year would be
  // 3,600.00.
  for (const auto& c : cases) {
    auto a = MakeAsset({.price = 10000, .residual = 1000, .purchase = "06/15/80", .periodsLeft = c.periodsLeft});
    ASSERT_TRUE(Calc(a, MakeMaster('4', 1, 5), "12/31/93", "12/31/93")) << c.periodsLeft;
    ExpectAmount(a.CurrentDepr, c.amount);
  }
  // The last year of the life is book value less residual.
  auto a = MakeAsset({.price = 10000, .residual = 1000, .purchase = "06/15/80", .periodsLeft = 4, .book = 1296});
  // Four quarters are one remaining year. The 1,296.00 is what the four yearly amounts above leave
  // of the price, and the 296.00 over the residual is spread over the quarters at 74.00.
  ASSERT_TRUE(Calc(a, MakeMaster('4', 4, 5), "12/31/93", "03/31/93"));
  EXPECT_DOUBLE_EQ(DeprWork.AnnualAmount, 296.00);
  ExpectAmount(a.CurrentDepr, 74.00);
}

// ---- Which periods are due ----

TEST_F(CalcAsset, DueMonthsOfEachPeriodsPerYear) {
  struct {
    int ppy;
    const char* yearEnd;
    std::set<int> months;
  } cases[] = {
      {1, "06/30/93", {6}},           {1, "12/31/93", {12}},
      {2, "06/30/93", {6, 12}},       {2, "12/31/93", {6, 12}},      {2, "09/30/93", {3, 9}},
      {4, "06/30/93", {3, 6, 9, 12}}, {4, "12/31/93", {3, 6, 9, 12}}, {4, "02/28/93", {2, 5, 8, 11}},
      {12, "06/30/93", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {12, "12/31/93", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
  };
  // Due months are counted from the month of the fiscal-year end in steps of 12 / ppy: February
  // with 4 periods gives 2, 5, 8 and 11. The period may lie after the year end passed in, as
  // December does for 06/30/93.
  for (const auto& c : cases) {
    std::set<int> due;
    for (int month = 1; month <= 12; ++month) {
      // A new asset for each month, so that the date and amount written for an earlier month
      // cannot influence the result.
      auto a = MakeAsset({.price = 12000, .purchase = "01/15/85", .periodsLeft = 100});
      if (Calc(a, MakeMaster('1', c.ppy, 10), c.yearEnd, deprtest::MonthEndOf(1993, month).c_str()))
        due.insert(month);
    }
    EXPECT_EQ(due, c.months) << c.ppy << " periods, year end " << c.yearEnd;
  }
  // An annual account is due only on the fiscal-year end itself.
  auto a = MakeAsset({.price = 12000, .purchase = "01/15/85", .periodsLeft = 100});
  // The month matches but the year does not; for one period a year the month alone is not enough.
  EXPECT_FALSE(Calc(a, MakeMaster('1', 1, 10), "06/30/94", "06/30/93"));
}

TEST_F(CalcAsset, MonthlyDueAcrossTheCentury) {
  auto a = MakeAsset({.price = 12000, .purchase = "11/15/99"});
  // The first period due after 11/30/99 is 12/31/99, and 01/31/00 has to count as later, not as 99
  // years earlier. By 12/31/00 more than 365 days have passed, so 12 months are used.
  EXPECT_FALSE(Calc(a, MakeMaster('1', 12, 5), "12/31/99", "11/30/99"));
  EXPECT_TRUE(Calc(a, MakeMaster('1', 12, 5), "12/31/99", "12/31/99"));
  a = MakeAsset({.price = 12000, .purchase = "11/15/99"});
  EXPECT_TRUE(Calc(a, MakeMaster('1', 12, 5), "12/31/00", "01/31/00"));
  EXPECT_EQ(DeprWork.YearMonths, 12);
}

TEST_F(CalcAsset, MonthEndWritesTheLastDayOfTheMonth) {
  struct {
    const char *in, *out;
  } cases[] = {{"01/15/93", "01/31/93"}, {"02/10/92", "02/28/92"}, {"04/01/93", "04/30/93"},
               {"12/31/93", "12/31/93"}, {"13/01/93", "13/01/93"},
               {"09/09/1993", "09/09/1993"},  // only eight-character dates are handled
               {"1/1/93", "1/1/93"},     {"", ""}};
  // MonthEnd edits the string in place. Month 13 and lengths other than eight leave it as it was,
  // and February becomes the 28th in the row for 1992 too.
  for (const auto& c : cases) {
    std::string s = c.in;
    programs::MonthEnd(s);
    EXPECT_EQ(s, c.out);
  }
}

// ---- Skipped assets ----

TEST_F(CalcAsset, SkipRulesLeaveTheImageAsItWas) {
  struct Case {
    const char* why;
    AssetValues values;
    char method;
    int ppy, life;
    const char *yearEnd, *period;
  };
  const AssetValues ok{.price = 12000, .purchase = "01/15/92", .periodsLeft = 46, .book = 9200, .ytd = 600};
  // Copies an asset that can be calculated and changes only what the row is about, so the skip
  // comes from the reason named and not from some other field.
  auto with = [&](auto change) {
    AssetValues s = ok;
    change(s);
    return s;
  };
  const Case cases[] = {
      {"no periods left", with([](AssetValues& s) { s.periodsLeft = 0; }), '1', 12, 5, "12/31/93", "04/30/93"},
      {"negative periods left", with([](AssetValues& s) { s.periodsLeft = -2; }), '1', 12, 5, "12/31/93", "04/30/93"},
      {"no periods left, units rate set, sum of digits",
       with([](AssetValues& s) { s.periodsLeft = 0; s.unitRate = 5; }), '3', 12, 5, "12/31/93", "04/30/93"},
      {"blank purchase date", with([](AssetValues& s) { s.purchase = "  /  /  "; }), '1', 12, 5, "12/31/93", "04/30/93"},
      {"invalid purchase date", with([](AssetValues& s) { s.purchase = "02/30/92"; }), '1', 12, 5, "12/31/93", "04/30/93"},
      {"blank inside the purchase date", with([](AssetValues& s) { s.purchase = "1 /15/92"; }), '1', 12, 5, "12/31/93", "04/30/93"},
      {"invalid last posting date", with([](AssetValues& s) { s.lastPosted = "13/31/93"; }), '1', 12, 5, "12/31/93", "04/30/93"},
      {"empty last posting date", with([](AssetValues& s) { s.lastPosted = ""; }), '1', 12, 5, "12/31/93", "04/30/93"},
      {"period already posted", with([](AssetValues& s) { s.lastPosted = "04/30/93"; }), '1', 12, 5, "12/31/93", "04/30/93"},
      {"not due", ok, '1', 1, 5, "12/31/93", "04/30/93"},
      {"unknown method", ok, '5', 12, 5, "12/31/93", "04/30/93"},
      {"blank method (account not in the master)", ok, ' ', 12, 5, "12/31/93", "04/30/93"},
      {"account not in the master", ok, ' ', 0, 0, "12/31/93", "04/30/93"},
      {"straight line without a life", ok, '1', 12, 0, "12/31/93", "04/30/93"},
      {"sum of digits without a life", ok, '3', 12, 0, "12/31/93", "04/30/93"},
      {"declining balance with a negative life", ok, '4', 12, -5, "12/31/93", "04/30/93"},
      {"units without total units", with([](AssetValues& s) { s.unitsPer = 10; }), '2', 12, 5, "12/31/93", "04/30/93"},
      {"units with negative total units", with([](AssetValues& s) { s.totalUnits = -10; }), '2', 12, 5, "12/31/93", "04/30/93"},
      {"three periods a year", ok, '1', 3, 5, "12/31/93", "03/31/93"},
      {"acquisition period of an account with six periods a year",
       with([](AssetValues& s) { s.purchase = "03/31/93"; }), '1', 6, 5, "12/31/93", "03/31/93"},
      {"fiscal-year end before the purchase", with([](AssetValues& s) { s.purchase = "06/15/94"; }), '1', 12, 5,
       "12/31/93", "07/31/94"},
  };
  // A skip shows in three ways: false, an unchanged image and no error code, which sets it apart
  // from the invalid fiscal-year end below. The master carries the flag "Y" throughout, so that
  // the rows whose period is the purchase month reach the acquisition rule.
  for (const Case& c : cases) {
    auto a = MakeAsset(c.values);
    auto before = a;
    auto master = MakeMaster(c.method, c.ppy, c.life, 0, "Y");
    EXPECT_FALSE(Calc(a, master, c.yearEnd, c.period)) << c.why;
    EXPECT_TRUE(SameImage(a, before)) << c.why;
    EXPECT_EQ(base::ErrorCode, 0) << c.why;
  }
}

TEST_F(CalcAsset, InvalidFiscalYearEndRaisesError220) {
  for (const char* yearEnd : {"13/31/93", "  /  /  ", "12/32/93"}) {
    auto a = MakeAsset({.price = 12000, .purchase = "01/15/92", .periodsLeft = 46});
    auto before = a;
    // The error code is global and the round before leaves 220 in it; without the reset, the check
    // below could pass on the old value. The message quotes the purchase as 01/31/92 because
    // 01/15/92 has already been moved to its month end.
    base::ErrorCode = 0;
    EXPECT_FALSE(Calc(a, MakeMaster('1', 12, 5), yearEnd, "04/30/93"));
    EXPECT_EQ(base::ErrorCode, 220);
    EXPECT_EQ(base::ErrorMsg, std::string("[DateDiff(") + yearEnd + ",01/31/92)]");
    EXPECT_TRUE(SameImage(a, before));
  }
}

// ---- Faults the calculation guards against ----

TEST_F(CalcAsset, NoAmountIsNegative) {
  struct {
    const char* why;
    AssetValues values;
    char method;
    int ppy;
    const char* period;
  } cases[] = {
      {"year to date above the year's amount, monthly",
       {.price = 12000, .purchase = "01/15/90", .periodsLeft = 30, .ytd = 3000}, '1', 12, "04/30/93"},
      {"year to date above the year's amount, quarterly year end",
       {.price = 12000, .purchase = "01/15/90", .periodsLeft = 30, .ytd = 3000}, '1', 4, "12/31/93"},
      {"year to date above the year's amount, semi-annual",
       {.price = 12000, .purchase = "01/15/90", .periodsLeft = 30, .ytd = 3000}, '1', 2, "06/30/93"},
      {"residual above the price", {.price = 1000, .residual = 2000, .purchase = "01/15/90", .periodsLeft = 30},
       '1', 12, "04/30/93"},
      {"negative units", {.price = 1000, .purchase = "01/15/90", .periodsLeft = 30, .totalUnits = 100, .unitsPer = -5},
       '2', 12, "04/30/93"},
      {"final period with the book value under the residual",
       {.price = 1000, .residual = 200, .purchase = "01/15/90", .periodsLeft = 1, .book = 150}, '1', 12, "04/30/93"},
      {"declining balance with the book value under the residual",
       {.price = 1000, .residual = 200, .purchase = "01/15/90", .periodsLeft = 12, .book = 150}, '4', 12, "04/30/93"},
  };
  // Each row drives its formula below zero: 2,400.00 less 3,000.00 already taken, 1,000.00 less a
  // residual of 2,000.00, -5 units, or 150.00 less 200.00. The amount becomes exactly 0 and the
  // asset still counts as calculated. In the declining-balance row 12 months are the last year,
  // where book value less residual is used.
  for (const auto& c : cases) {
    auto a = MakeAsset(c.values);
    ASSERT_TRUE(Calc(a, MakeMaster(c.method, c.ppy, 5), "12/31/93", c.period)) << c.why;
    EXPECT_EQ(static_cast<double>(a.CurrentDepr), 0.0) << c.why;
  }
}

TEST_F(CalcAsset, NoAmountTakesTheBookValueBelowTheResidual) {
  auto a = MakeAsset({.price = 12000, .residual = 100, .purchase = "01/15/90", .periodsLeft = 30, .book = 150});
  // The month would be 11,900.00 / 60 = 198.33, but only 150.00 - 100.00 may still go.
  ASSERT_TRUE(Calc(a, MakeMaster('1', 12, 5), "12/31/93", "04/30/93"));
  ExpectAmount(a.CurrentDepr, 50.00);
  a = MakeAsset({.price = 12000, .residual = 100, .purchase = "01/15/90", .periodsLeft = 30, .book = 100});
  ASSERT_TRUE(Calc(a, MakeMaster('3', 12, 5), "12/31/93", "04/30/93"));
  ExpectAmount(a.CurrentDepr, 0.00);
}

TEST_F(CalcAsset, CalculatingThePeriodAgainGivesTheSameRecord) {
  struct {
    char method;
    int ppy, periodsLeft;
    const char *purchase, *period;
  } cases[] = {
      {'1', 1, 5, "03/15/93", "12/31/93"},  {'3', 1, 5, "03/15/93", "12/31/93"},
      {'4', 1, 5, "03/15/93", "12/31/93"},  {'3', 2, 10, "11/15/93", "12/31/93"},
      {'3', 4, 20, "11/15/93", "12/31/93"}, {'1', 12, 60, "07/15/93", "12/31/93"},
      {'2', 12, 60, "07/15/93", "12/31/93"}, {'0', 1, 5, "03/15/93", "12/31/93"},
      {'3', 1, 1, "03/15/93", "12/31/93"},  // the extra period keeps it from being the last
  };
  // An annual asset with a short first year goes from 5 periods to 6, and a repeat has to leave it
  // at 6 rather than make it 7. Whole records are compared, so the unit rate, date and amount have
  // to repeat as well.
  for (const auto& c : cases) {
    auto a = MakeAsset({.price = 15000, .residual = 500, .purchase = c.purchase, .periodsLeft = c.periodsLeft,
                        .totalUnits = 6000, .unitsPer = 100});
    auto m = MakeMaster(c.method, c.ppy, 5);
    ASSERT_TRUE(Calc(a, m, "12/31/93", c.period)) << c.method << c.ppy;
    auto first = a;
    ASSERT_TRUE(Calc(a, m, "12/31/93", c.period));
    EXPECT_TRUE(SameImage(a, first)) << c.method << " " << c.ppy << ": periods " << a.PeriodsLeft << " vs "
                                     << first.PeriodsLeft << ", amount " << double(a.CurrentDepr) << " vs "
                                     << double(first.CurrentDepr);
    ASSERT_TRUE(Calc(a, m, "12/31/93", c.period));
    EXPECT_TRUE(SameImage(a, first));
  }
  // The method sees the periods from before the extra one: sum of the years'
  // digits over 5 remaining years, 9 months of it.
  auto a = MakeAsset({.price = 15000, .purchase = "03/15/93", .periodsLeft = 5});
  auto m = MakeMaster('3', 1, 5);
  // 15,000.00 * 5 / 15 is 5,000.00 for the year, and 9 months of it are 3,750.00.
  ASSERT_TRUE(Calc(a, m, "12/31/93", "12/31/93"));
  ASSERT_TRUE(Calc(a, m, "12/31/93", "12/31/93"));
  EXPECT_EQ(a.PeriodsLeft, 6);
  ExpectAmount(a.CurrentDepr, 3750.00);
}

TEST_F(CalcAsset, UnitsOfProductionRepeatedThroughTheTableGivesTheSameAmount) {
  // 10,000.00 over 30,000 units: the table stores the rate as 0.333333, so
  // 29,000 units give 9,666.66 (not 9,666.67 from the unrounded rate), on the
  // first calculation and on the repeat that reads the stored record back.
  testsupport::TempDir tmp("depr-units-");
  const std::string& made = tmp.path;
  engine::TableEngineInit();
  base::CurrentArea = 1;
  programs::CreateLayoutTable(made + "/ASSETS.DBF", programs::kAssetFields);
  ASSERT_EQ(base::ErrorCode, 0);
  programs::AssetRecord a;
  // USE ties the table to a, so the reads and writes below go through this one variable. Its size
  // has to equal the native image of kAssetFields, 211 bytes.
  engine::USE(made + "/ASSETS.DBF", &a, sizeof a);
  ASSERT_EQ(base::ErrorCode, 0);
  engine::Append();
  a = MakeAsset({.price = 10000, .purchase = "01/15/90", .periodsLeft = 30, .totalUnits = 30000, .unitsPer = 29000});
  engine::Replace();
  engine::GO(1);
  ASSERT_EQ(base::ErrorCode, 0);
  auto m = MakeMaster('2', 12, 5);
  ASSERT_TRUE(Calc(a, m, "12/31/93", "04/30/93"));
  EXPECT_NEAR(a.UnitRate, 0.333333, 1e-11);
  ExpectAmount(a.CurrentDepr, 9666.66);
  const double first = a.CurrentDepr;
  engine::Replace();
  // Cleared so that what the second calculation sees can only have come from the table.
  a = programs::AssetRecord();
  engine::GO(1);
  ASSERT_EQ(base::ErrorCode, 0);
  // Field 20 is UNITRATE, 14 wide with 6 decimals, hence the six leading blanks.
  EXPECT_EQ(engine::Peek(20, 1), "      0.333333");
  ASSERT_TRUE(Calc(a, m, "12/31/93", "04/30/93"));
  // Compared exactly: the repeat starts from the same stored rate, so not even the last bit may
  // differ.
  EXPECT_EQ(static_cast<double>(a.CurrentDepr), first);
  // Closed while a, the table's record image, and the temporary directory still exist.
  engine::CloseDatabases();
}

TEST_F(CalcAsset, LivesAndPeriodsBeyondTheirFieldsAreSkipped) {
  // The life field holds 3 digits and the periods left 4: anything larger is
  // skipped like a zero life, at once (no overflow, no loop over the life).
  struct {
    char method;
    int life, periodsLeft;
    bool calculated;
  } cases[] = {
      {'4', 2147483647, 60, false}, {'4', 1000, 60, false},  {'1', 1000, 60, false},
      {'3', 2147483647, 60, false}, {'1', 5, 10000, false},  {'4', 5, 2147483647, false},
      {'0', 5, 10000, false},       {'4', 999, 9999, true},  {'3', 999, 9999, true},
      {'1', 999, 9999, true},
  };
  // 999 years and 9,999 periods are the largest values the fields hold and are still calculated;
  // 1,000 and 10,000 are the first ones refused. Too many periods stop even method '0', whose
  // amount does not depend on them.
  for (const auto& c : cases) {
    auto a = MakeAsset({.price = 12000, .purchase = "01/15/90", .periodsLeft = c.periodsLeft});
    auto before = a;
    EXPECT_EQ(Calc(a, MakeMaster(c.method, 12, c.life), "12/31/93", "04/30/93"), c.calculated)
        << c.method << " " << c.life << " " << c.periodsLeft;
    if (!c.calculated) {
      EXPECT_TRUE(SameImage(a, before)) << c.method << " " << c.life;
    }
    EXPECT_GE(static_cast<double>(a.CurrentDepr), 0.0);
    EXPECT_LE(static_cast<double>(a.CurrentDepr), 12000.0);
  }
}

TEST_F(CalcAsset, SumOfTheYearsDigitsBeyondTheLifeTakesTheFirstYear) {
  // 12,000.00 over 5 years, S = 15: more periods left than the life allows
  // count as its first year, 5/15 of the base (4,000.00 a year), as the
  // declining balance clamps them; never 84/15 of it (5,600.00 a month).
  struct {
    int ppy, periodsLeft;
    const char* period;
    double amount;
  } cases[] = {
      {12, 1008, "04/30/93", 333.33}, {12, 61, "04/30/93", 333.33}, {4, 21, "03/31/93", 1000.00},
      {1, 7, "12/31/93", 4000.00},    {12, 60, "04/30/93", 333.33},
  };
  // 1,008 months are 84 years and 61 months round up to 6; both are cut to 5, so a month is
  // 12,000.00 * 5 / 15 / 12 = 333.33. The row with 60 is the limit itself and has to agree with
  // 61.
  for (const auto& c : cases) {
    auto a = MakeAsset({.price = 12000, .purchase = "06/15/80", .periodsLeft = c.periodsLeft});
    ASSERT_TRUE(Calc(a, MakeMaster('3', c.ppy, 5), "12/31/93", c.period)) << c.ppy << " " << c.periodsLeft;
    ExpectAmount(a.CurrentDepr, c.amount);
    // The declining balance takes the same year for the same periods.
    auto d = MakeAsset({.price = 12000, .purchase = "06/15/80", .periodsLeft = c.periodsLeft});
    ASSERT_TRUE(Calc(d, MakeMaster('4', c.ppy, 5), "12/31/93", c.period));
    // The first declining-balance year is 4,800.00, or 400.00 a month. 12 / ppy is the number of
    // months in a period, so a quarter expects 1,200.00.
    ExpectAmount(d.CurrentDepr, base::RoundTo(12000.0 * 2 / 5 / 12 * (12 / c.ppy), 2));
  }
}

TEST_F(CalcAsset, NegativeResidualNeverTakesTheBookValueBelowZero) {
  struct {
    const char* why;
    AssetValues values;
    char method;
  } cases[] = {
      {"final period", {.price = 1000, .residual = -200, .purchase = "01/15/90", .periodsLeft = 1, .book = 100}, '1'},
      {"straight line", {.price = 1000, .residual = -5000, .purchase = "01/15/90", .periodsLeft = 30, .book = 10},
       '1'},
      {"units of production",
       {.price = 1000, .residual = -100, .purchase = "01/15/90", .periodsLeft = 30, .book = 50, .totalUnits = 100,
        .unitsPer = 90},
       '2'},
      {"declining balance", {.price = 1000, .residual = -300, .purchase = "01/15/90", .periodsLeft = 5, .book = 20},
       '4'},
      {"sum of the years' digits",
       {.price = 1000, .residual = -300, .purchase = "01/15/90", .periodsLeft = 60, .book = 20}, '3'},
  };
  // A negative residual raises what the formula may take: in the final period 100.00 + 200.00 =
  // 300.00, and for the units 90 * 11.00 = 990.00 against a book value of 50.00. In each row the
  // result exceeds the book value, so the amount expected is the book value itself.
  for (const auto& c : cases) {
    auto a = MakeAsset(c.values);
    ASSERT_TRUE(Calc(a, MakeMaster(c.method, 12, 5), "12/31/93", "04/30/93")) << c.why;
    ExpectAmount(a.CurrentDepr, c.values.book);
    deprtest::Post(a);
    EXPECT_GE(static_cast<double>(a.BookValue), 0.0) << c.why;
  }
}

TEST_F(CalcAsset, NoAmountComesFromAnotherAsset) {
  auto a = MakeAsset({.price = 12000, .purchase = "01/15/90", .periodsLeft = 30});
  ASSERT_TRUE(Calc(a, MakeMaster('1', 12, 5), "12/31/93", "04/30/93"));
  EXPECT_DOUBLE_EQ(DeprWork.AnnualAmount, 2400.00);
  // The first asset leaves 2,400.00 in DeprWork, which the calls share. These methods have no
  // formula to replace it, so the asset has to be skipped; otherwise the first asset's amount
  // could be stored in the second.
  for (char method : {'5', 'A', ' ', '\0'}) {
    auto b = MakeAsset({.price = 6000, .purchase = "01/15/90", .periodsLeft = 30});
    auto before = b;
    EXPECT_FALSE(Calc(b, MakeMaster(method, 12, 5), "12/31/93", "04/30/93"));
    EXPECT_TRUE(SameImage(b, before));
  }
  auto c = MakeAsset({.price = 6000, .purchase = "01/15/90", .periodsLeft = 30});
  // Method '0' does calculate, so it has to write 0.0 over the annual amount left in DeprWork.
  ASSERT_TRUE(Calc(c, MakeMaster('0', 12, 5), "12/31/93", "04/30/93"));
  EXPECT_EQ(DeprWork.AnnualAmount, 0.0);
}

TEST_F(CalcAsset, DayFirstNationalDates) {
  // DateFormat is global and is set before the dates are used, since they are plain text read by
  // the format in force. The figures are those of the first example, so only the reading of the
  // dates differs.
  base::DateFormat = 2;
  auto a = MakeAsset({.price = 12000, .purchase = "15/01/92", .periodsLeft = 46, .book = 9200, .ytd = 600});
  ASSERT_TRUE(Calc(a, MakeMaster('1', 12, 5), "31/12/93", "30/04/93"));
  ExpectAmount(a.CurrentDepr, 200.00);
  EXPECT_EQ(a.CurrentDate.view(), "30/04/93");
  base::DateFormat = 4;
  a = MakeAsset({.price = 12000, .purchase = "15.03.93", .periodsLeft = 5});
  ASSERT_TRUE(Calc(a, MakeMaster('1', 1, 5), "31.12.93", "31.12.93"));
  EXPECT_EQ(DeprWork.YearMonths, 9);
  ExpectAmount(a.CurrentDepr, 1800.00);
  EXPECT_EQ(a.PeriodsLeft, 6);
  a = MakeAsset({.price = 12000, .purchase = "15.03.93", .periodsLeft = 10});
  // A September year end puts the half-years at March and September, so 31.03.94 is due and
  // 30.04.94 is not.
  EXPECT_TRUE(Calc(a, MakeMaster('1', 2, 5), "30.09.93", "31.03.94"));
  EXPECT_FALSE(Calc(a, MakeMaster('1', 2, 5), "30.09.93", "30.04.94"));
}

}  // namespace
