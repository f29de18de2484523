// National settings from COUNTRY and the file-name routines.
#include "base/national.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/clock.h"

namespace {

struct CountryCase {
  const char* country;  // nullptr: not set
  int code;
  char decimal, thousands;
};

TEST(SetCountryFormats, ReadsCountryFromTheEnvironment) {
  const CountryCase cases[] = {
      {"049", 5, ',', '.'},  // the DOS country (0 here) is overridden
      {"44", 2, '.', ','},
      {"", 0, '.', ','},     // set but empty: the DOS country decides
      {nullptr, 0, '.', ','},
      {"1x", 0, '.', ','},   // not a number
      {" 49", 5, ',', '.'},
      {"33", 4, ',', '.'},
      {"34", 6, ',', '.'},
      {"39", 3, ',', '.'},
      {"001", 0, '.', ','},
      {"0049", 0, '.', ','},  // only three characters are read: 004
      {"049,437,C:\\DOS\\COUNTRY.SYS", 5, ',', '.'},
  };
  for (const CountryCase& c : cases) {
    // Start from another country so that every field is seen to change.
    setenv("COUNTRY", "034", 1);
    base::SetCountryFormats();
    if (c.country != nullptr) setenv("COUNTRY", c.country, 1);
    else unsetenv("COUNTRY");
    base::SetCountryFormats();
    const char* label = c.country ? c.country : "(unset)";
    EXPECT_EQ(base::CountryCode, c.code) << label;
    EXPECT_EQ(base::DateFormat, c.code) << label;
    EXPECT_EQ(base::DecimalChar, c.decimal) << label;
    EXPECT_EQ(base::ThousandsChar, c.thousands) << label;
  }
  unsetenv("COUNTRY");
  base::SetCountryFormats();
}

TEST(FileNames, ExtensionsWithDosAndSlashSeparators) {
  EXPECT_EQ(base::DefaultExt("DATA", "DBF"), "DATA.DBF");
  EXPECT_EQ(base::DefaultExt("DATA.", "DBF"), "DATA.");  // a lone point is an extension
  EXPECT_EQ(base::DefaultExt("DATA.OLD", "DBF"), "DATA.OLD");
  EXPECT_EQ(base::ForceExt("C:\\X\\DATA.OLD", "IND"), "C:\\X\\DATA.IND");
  EXPECT_EQ(base::ForceExt("DATA", "INDEX"), "DATA.IND");  // the extension is 3 at most
  EXPECT_EQ(base::StripExt("A.B.C"), "A.B");
  EXPECT_EQ(base::StripExt("C:DATA"), "C:DATA");
  // A point in a directory name is not an extension.
  EXPECT_EQ(base::DefaultExt("../co.2024/assets", "dbf"), "../co.2024/assets.dbf");
  EXPECT_EQ(base::ForceExt("./data.d/ASSETS", "IND"), "./data.d/ASSETS.IND");
  EXPECT_EQ(base::StripExt("C:\\V1.0\\NOTES"), "C:\\V1.0\\NOTES");
  EXPECT_EQ(base::ForceExt("/srv/books/x.dbf", "dbt"), "/srv/books/x.dbt");
  // Long paths are not cut.
  const std::string deep = "/home/books/" + std::string(90, 'd') + "/ASSETS";
  EXPECT_EQ(base::DefaultExt(deep, "DBF"), deep + ".DBF");
}

TEST(TrimTrailingBlanks, DropsOnlyTrailingBlanks) {
  EXPECT_EQ(base::TrimTrailingBlanks("AB  "), "AB");
  EXPECT_EQ(base::TrimTrailingBlanks("   "), "");
  EXPECT_EQ(base::TrimTrailingBlanks(""), "");
  EXPECT_EQ(base::TrimTrailingBlanks(" A B"), " A B");
}

TEST(CenturyText, FirstTwoDigitsOfTheCurrentYear) {
  platform::SetToday(1999, 12, 31);
  EXPECT_EQ(base::CenturyText(), "19");
  platform::SetToday(2026, 1, 1);
  EXPECT_EQ(base::CenturyText(), "20");
  platform::SetToday(0, 0, 0);
}

}  // namespace
