// Whole lives of assets: calculate every month end as the calculation
// program does, post as the posting program does, and roll the year over at
// each fiscal-year end as the report does (the company then moves its
// fiscal-year end on by a year).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/rounding.h"
#include "programs/common/asset_depreciation.h"
#include "programs/common/tests/depreciation_fixture.h"

namespace {

using deprtest::MakeAsset;
using deprtest::MakeMaster;

struct Life {
  char method = '1';
  int ppy = 12;
  int life = 5;
  double price = 12000;
  double residual = 0;
  int purchaseYear = 1992, purchaseMonth = 12, purchaseDay = 31;
  int yearEndMonth = 12;  // the fiscal year ends on this month's last day
  int convention = 0;
  const char* acqFlag = "N";
};

struct LifeResult {
  std::vector<double> amounts;        // every amount calculated, in order
  std::vector<double> yearTotals;     // posted per fiscal year (at each roll-over)
  double total = 0;                   // posted over the life
  double finalBook = 0;
  int periodsLeftAtLast = -99;        // PeriodsLeft of the last calculated period
  int calculatedAfterEnd = 0;         // calculations after PeriodsLeft reached 0
  bool ended = false;
  bool belowResidual = false;         // the book value ever went below residual
  bool recalculationDiffered = false; // a second calculation of a period changed the record
  std::string trace;
};

std::string Date(int year, int month, int day) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", month, day, year % 100);
  return buf;
}

LifeResult RunLife(const Life& l) {
  LifeResult r;
  auto master = MakeMaster(l.method, l.ppy, l.life, l.convention, l.acqFlag);
  const int periods = l.life * l.ppy;
  const int totalUnits = 1000 * periods + 7;
  std::string purchase = Date(l.purchaseYear, l.purchaseMonth, l.purchaseDay);
  auto a = MakeAsset({.price = l.price, .residual = l.residual, .purchase = purchase.c_str(),
                      .periodsLeft = periods, .totalUnits = totalUnits, .unitsPer = 1000});
  // The first fiscal-year end on or after the purchase month.
  int fyYear = l.purchaseYear + (l.purchaseMonth > l.yearEndMonth ? 1 : 0);
  std::string yearEnd = deprtest::MonthEndOf(fyYear, l.yearEndMonth);

  int year = l.purchaseYear, month = l.purchaseMonth;
  const int lastYear = l.purchaseYear + l.life + 4;
  int monthsAfterEnd = 0;
  bool yearCalculated = false;  // something was calculated in this fiscal year
  while (year <= lastYear) {
    std::string period = deprtest::MonthEndOf(year, month);
    int periodsBefore = a.PeriodsLeft;
    if (deprtest::Calc(a, master, yearEnd.c_str(), period.c_str())) {
      auto first = a;
      deprtest::Calc(a, master, yearEnd.c_str(), period.c_str());
      if (!deprtest::SameImage(a, first)) r.recalculationDiffered = true;
      double amount = a.CurrentDepr;
      r.amounts.push_back(amount);
      yearCalculated = true;
      if (periodsBefore <= 0) ++r.calculatedAfterEnd;
      r.periodsLeftAtLast = a.PeriodsLeft;
      r.trace += period + " " + std::to_string(a.PeriodsLeft) + " " + std::to_string(amount) + "\n";
    }
    deprtest::Post(a);
    if (a.BookValue < a.ResidualValue - 0.005) r.belowResidual = true;
    if (period == yearEnd) {
      if (yearCalculated) r.yearTotals.push_back(a.YTDDepreciation);
      yearCalculated = false;
      deprtest::RollOver(a);
      yearEnd = deprtest::MonthEndOf(++fyYear, l.yearEndMonth);
    }
    if (a.PeriodsLeft == 0) {
      r.ended = true;
      if (++monthsAfterEnd > 24) break;  // two more years: nothing may be calculated
    }
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  for (double x : r.amounts) r.total += x;
  r.finalBook = a.BookValue;
  // The year still open at the end.
  if (yearCalculated) r.yearTotals.push_back(a.YTDDepreciation);
  return r;
}

std::string Describe(const Life& l) {
  return std::string("method ") + l.method + ", " + std::to_string(l.ppy) + " periods, life " +
         std::to_string(l.life) + ", residual " + std::to_string(l.residual) + ", bought " +
         Date(l.purchaseYear, l.purchaseMonth, l.purchaseDay) + ", year ends in month " +
         std::to_string(l.yearEndMonth) + ", convention " + std::to_string(l.convention) + ", flag " +
         l.acqFlag;
}

class AssetLife : public deprtest::DepreciationTest {};

TEST_F(AssetLife, EveryMethodDepreciatesExactlyTheBaseOverTheLife) {
  struct Start {
    int y, m, d, yearEndMonth;
    const char* flag;
  } starts[] = {
      {1992, 12, 31, 12, "N"},  // bought on the last day before a fiscal year
      {1993, 6, 15, 12, "N"},   // in the middle of a fiscal year
      {1993, 1, 31, 12, "Y"},   // on a month end, depreciated from that month
      {1993, 6, 30, 6, "N"},    // fiscal year ending in June
      {1994, 1, 15, 6, "N"},
      {1997, 9, 30, 6, "Y"},    // a life across the century
      {1998, 11, 20, 12, "N"},
  };
  int lives = 0;
  for (char method : {'1', '2', '3', '4'}) {
    for (int ppy : {1, 2, 4, 12}) {
      for (double residual : {0.0, 1000.0}) {
        for (const Start& s : starts) {
          for (int life : {1, 3, 5}) {
            for (int convention : {0, 1, 3}) {
              Life l{.method = method, .ppy = ppy, .life = life, .price = 12345.67, .residual = residual,
                     .purchaseYear = s.y, .purchaseMonth = s.m, .purchaseDay = s.d,
                     .yearEndMonth = s.yearEndMonth, .convention = convention, .acqFlag = s.flag};
              LifeResult r = RunLife(l);
              ++lives;
              SCOPED_TRACE(Describe(l) + "\n" + r.trace);
              ASSERT_TRUE(r.ended);
              EXPECT_NEAR(r.total, l.price - l.residual, 0.005);
              EXPECT_NEAR(r.finalBook, l.residual, 0.005);
              EXPECT_EQ(r.periodsLeftAtLast, 1);
              EXPECT_EQ(r.calculatedAfterEnd, 0);
              EXPECT_FALSE(r.belowResidual);
              EXPECT_FALSE(r.recalculationDiffered);
              for (double x : r.amounts) ASSERT_GE(x, 0.0);
              // Every amount but the last is in whole cents.
              for (std::size_t i = 0; i + 1 < r.amounts.size(); ++i)
                ASSERT_NEAR(r.amounts[i], base::RoundTo(r.amounts[i], 2), 1e-6);
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(lives, 4 * 4 * 2 * 7 * 3 * 3);
}

TEST_F(AssetLife, MethodNoneCountsThePeriodsWithoutAnAmount) {
  for (int ppy : {1, 2, 4, 12}) {
    Life l{.method = '0', .ppy = ppy, .life = 3, .price = 5000, .residual = 500};
    LifeResult r = RunLife(l);
    SCOPED_TRACE(Describe(l));
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.total, 0.0);
    EXPECT_EQ(r.finalBook, 5000.0);
    EXPECT_EQ(static_cast<int>(r.amounts.size()), 3 * ppy);
    EXPECT_EQ(r.periodsLeftAtLast, 1);
  }
}

// A life that starts with a fiscal year: bought on the last day of the year
// before, so the first year has all its months.
TEST_F(AssetLife, StraightLinePostsTheBaseOverTheLifeEachYear) {
  struct {
    double price, residual;
    int life;
  } cases[] = {{12000, 0, 5}, {10500, 500, 4}, {1000, 0, 3}, {7777.77, 77.77, 6}};
  for (const auto& c : cases) {
    for (int ppy : {1, 4, 12}) {
      Life l{.method = '1', .ppy = ppy, .life = c.life, .price = c.price, .residual = c.residual};
      LifeResult r = RunLife(l);
      SCOPED_TRACE(Describe(l) + "\n" + r.trace);
      ASSERT_EQ(static_cast<int>(r.yearTotals.size()), c.life);
      const double base = c.price - c.residual;
      double cumulative = 0;
      for (int k = 0; k < c.life; ++k) {
        const double total = r.yearTotals[static_cast<std::size_t>(k)];
        double expected = k + 1 < c.life ? base::RoundTo(base / c.life, 2) : base - cumulative;
        EXPECT_NEAR(total, expected, 0.005) << "year " << k + 1;
        cumulative += total;

      }
    }
  }
}

TEST_F(AssetLife, SumOfTheYearsDigitsPostsTheFractionOfEachYear) {
  struct {
    double price, residual;
    int life;
    std::vector<double> years;
  } cases[] = {
      {15000, 0, 5, {5000.00, 4000.00, 3000.00, 2000.00, 1000.00}},
      {10500, 500, 3, {5000.00, 3333.33, 1666.67}},
      {2000, 0, 4, {800.00, 600.00, 400.00, 200.00}},
  };
  for (const auto& c : cases) {
    for (int ppy : {1, 4, 12}) {
      Life l{.method = '3', .ppy = ppy, .life = c.life, .price = c.price, .residual = c.residual};
      LifeResult r = RunLife(l);
      SCOPED_TRACE(Describe(l) + "\n" + r.trace);
      ASSERT_EQ(r.yearTotals.size(), c.years.size());
      for (std::size_t k = 0; k < c.years.size(); ++k)
        EXPECT_NEAR(r.yearTotals[k], c.years[k], 0.005) << "year " << k + 1;
    }
  }
}

TEST_F(AssetLife, DoubleDecliningBalanceSchedule) {
  Life l{.method = '4', .ppy = 1, .life = 5, .price = 10000, .residual = 1000};
  LifeResult r = RunLife(l);
  SCOPED_TRACE(r.trace);
  std::vector<double> expected = {4000.00, 2400.00, 1440.00, 864.00, 296.00};
  ASSERT_EQ(r.yearTotals.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(r.yearTotals[k], expected[k], 0.005);
}

}  // namespace
