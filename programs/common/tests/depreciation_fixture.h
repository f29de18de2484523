// Record images and the posting step shared by the depreciation tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/errors.h"
#include "base/national.h"
#include "programs/common/asset_depreciation.h"
#include "programs/common/records.h"
#include "tests/support/error_state.h"

namespace deprtest {

// The defaults describe a new asset: 12000.00 with no residual value, 60 periods left and nothing
// posted. A test sets only the values it is about.
struct AssetValues {
  double price = 12000.00;
  double residual = 0;
  const char* purchase = "01/15/92";
  int periodsLeft = 60;
  double book = -1;  // -1: the price
  double ytd = 0;
  const char* lastPosted = "  /  /  ";
  int totalUnits = 0;
  int unitsPer = 0;
  double unitRate = 0;
};

// Any negative book value stands for the price, while 0 is kept as a real book value. The current
// date and amount start blank and zero, so nothing waits to be posted.
inline programs::AssetRecord MakeAsset(const AssetValues& s) {
  programs::AssetRecord a;
  a.AssetAccount = " 1";
  a.AssetNumber = "    1 ";
  a.Description = "Test asset";
  a.PurchaseDate = s.purchase;
  a.PurchasePrice = s.price;
  a.ResidualValue = s.residual;
  a.BookValue = s.book < 0 ? s.price : s.book;
  a.YTDDepreciation = s.ytd;
  a.LastDepreciationDate = s.lastPosted;
  a.PeriodsLeft = s.periodsLeft;
  a.CurrentDate = programs::kBlankDate;
  a.CurrentDepr = 0.0;
  a.TotUnitsYield = s.totalUnits;
  a.YieldUnitsPer = s.unitsPer;
  a.UnitRate = s.unitRate;
  return a;
}

// The account is the " 1" that MakeAsset uses, so the two records belong together.
inline programs::MasterRecord MakeMaster(char method, int periodsPerYear, int life,
                                         int convention = 0, const char* acqFlag = "N") {
  programs::MasterRecord m;
  m.AssetAccount = " 1";
  m.Description = "Test account";
  m.Method = std::string(1, method);
  m.PeriodsPerYear = periodsPerYear;
  m.LifeYears = life;
  m.Convention = convention;
  m.AcqPeriodFlag = acqFlag;
  return m;
}

// Calculation as the calculation program does it: the relation has copied
// the account's values before the asset is calculated.
inline bool Calc(programs::AssetRecord& a, const programs::MasterRecord& m, const char* fiscalYearEnd,
                 const char* period) {
  programs::SetDepreciationAccount(m);
  return programs::CalcAssetDepreciation(a, m, fiscalYearEnd, period);
}

// Posting as the posting program does it.
inline void Post(programs::AssetRecord& a) {
  // The date, not the amount, decides whether a period is used up: a dated calculation of 0.00
  // still takes one. With 12000.00, 60 periods and a dated 200.00, the book value becomes
  // 11800.00, year-to-date 200.00 and 59 periods are left. Clearing both fields at the end makes a
  // second Post change nothing.
  if (a.CurrentDate.view() != programs::kBlankDate) {
    a.LastDepreciationDate = a.CurrentDate.view();
    a.PeriodsLeft = a.PeriodsLeft - 1;
  }
  if (a.CurrentDepr != 0.0) a.YTDDepreciation = a.YTDDepreciation + a.CurrentDepr;
  a.BookValue = a.BookValue - a.CurrentDepr;
  a.CurrentDate = programs::kBlankDate;
  a.CurrentDepr = 0.0;
}

// The year-end roll-over of the report.
inline void RollOver(programs::AssetRecord& a) {
  // Copied before the zeroing below, or the year's total would be lost.
  a.LastYrsDepreciation = a.YTDDepreciation;
  a.YTDDepreciation = 0.0;
}

// Compares the whole record as bytes, so a change in a field the test never names is noticed too.
inline bool SameImage(const programs::AssetRecord& a, const programs::AssetRecord& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// "MM/DD/YY" month end of a month of a full year.
inline std::string MonthEndOf(int year, int month) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/01/%02d", month, year % 100);
  std::string s = buf;
  programs::MonthEnd(s);
  return s;
}


class DepreciationTest : public ::testing::Test {
 protected:
  // Error state and date settings are globals shared by all tests in the process, so they are set
  // afresh before each one.
  void SetUp() override {
    testsupport::ResetErrors(false);
    base::DateFormat = 0;
    base::CenturyOn = false;
  }
  // Keeps a date format chosen by one test from reaching tests outside this fixture.
  void TearDown() override { base::DateFormat = 0; }
};

}  // namespace deprtest
