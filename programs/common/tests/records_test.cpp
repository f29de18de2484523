/*
 * Holds the record structs against the table definitions that describe the same bytes. One side
 * adds up the sizes of the defined fields, the other takes offsetof of each struct member, and the
 * two lists must agree in order and value. A field moved, resized or inserted on one side only
 * shifts the later offsets and fails the comparison.
 */
#include "programs/common/records.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

using programs::AssetRecord;
using programs::ConfigRecord;
using programs::MasterRecord;
using programs::TableField;

// Where each field of a table definition starts in the native image (the
// deleted byte first).
template <unsigned N>
std::vector<std::size_t> FieldOffsets(const TableField (&fields)[N]) {
  std::vector<std::size_t> offsets;
  std::size_t at = 1;
  for (const TableField& f : fields) {
    offsets.push_back(at);
    // ImageSize counts the deleted byte with each call, so it is taken off again: a result of 10
    // means a field of 9 bytes, and the field after one at 1 starts at 10.
    at = at + programs::ImageSize(&f, 1) - 1;
  }
  return offsets;
}

// The vectors must also match in length, so a field added to a table definition fails here until
// its member is listed.
TEST(SharedRecords, EveryFieldStandsWhereTheTableDefinitionPutsIt) {
  EXPECT_EQ(offsetof(ConfigRecord, Deleted), 0u);
  EXPECT_EQ(FieldOffsets(programs::kConfigFields),
            (std::vector<std::size_t>{offsetof(ConfigRecord, CompanyName), offsetof(ConfigRecord, MasterFile),
                                      offsetof(ConfigRecord, AssetFile), offsetof(ConfigRecord, HistoryFile),
                                      offsetof(ConfigRecord, FiscalYearEnd), offsetof(ConfigRecord, Spare)}));
  // Offsets show only where a field starts; as Spare is the last one, the record's size is needed
  // to fix its end.
  EXPECT_EQ(sizeof(ConfigRecord) - offsetof(ConfigRecord, Spare), 9u);

  EXPECT_EQ(offsetof(MasterRecord, Deleted), 0u);
  EXPECT_EQ(FieldOffsets(programs::kMasterFields),
            (std::vector<std::size_t>{offsetof(MasterRecord, AssetAccount), offsetof(MasterRecord, Description),
                                      offsetof(MasterRecord, Method), offsetof(MasterRecord, PeriodsPerYear),
                                      offsetof(MasterRecord, LifeYears), offsetof(MasterRecord, Convention),
                                      offsetof(MasterRecord, AcqPeriodFlag)}));

  EXPECT_EQ(offsetof(AssetRecord, Deleted), 0u);
  EXPECT_EQ(FieldOffsets(programs::kAssetFields),
            (std::vector<std::size_t>{
                offsetof(AssetRecord, AssetAccount),     offsetof(AssetRecord, AssetNumber),
                offsetof(AssetRecord, Description),      offsetof(AssetRecord, SerialNumber),
                offsetof(AssetRecord, Location),         offsetof(AssetRecord, OtherInfo),
                offsetof(AssetRecord, TotUnitsYield),    offsetof(AssetRecord, YieldUnitsPer),
                offsetof(AssetRecord, PurchaseDate),     offsetof(AssetRecord, PurchasePrice),
                offsetof(AssetRecord, ResidualValue),    offsetof(AssetRecord, BookValue),
                offsetof(AssetRecord, LastDepreciationDate), offsetof(AssetRecord, YTDDepreciation),
                offsetof(AssetRecord, LastYrsDepreciation), offsetof(AssetRecord, Notes),
                offsetof(AssetRecord, PeriodsLeft),      offsetof(AssetRecord, CurrentDate),
                offsetof(AssetRecord, CurrentDepr),      offsetof(AssetRecord, UnitRate)}));
}

}  // namespace
