#include "programs/common/asset_depreciation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>

#include "base/date_math.h"
#include "base/errors.h"
#include "base/national.h"
#include "base/rounding.h"

namespace programs {

DepreciationAccount DeprAccount;
DepreciationWork DeprWork;

namespace {

// The month-first form of a display-form date.
std::string Mdy(std::string_view date) {
  std::string s(date);
  base::DateToMDY(s);
  return s;
}

// The display form of a month-first date.
std::string Display(std::string_view mdy) {
  std::string s(mdy);
  base::MDYToDate(s);
  return s;
}

// Month of a month-first date; 0 when not a number.
int MonthOf(std::string_view mdy) { return base::DateMonth(Display(mdy)); }

// Full year of a month-first date: a two-digit year gets its century.
int FullYearOf(std::string_view mdy) {
  int y = base::DateYear(Display(mdy));
  if (mdy.size() == 8 && y >= 0 && y <= 99) y += base::CenturyOfYear(y);
  return y;
}

// A date of the calculation as numbers, read once from its display form by
// the date routines: the arithmetic of an asset then compares and subtracts
// numbers. The dates of a run repeat (the period, the fiscal-year end, the
// purchase dates), so each text is read once while the national setting
// stays.
struct DateNumbers {
  std::string mdy;           // the month-first form
  bool valid = false;        // ValidDate
  int month = 0;             // MonthOf, FullYearOf
  int fullYear = 0;
  std::int32_t day = 0;      // the day number, when valid
  std::string monthEnd;      // the month end (month-first form)
  int endMonth = 0;
  int endFullYear = 0;
  bool endValid = false;
  std::int32_t endDay = 0;
};

DateNumbers NumbersOf(std::string_view display) {
  struct Key {
    std::string text;
    int format;
    bool century;
    bool operator<(const Key& o) const {
      return std::tie(text, format, century) < std::tie(o.text, o.format, o.century);
    }
  };
  static std::map<Key, DateNumbers> known;
  static Key key;
  key.text.assign(display);
  key.format = base::DateFormat;
  key.century = base::CenturyOn;
  if (auto it = known.find(key); it != known.end()) return it->second;
  if (known.size() >= 4096) known.clear();  // a run of many distinct dates
  DateNumbers d;
  d.mdy = Mdy(display);
  d.valid = base::ValidDate(display);
  d.month = MonthOf(d.mdy);
  d.fullYear = FullYearOf(d.mdy);
  if (d.valid) d.day = base::JulianDay(base::SplitDate(d.mdy));
  d.monthEnd = d.mdy;
  MonthEnd(d.monthEnd);
  d.endMonth = MonthOf(d.monthEnd);
  d.endFullYear = FullYearOf(d.monthEnd);
  const std::string endDisplay = Display(d.monthEnd);
  d.endValid = base::ValidDate(endDisplay);
  if (d.endValid) {
    std::string endMdy = endDisplay;
    base::DateToMDY(endMdy);
    d.endDay = base::JulianDay(base::SplitDate(endMdy));
  }
  return known.emplace(key, std::move(d)).first->second;
}

// DateDiff of two dates read as numbers: the days between them, the error
// code cleared; an invalid one goes to DateDiff for its error.
std::int32_t DaysBetween(bool valid1, std::int32_t day1, std::string_view d1, bool valid2, std::int32_t day2,
                         std::string_view d2) {
  if (!valid1 || !valid2) return base::DateDiff(d1, d2);
  base::ErrorCode = 0;
  return day1 - day2;
}

// fm less k: fm - k, plus 12 when negative, 12 when the result is 0.
int MonthLess(int fm, int k) {
  int m = fm - k;
  if (m < 0) m += 12;
  if (m == 0) m = 12;
  return m;
}

// Days of a month of a full year (February has 29 in a leap year).
int DaysInMonth(int month, int fullYear) {
  switch (month) {
    case 2: return base::LeapYear(fullYear) ? 29 : 28;
    case 4: case 6: case 9: case 11: return 30;
    default: return 31;
  }
}

// The month before a month-first date: the same day number, or the last day
// of that month when it is shorter; January goes to December of the year
// before.
std::string MonthBefore(const std::string& mdy) {
  int month = std::atoi(mdy.substr(0, 2).c_str());
  int day = std::atoi(mdy.substr(3, 2).c_str());
  std::string year = mdy.substr(6);
  if (month < 1 || month > 12) return mdy;
  if (month == 1) {
    int y = std::atoi(year.c_str()) - 1;
    if (year.size() == 2) {
      y = (y + 100) % 100;  // 00 goes back to 99
    }
    std::string t = std::to_string(y);
    if (t.size() < year.size()) t.insert(0, year.size() - t.size(), '0');
    year = t;
    month = 12;
  } else {
    --month;
  }
  int fullYear = std::atoi(year.c_str());
  if (year.size() == 2) fullYear += base::CenturyOfYear(fullYear);
  day = std::min(day, DaysInMonth(month, fullYear));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/", month, day);
  return buf + year;
}

// Months of one period.
int MonthsPerPeriod(int periodsPerYear) {
  switch (periodsPerYear) {
    case 1: return 12;
    case 2: return 6;
    case 4: return 3;
    case 12: return 1;
    default: return 0;
  }
}

// The largest values the table fields hold: the life (3 digits) and the
// periods still to come (4 digits). Larger ones in an image come from
// somewhere else than the tables and are not calculated.
constexpr std::int32_t kMaxLifeYears = 999;
constexpr std::int32_t kMaxPeriodsLeft = 9999;
// The places of the rate per unit in the asset table.
constexpr int kUnitRatePlaces = 6;

// The method, periods per year and life or units the method needs are usable.
bool AccountUsable(const AssetRecord& asset) {
  if (MonthsPerPeriod(DeprAccount.PeriodsPerYear) == 0) return false;
  if (asset.PeriodsLeft > kMaxPeriodsLeft) return false;
  switch (DeprAccount.Method) {
    case '0': return true;
    case '1': case '3': case '4': return DeprAccount.LifeYears >= 1 && DeprAccount.LifeYears <= kMaxLifeYears;
    case '2': return asset.UnitRate != 0.0 || asset.TotUnitsYield > 0;
    default: return false;
  }
}

// Remaining whole years of the life, from the periods still to come.
int RemainingYears(std::int32_t periodsLeft) {
  long long months = static_cast<long long>(periodsLeft) * MonthsPerPeriod(DeprAccount.PeriodsPerYear);
  long long years = months / 12 + (months % 12 > 0 ? 1 : 0);
  return static_cast<int>(std::clamp<long long>(years, -1000000, 1000000));
}

// The remaining years as a year of the life: outside 1 to the life they take
// the nearest year of it.
int RemainingYearsOfLife(std::int32_t periodsLeft) {
  return std::clamp(RemainingYears(periodsLeft), 1, DeprAccount.LifeYears);
}

// What the period may take at most: the book value above the residual, and
// never more than the book value itself (a negative residual).
double AmountLimit(const AssetRecord& asset) {
  const double book = asset.BookValue;
  return std::max(0.0, std::min(book, book - static_cast<double>(asset.ResidualValue)));
}

// The method steps set AnnualAmount; periodsLeft is the count as it was
// before any extra period of this calculation.

void StraightLine() { DeprWork.AnnualAmount = DeprWork.DepreciableBase / DeprAccount.LifeYears; }

// The rate per unit is set once and stored with the record, as the table
// holds it (6 decimals), so that a repeat of the calculation, which reads
// the stored rate, gives the same amount as the first.
void UnitsOfProduction(AssetRecord& asset) {
  if (asset.UnitRate == 0.0) {
    asset.UnitRate = base::RoundTo((asset.PurchasePrice - asset.ResidualValue) / asset.TotUnitsYield, kUnitRatePlaces);
  }
  double amount = asset.YieldUnitsPer * static_cast<double>(asset.UnitRate);
  DeprWork.AnnualAmount = std::min(amount, AmountLimit(asset));
}

void SumOfYearsDigits(std::int32_t periodsLeft) {
  const double life = DeprAccount.LifeYears;
  double digits = life * (life + 1) / 2;
  DeprWork.AnnualAmount = RemainingYearsOfLife(periodsLeft) / digits * DeprWork.DepreciableBase;
}

void DoubleDeclining(const AssetRecord& asset, std::int32_t periodsLeft) {
  const double life = DeprAccount.LifeYears;
  int years = RemainingYearsOfLife(periodsLeft);
  int k = DeprAccount.LifeYears + 1 - years;
  if (k == DeprAccount.LifeYears) {
    DeprWork.AnnualAmount = asset.BookValue - asset.ResidualValue;
  } else {
    double v = asset.PurchasePrice;
    for (int i = 1; i < k && v != 0.0; ++i) v = v - v / life * 2;
    DeprWork.AnnualAmount = v / life * 2;
  }
}

void MethodStep(AssetRecord& asset, std::int32_t periodsLeft) {
  switch (DeprAccount.Method) {
    case '1': StraightLine(); break;
    case '2': UnitsOfProduction(asset); break;
    case '3': SumOfYearsDigits(periodsLeft); break;
    case '4': DoubleDeclining(asset, periodsLeft); break;
    default: break;  // '0': no method step
  }
}

// The period steps set PeriodAmount from the months of the year (n), the
// monthly amount (M) and the year to date (Y).

void AnnualPeriod() { DeprWork.PeriodAmount = DeprWork.YearMonths * DeprWork.MonthlyAmount; }

// What the year still lacks: n x M - Y.
double RestOfYear(const AssetRecord& asset) {
  return DeprWork.YearMonths * DeprWork.MonthlyAmount - asset.YTDDepreciation;
}

// A period of `months` months, or the rest of the year when that is less.
double PartOfYear(const AssetRecord& asset, int months) {
  const double part = months * DeprWork.MonthlyAmount;
  return part + asset.YTDDepreciation <= DeprWork.YearMonths * DeprWork.MonthlyAmount ? part : RestOfYear(asset);
}

// No true-up at the fiscal-year end.
void SemiAnnualPeriod(const AssetRecord& asset) { DeprWork.PeriodAmount = PartOfYear(asset, 6); }

// At the fiscal-year end the period takes the rest of the year.
void QuarterlyPeriod(const AssetRecord& asset, bool yearEnd) {
  DeprWork.PeriodAmount = yearEnd ? RestOfYear(asset) : PartOfYear(asset, 3);
}

void MonthlyPeriod(const AssetRecord& asset, bool yearEnd) {
  DeprWork.PeriodAmount = yearEnd ? RestOfYear(asset) : PartOfYear(asset, 1);
}

void PeriodStep(const AssetRecord& asset, bool yearEnd) {
  switch (DeprAccount.PeriodsPerYear) {
    case 1: AnnualPeriod(); break;
    case 2: SemiAnnualPeriod(asset); break;
    case 4: QuarterlyPeriod(asset, yearEnd); break;
    case 12: MonthlyPeriod(asset, yearEnd); break;
    default: break;
  }
}

// A short first year lengthens the life by one period.
bool ExtraPeriod() {
  if (!DeprWork.FirstYearFlag) return false;
  const int n = DeprWork.YearMonths;
  switch (DeprAccount.PeriodsPerYear) {
    case 1: return n < 12;
    case 2: return n < 6;
    case 4: return n < 3;
    default: return false;
  }
}

// The months of depreciation in this fiscal year, the base and the values
// before the method runs. False when the fiscal-year end is invalid (error
// 220) or lies before the month end of the purchase (it has not been moved
// on yet): the asset is then skipped.
bool FirstYearMonths(const AssetRecord& asset, std::string_view fiscalYearEnd) {
  DeprWork.SavedBookValue = asset.BookValue;
  DeprWork.SavedResidualValue = asset.ResidualValue;
  const DateNumbers yearEnd = NumbersOf(fiscalYearEnd);
  const DateNumbers purchase = NumbersOf(asset.PurchaseDate.view());
  std::int32_t days = DeprWork.AcqMonthEnd == purchase.monthEnd
                          ? DaysBetween(yearEnd.valid, yearEnd.day, fiscalYearEnd, purchase.endValid, purchase.endDay,
                                        Display(DeprWork.AcqMonthEnd))
                          : base::DateDiff(fiscalYearEnd, Display(DeprWork.AcqMonthEnd));
  if (base::ErrorCode != 0) return false;
  if (days < 0) return false;
  double y2 = days / 365.0;
  DeprWork.YearMonths = y2 > 1.0 ? 12 : static_cast<int>(base::RoundWhole(y2 * 12));
  if (DeprWork.FirstYearFlag) {
    if (DeprAccount.Convention == 1) DeprWork.YearMonths = 6;
    if (DeprAccount.Convention == 3) DeprWork.YearMonths = y2 >= 0.5 ? 12 : 6;
  }
  DeprWork.DepreciableBase = asset.PurchasePrice - asset.ResidualValue;
  return true;
}

}  // namespace

void SetDepreciationAccount(const MasterRecord& master) {
  DeprAccount.Method = master.Method.size() > 0 ? master.Method[0] : ' ';
  DeprAccount.PeriodsPerYear = master.PeriodsPerYear;
  DeprAccount.LifeYears = master.LifeYears;
  DeprAccount.Convention = master.Convention;
}

void MonthEnd(std::string& date) {
  if (date.size() != 8) return;
  const std::string month = date.substr(0, 2);
  const char* day = nullptr;
  if (month == "01" || month == "03" || month == "05" || month == "07" || month == "08" ||
      month == "10" || month == "12") {
    day = "31";
  } else if (month == "02") {
    day = "28";
  } else if (month == "04" || month == "06" || month == "09" || month == "11") {
    day = "30";
  } else {
    return;
  }
  date = date.substr(0, 3) + day + date.substr(5);
}

bool DepreciationDue(const AssetRecord& asset, const MasterRecord& master,
                     std::string_view fiscalYearEnd, std::string_view periodDate) {
  const DateNumbers periodNumbers = NumbersOf(periodDate);
  const DateNumbers purchaseNumbers = NumbersOf(asset.PurchaseDate.view());
  const std::string& period = periodNumbers.mdy;
  const std::string& purchase = purchaseNumbers.mdy;
  const DateNumbers yearEndNumbers = NumbersOf(fiscalYearEnd);
  const std::string& yearEnd = yearEndNumbers.mdy;

  DeprWork.FirstYearFlag = false;
  DeprWork.AcqMonthEnd = purchaseNumbers.monthEnd;
  const int pm = periodNumbers.month, py = periodNumbers.fullYear;
  const int am = purchaseNumbers.endMonth, ay = purchaseNumbers.endFullYear;
  const int fm = yearEndNumbers.month;

  std::int32_t days = DaysBetween(periodNumbers.valid, periodNumbers.day, periodDate, purchaseNumbers.valid,
                                  purchaseNumbers.day, asset.PurchaseDate.view());
  if (base::ErrorCode != 0) return false;
  double yrs = days / 365.0;
  if (yrs < 0) return false;
  if (std::trunc(yrs) == 0) DeprWork.FirstYearFlag = true;

  if (period == purchase) {  // the period ends on the purchase date
    if (master.AcqPeriodFlag.view() != "Y") return false;
    if (DeprAccount.PeriodsPerYear != 1) DeprWork.AcqMonthEnd = MonthBefore(DeprWork.AcqMonthEnd);
    return true;
  }

  switch (DeprAccount.PeriodsPerYear) {
    case 1:
      return period == yearEnd;
    case 2:
      return pm == fm || pm == MonthLess(fm, 6);
    case 4:
      return pm == fm || pm == MonthLess(fm, 3) || pm == MonthLess(fm, 6) ||
             pm == MonthLess(fm, 9);
    case 12:
      if (py == ay && pm == am) return false;  // the purchase month
      if (py < ay) return false;
      if (DeprWork.AcqMonthEnd == period) return false;
      return true;
    default:
      return false;
  }
}

bool CalcAssetDepreciation(AssetRecord& asset, const MasterRecord& master,
                           std::string_view fiscalYearEnd, std::string_view periodDate) {
  DeprWork = DepreciationWork();  // nothing carries over from the last asset

  // Skip rules, in order. An asset whose life is over is never calculated
  // again.
  if (asset.PeriodsLeft <= 0) return false;
  const DateNumbers purchase = NumbersOf(asset.PurchaseDate.view());
  if (purchase.mdy == kBlankDate) return false;
  if (!purchase.valid) return false;
  const DateNumbers lastPosted = NumbersOf(asset.LastDepreciationDate.view());
  if (lastPosted.mdy != kBlankDate && !lastPosted.valid) return false;
  const std::string period = NumbersOf(periodDate).mdy;
  if (lastPosted.mdy == period) return false;  // this period is already posted
  if (!DepreciationDue(asset, master, fiscalYearEnd, periodDate)) return false;
  if (!AccountUsable(asset)) return false;
  if (!FirstYearMonths(asset, fiscalYearEnd)) return false;

  // A calculation of this same period that was not posted yet may already
  // have added the extra period of a short first year; the method then sees
  // the periods as they were before it, and the period is added only once.
  const bool again = NumbersOf(asset.CurrentDate.view()).mdy == period;

  if (DeprAccount.Method == '2') {
    MethodStep(asset, asset.PeriodsLeft);
    DeprWork.PeriodAmount = DeprWork.AnnualAmount;
  } else {
    // Whether a short first year earns an extra period depends only on the
    // months and periods per year, so it is known before the method runs.
    const bool extra = ExtraPeriod();
    std::int32_t before = asset.PeriodsLeft;
    if (extra && again && before > 1) --before;
    MethodStep(asset, before);
    DeprWork.MonthlyAmount = DeprWork.AnnualAmount / 12;
    DeprWork.PeriodAmount = DeprWork.YearMonths * DeprWork.MonthlyAmount;
    const bool yearEnd = period == NumbersOf(fiscalYearEnd).mdy;
    PeriodStep(asset, yearEnd);
    if (extra && before < INT32_MAX) asset.PeriodsLeft = before + 1;
  }

  // Final steps, in order.
  const double remaining = AmountLimit(asset);
  if (asset.PeriodsLeft == 1) {
    DeprWork.PeriodAmount = std::max(0.0, DeprWork.SavedBookValue - DeprWork.SavedResidualValue);
  }
  if (asset.PeriodsLeft > 1) DeprWork.PeriodAmount = base::RoundTo(DeprWork.PeriodAmount, 2);
  DeprWork.PeriodAmount = std::clamp(DeprWork.PeriodAmount, 0.0, remaining);
  if (DeprAccount.Method == '0') DeprWork.PeriodAmount = 0;

  asset.CurrentDepr = DeprWork.PeriodAmount;
  asset.CurrentDate = periodDate;
  return true;
}

}  // namespace programs
