// Depreciation of one asset for one period: the amount of the period that
// ends on the period date, set in the asset's record image as the calculated,
// not yet posted amount (CurrentDepr, CurrentDate). The calculation program
// calls CalcAssetDepreciation for every asset and stores the records it
// calculated; the posting program later moves the amounts into the posted
// fields.
//
// The rules come from the asset's account: the method ('0' none, '1' straight
// line, '2' units of production, '3' sum of the years' digits, '4' double
// declining balance), the periods per fiscal year (1, 2, 4 or 12), the life
// in years, the first-year convention and the acquisition-period flag, with
// the company's fiscal-year end.
//
// Dates are passed in the national display form, as they stand in the record
// images; the calculation works on their month-first form inside, and
// CurrentDate gets the period date as passed.
//
// Safeguards: no amount is ever negative, and no amount takes the book value
// below the residual value, nor below zero when the residual is negative;
// calculating the same period again before it is posted gives the same
// record (the rate per unit is set as the table stores it, to 6 decimals);
// remaining years beyond the life count as the first year of it for the sum
// of the years' digits and the declining balance alike; an asset with an
// unknown method or periods per year, no life or no total units, a life above
// 999 years or more than 9999 periods left (more than the table fields hold)
// is skipped and left as it was.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "programs/common/records.h"

namespace programs {

// The account's working values, copied from the account master by the
// calculation program's relation on every move of the asset table. An asset
// whose account is missing from the master gets a blank method and 0 periods,
// and is never due.
struct DepreciationAccount {
  char Method = ' ';
  std::int32_t PeriodsPerYear = 0;
  std::int32_t LifeYears = 0;
  std::int32_t Convention = 0;
};
extern DepreciationAccount DeprAccount;

// Copies the working values from a master record image.
void SetDepreciationAccount(const MasterRecord& master);

// The working values of the last asset calculated (one set for the run).
struct DepreciationWork {
  bool FirstYearFlag = false;    // period date less than 365 days after purchase
  std::string AcqMonthEnd;       // month end of the purchase (month-first form)
  int YearMonths = 0;            // months of depreciation in this fiscal year
  double DepreciableBase = 0;    // PurchasePrice - ResidualValue
  double SavedBookValue = 0;
  double SavedResidualValue = 0;
  double AnnualAmount = 0;       // the year's amount (units of production: the period's)
  double MonthlyAmount = 0;
  double PeriodAmount = 0;
};
extern DepreciationWork DeprWork;

// Rewrites a month-first date "MM/DD/YY" in place to the last day of its
// month: 31 for months 1, 3, 5, 7, 8, 10 and 12, 28 for February in every
// year, 30 for 4, 6, 9 and 11. Other texts, and dates of any other length,
// are left as they are.
void MonthEnd(std::string& date);

// The due test of an asset for the period: sets DeprWork.FirstYearFlag and
// DeprWork.AcqMonthEnd.
bool DepreciationDue(const AssetRecord& asset, const MasterRecord& master,
                     std::string_view fiscalYearEnd, std::string_view periodDate);

// Calculates the asset of the record image for the period ending on
// periodDate (a month end) under the account in DeprAccount. True when it
// was calculated: CurrentDepr, CurrentDate and, where the rules say,
// PeriodsLeft and UnitRate are set in the image, which the caller stores. A
// skipped asset's image is left as it was. An invalid fiscal-year end raises
// error 220 "[DateDiff(" fiscalYearEnd "," month end of purchase ")]".
bool CalcAssetDepreciation(AssetRecord& asset, const MasterRecord& master,
                           std::string_view fiscalYearEnd, std::string_view periodDate);

}  // namespace programs
