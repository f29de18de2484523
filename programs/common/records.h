// The record images the period-end programs and the history browser share:
// one company's CONFIG.DBF record, the account master record and the asset
// record (the asset table and the history table have the same layout).
//
// Each is the native image of one .DBF record: a leading deleted byte, then
// one native field per table field in field order, with no gaps:
//   character field of width n   PString<n>   (n + 1 bytes)
//   date field                   PString<10>  (11 bytes, "MM/DD/YY")
//   number with decimals         Real48       (6 bytes)
//   number without decimals      int32_t      (4 bytes)
//   memo field                   int32_t      (4 bytes, block number, 0 = none)
//   logical field                bool byte    (1 byte)
// USE refuses an image whose size differs from the table's, so the sizes are
// checked at compile time.
//
// Table definitions (name, type, width, decimals). The field names are not
// read by any program; the order and types are what the images rely on, and
// the numeric widths are the ones the tables are made with (no program fixes
// them). The fixture tool creates tables from kConfigFields, kMasterFields
// and kAssetFields.
//
//   CONFIG.DBF (one record per company; record number = company number)
//     COMPANY    C 40      company name
//     MASTERFILE C  8      base name of the account master table
//     ASSETFILE  C  8      base name of the asset table
//     HISTFILE   C  8      base name of the history table
//     FISCALEND  D  8      last day of the current fiscal year
//     SPARE      C  8      not read; the fields after FISCALEND must make
//                          exactly 9 bytes of native image
//
//   account master (index key: account code upper-cased, 2 characters)
//     ACCOUNT    C  2      account code
//     DESCRIPT   C 25      account description
//     METHOD     C  1      '0' none, '1' straight line, '2' units of
//                          production, '3' sum of the years' digits,
//                          '4' double declining balance
//     PERIODS    N  2 0    periods per fiscal year: 1, 2, 4 or 12
//     LIFE       N  3 0    useful life in years
//     CONVENTION N  1 0    first-year convention
//     ACQPERIOD  C  1      "Y": depreciate in the period ending on the
//                          purchase date
//
//   asset table and history table (index key: account code upper-cased
//   followed by the asset number as stored, 8 characters)
//     ACCOUNT    C  2      account code, right-justified
//     ASSETNO    C  6      asset number (5 characters right-justified, then
//                          one grouping digit or blank)
//     DESCRIPT   C 30      description
//     SERIALNO   C 25      serial number
//     LOCATION   C 25      location
//     OTHERINFO  C 25      free text
//     TOTUNITS   N 10 0    total units expected over the life
//     UNITSPER   N 10 0    units used in the period being calculated
//     PURCHDATE  D  8      purchase (in-service) date
//     PRICE      N 12 2    cost
//     RESIDUAL   N 12 2    residual (salvage) value
//     BOOKVALUE  N 12 2    cost less posted depreciation
//     LASTDEPR   D  8      period end of the last posted depreciation
//     YTDDEPR    N 12 2    depreciation posted in the current fiscal year
//     LASTYRDEPR N 12 2    depreciation of the previous fiscal year
//     NOTES      M 10      the asset's note
//     PERIODSLFT N  4 0    depreciation periods still to come (1 = final)
//     CURDATE    D  8      period end of the calculated, unposted amount
//     CURDEPR    N 12 2    calculated, unposted depreciation
//     UNITRATE   N 14 6    depreciation per unit (0 = not yet set)
#pragma once
#include <cstdint>

#include "base/packed.h"
#include "base/pstring.h"
#include "base/real48.h"

namespace programs {

// The empty date of the month-first form.
inline constexpr const char* kBlankDate = "  /  /  ";

DEPR_PACKED_BEGIN

struct ConfigRecord {
  bool Deleted = false;
  base::PString<40> CompanyName;
  base::PString<8> MasterFile;
  base::PString<8> AssetFile;
  base::PString<8> HistoryFile;
  base::PString<10> FiscalYearEnd;
  std::uint8_t Spare[9] = {};
};

struct MasterRecord {
  bool Deleted = false;
  base::PString<2> AssetAccount;
  base::PString<25> Description;
  base::PString<1> Method;
  std::int32_t PeriodsPerYear = 0;
  std::int32_t LifeYears = 0;
  std::int32_t Convention = 0;
  base::PString<1> AcqPeriodFlag;
};

struct AssetRecord {
  bool Deleted = false;
  base::PString<2> AssetAccount;
  base::PString<6> AssetNumber;
  base::PString<30> Description;
  base::PString<25> SerialNumber;
  base::PString<25> Location;
  base::PString<25> OtherInfo;
  std::int32_t TotUnitsYield = 0;
  std::int32_t YieldUnitsPer = 0;
  base::PString<10> PurchaseDate;
  base::Real48 PurchasePrice;
  base::Real48 ResidualValue;
  base::Real48 BookValue;
  base::PString<10> LastDepreciationDate;
  base::Real48 YTDDepreciation;
  base::Real48 LastYrsDepreciation;
  std::int32_t Notes = 0;
  std::int32_t PeriodsLeft = 0;
  base::PString<10> CurrentDate;
  base::Real48 CurrentDepr;
  base::Real48 UnitRate;
};

DEPR_PACKED_END

DEPR_CHECK_SIZE(ConfigRecord, 89);
DEPR_CHECK_SIZE(MasterRecord, 46);
DEPR_CHECK_SIZE(AssetRecord, 211);

// One field of a table definition, for making tables (tools, tests).
struct TableField {
  const char* Name;
  char Type;  // C, D, N, M, L
  std::uint8_t Len;
  std::uint8_t Dec;
};

inline constexpr TableField kConfigFields[] = {
    {"COMPANY", 'C', 40, 0},  {"MASTERFILE", 'C', 8, 0}, {"ASSETFILE", 'C', 8, 0},
    {"HISTFILE", 'C', 8, 0},  {"FISCALEND", 'D', 8, 0},  {"SPARE", 'C', 8, 0},
};

inline constexpr TableField kMasterFields[] = {
    {"ACCOUNT", 'C', 2, 0}, {"DESCRIPT", 'C', 25, 0},  {"METHOD", 'C', 1, 0},
    {"PERIODS", 'N', 2, 0}, {"LIFE", 'N', 3, 0},       {"CONVENTION", 'N', 1, 0},
    {"ACQPERIOD", 'C', 1, 0},
};

inline constexpr TableField kAssetFields[] = {
    {"ACCOUNT", 'C', 2, 0},     {"ASSETNO", 'C', 6, 0},     {"DESCRIPT", 'C', 30, 0},
    {"SERIALNO", 'C', 25, 0},   {"LOCATION", 'C', 25, 0},   {"OTHERINFO", 'C', 25, 0},
    {"TOTUNITS", 'N', 10, 0},   {"UNITSPER", 'N', 10, 0},   {"PURCHDATE", 'D', 8, 0},
    {"PRICE", 'N', 12, 2},      {"RESIDUAL", 'N', 12, 2},   {"BOOKVALUE", 'N', 12, 2},
    {"LASTDEPR", 'D', 8, 0},    {"YTDDEPR", 'N', 12, 2},    {"LASTYRDEPR", 'N', 12, 2},
    {"NOTES", 'M', 10, 0},      {"PERIODSLFT", 'N', 4, 0},  {"CURDATE", 'D', 8, 0},
    {"CURDEPR", 'N', 12, 2},    {"UNITRATE", 'N', 14, 6},
};

// Native image bytes of a table definition: what USE compares with the
// record size.
constexpr unsigned ImageSize(const TableField* fields, unsigned count) {
  unsigned size = 1;
  for (unsigned i = 0; i < count; ++i) {
    const TableField& f = fields[i];
    switch (f.Type) {
      case 'C': size += f.Len + 1u; break;
      case 'D': size += f.Len + 3u; break;
      case 'N': case 'F': size += f.Dec > 0 ? 6u : 4u; break;
      case 'M': size += 4; break;
      case 'L': size += 1; break;
      default: break;
    }
  }
  return size;
}

template <unsigned N>
constexpr unsigned ImageSize(const TableField (&fields)[N]) {
  return ImageSize(fields, N);
}

static_assert(ImageSize(kConfigFields) == sizeof(ConfigRecord), "CONFIG.DBF fields");
static_assert(ImageSize(kMasterFields) == sizeof(MasterRecord), "master fields");
static_assert(ImageSize(kAssetFields) == sizeof(AssetRecord), "asset fields");

}  // namespace programs
