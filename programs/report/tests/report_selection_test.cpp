/*
 * Checks the selection rules that need no screen: how entries are brought into stored form, which
 * criteria yield codes, and what the range filter and the narrowing test accept. The tests write
 * straight into the global Asset record and the selection globals, then call the functions, so no
 * table is opened and no question is asked. Since those globals are shared, the fixture resets the
 * ones that would carry over.
 */
#include "programs/report/report_selection.h"

#include <gtest/gtest.h>

#include <string>

#include "programs/common/company_startup.h"
#include "programs/common/records.h"

namespace {

using namespace programs;

// The selection and the record of area 1 start empty in every test.
class ReportSelection : public ::testing::Test {
 protected:
  // The range account and bounds are not reset here; a test that calls RangeFilter has to set all
  // three itself.
  void SetUp() override {
    Asset = AssetRecord{};
    SerialCriterion = LocationCriterion = OtherCriterion = "";
    DateCriterion = kBlankDate;
    AmountCriterion = 0.0;
    BookCriterion = 0.0;
    SelectionCodes.clear();
    AtEnd = false;
  }
};

TEST_F(ReportSelection, RangeEntriesTakeTheFormOfTheStoredFields) {
  const struct {
    const char* entry;
    const char* account;
    const char* bound;
  } cases[] = {
      {"ab", "AB", "   ab "},     {"a", " A", "    a "},      {"Ab   ", "AB", "   Ab "},
      {"", " ", "      "},      {" b", " B", "    b "},     {"12345", "12345", "12345 "},
      {"123456", "123456", "123456 "}, {"  7", "  7", "    7 "},
  };
  // Each entry goes through both functions, though a user would type it for only one. So "12345"
  // also shows that a long account is not cut to two characters, and "" that an empty one becomes
  // a single blank.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("entry \"") + c.entry + "\"");
    EXPECT_EQ(RangeAccountOf(c.entry), c.account);
    EXPECT_EQ(RangeBoundOf(c.entry), c.bound);
  }
}

TEST_F(ReportSelection, EachCriterionFilledInGivesItsCode) {
  EXPECT_EQ(SelectionCodesOf(), "");
  SerialCriterion = "   ";  // blanks only: not filled in
  DateCriterion = "";
  EXPECT_EQ(SelectionCodesOf(), "");
  SerialCriterion = "SN1";
  OtherCriterion = "x";
  BookCriterion = 10.0;
  // The codes come in the fixed order of the criteria, whatever order they were filled in.
  EXPECT_EQ(SelectionCodesOf(), "136");
  LocationCriterion = "Shop ";
  DateCriterion = "01/02/90";
  AmountCriterion = -5.0;
  // The amount of -5 counts as filled in, because the test is for unequal to zero and not for
  // above it.
  EXPECT_EQ(SelectionCodesOf(), "123456");
}

TEST_F(ReportSelection, TheRangeHoldsOneAccountFromStartToEndByCharacterCodes) {
  RangeAccount = " A";
  // The bounds become "    9 " and "   12 ", so asset 10 lies between them. Compared as bare text,
  // "9" would come after "12" and the range would be empty.
  StartNumber = RangeBoundOf("9");
  EndNumber = RangeBoundOf("12");
  const struct {
    const char* account;
    const char* number;
    bool in;
  } cases[] = {
      {" A", "    9 ", true},  {" A", "   12 ", true},  {" A", "   10 ", true},
      {" A", "    8 ", false}, {" A", "   13 ", false}, {" B", "   10 ", false},
      {"A ", "   10 ", false}, {" a", "   10 ", false},  // the account as stored, not upper-cased
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("asset \"") + c.account + "\" \"" + c.number + "\"");
    Asset.AssetAccount = c.account;
    Asset.AssetNumber = c.number;
    EXPECT_EQ(RangeFilter(), c.in);
  }
}

TEST_F(ReportSelection, NarrowingComparesEachCriterionWithTheRecord) {
  // The other-info criterion stays empty throughout, so code '3' does not arise in these cases.
  Asset.SerialNumber = "Sn-100";
  Asset.Location = "Main shop";
  Asset.OtherInfo = "";
  Asset.PurchaseDate = "03/15/89";
  Asset.PurchasePrice = 1500.25;
  Asset.BookValue = 300.0;
  const struct {
    const char* name;
    const char* serial;
    const char* location;
    const char* date;
    double amount, book;
    bool matches;
  } cases[] = {
      {"nothing asked", "", "", kBlankDate, 0, 0, true},
      {"text in any case, trailing blanks off", "SN-100  ", "main SHOP", kBlankDate, 0, 0, true},
      {"the whole text, not a prefix", "Sn-10", "", kBlankDate, 0, 0, false},
      {"another location", "", "Yard", kBlankDate, 0, 0, false},
      {"the purchase date", "", "", "03/15/89", 0, 0, true},
      {"another date", "", "", "03/16/89", 0, 0, false},
      {"the price and the book value", "", "", kBlankDate, 1500.25, 300.0, true},
      {"another price", "", "", kBlankDate, 1500.0, 0, false},
      {"another book value", "", "", kBlankDate, 0, 300.01, false},
      {"all match but one", "sn-100", "Main shop", "03/15/89", 1500.25, 299.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SerialCriterion = c.serial;
    LocationCriterion = c.location;
    DateCriterion = c.date;
    AmountCriterion = c.amount;
    BookCriterion = c.book;
    // Rebuilt for each case, as AskNarrowing does after its form; with the codes of the case
    // before, a newly filled criterion could go untested.
    SelectionCodes = SelectionCodesOf();
    // The case before left this true, which would make the next check pass whatever the record
    // holds.
    AtEnd = false;
    EXPECT_EQ(MatchesSelection(), c.matches);
    AtEnd = true;  // at the end of the table there is no record to refuse
    EXPECT_TRUE(MatchesSelection());
  }
}

}  // namespace
