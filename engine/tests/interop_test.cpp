// Tables the engine writes read the same in an independent reader (dbfread),
// and tables an independent writer (the dbf package) makes read the same here.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/tests/table_test_util.h"

namespace {

using namespace table_test;

// The interpreter is run from this fixed path, not looked up in PATH. Where it is missing the
// shell returns a nonzero code and RunScript gives "<failed>" with the shell's message.
const std::string kPython = "/usr/bin/python3";
const std::string kScript = std::string(DEPR_SOURCE_DIR) + "/engine/tests/dbf_interop.py";

// Runs the script; its standard output, or "<failed>".
std::string RunScript(const std::string& mode, const std::string& path, const std::string& outFile) {
  // Errors go into the same file as the output, so a script's traceback appears in the failed
  // comparison, and a run expected to print nothing also fails on a warning.
  std::string cmd = kPython + " " + kScript + " " + mode + " '" + path + "' > '" + outFile + "' 2>&1";
  int rc = std::system(cmd.c_str());
  std::string out = ReadBytes(outFile);
  return rc == 0 ? out : "<failed>\n" + out;
}

class InteropTest : public EngineTest {};

TEST_F(InteropTest, TablesTheEngineWritesReadTheSameInDbfread) {
  // The order of the fields fixes the numbers used below: FieldAddress(0) is the deletion flag and
  // 1 to 7 are NAME to NOTE.
  ASSERT_TRUE(Create(Path("out.dbf"), Fields({{"NAME", 'C', 12, 0}, {"DAY", 'D', 8, 0}, {"AMT", 'N', 10, 2},
                                               {"QTY", 'N', 6, 0}, {"RATE", 'F', 9, 4}, {"OK", 'L', 1, 0},
                                               {"NOTE", 'M', 10, 0}})));
  Open("out.dbf");
  // The rows hold the edges of the types: a blank date, an empty name, negative numbers, and
  // -99999, which fills all 6 characters of QTY. 02/29/00 is a real day only if the year is read
  // as 2000, since 1900 had no leap day.
  struct Given { bool del; const char* name; const char* day; double amt; int qty; double rate; bool ok; } rows[] = {
      {false, "Alpha Co", "12/31/93", 1234.5, 42, 0.125, true},
      {true, "Beta", "  /  /  ", -0.75, -3, 0, false},
      {false, "", "01/02/05", 0, 0, 99.9999, false},
      {false, "Delta & Sons", "02/29/00", 99999.99, -99999, -1.5, true},
  };
  for (const Given& r : rows) {
    *static_cast<std::uint8_t*>(engine::FieldAddress(0)) = r.del;
    SetText(engine::FieldAddress(1), r.name);
    SetText(engine::FieldAddress(2), r.day);
    SetReal(engine::FieldAddress(3), r.amt);
    SetInt(engine::FieldAddress(4), r.qty);
    SetReal(engine::FieldAddress(5), r.rate);
    *static_cast<std::uint8_t*>(engine::FieldAddress(6)) = r.ok;
    // Address 0 is a record without a note, which the reader shows as None.
    SetInt(engine::FieldAddress(7), 0);
    engine::Append();
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  }
  // The table is closed before another process opens it, so the script reads what is finished on
  // disk.
  engine::USE("", nullptr, 0);
  // The script lists the live records first and the deleted ones after them, so Beta, the second
  // record written, comes last with its D mark.
  EXPECT_EQ(RunScript("read", Path("out.dbf"), Path("read.txt")),
            "F NAME C 12 0\n"
            "F DAY D 8 0\n"
            "F AMT N 10 2\n"
            "F QTY N 6 0\n"
            "F RATE F 9 4\n"
            "F OK L 1 0\n"
            "F NOTE M 10 0\n"
            "L 'Alpha Co'|1993-12-31|1234.5|42|0.125|True|None\n"
            "L ''|2005-01-02|0.0|0|99.9999|False|None\n"
            "L 'Delta & Sons'|2000-02-29|99999.99|-99999|-1.5|True|None\n"
            "D 'Beta'|None|-0.75|-3|0.0|False|None\n");
}

TEST_F(InteropTest, TablesAnIndependentWriterMakesReadTheSameHere) {
  std::string out = RunScript("write", Path("in.dbf"), Path("write.txt"));
  ASSERT_EQ(out, "");
  Open("in.dbf");
  EXPECT_EQ(engine::RecCount(), 3);
  // Character fields come back at full width: "alpha" has 5 blanks after it to fill 10 characters,
  // and a blank date keeps its slashes.
  struct Given { bool del; const char* name; double amt; int qty; const char* day; bool ok; } rows[] = {
      {false, "alpha     ", 12.5, 7, "12/31/93", true},
      {true, "beta      ", -3.25, -2, "  /  /  ", false},
      {false, "gamma     ", 0, 0, "01/02/05", false},
  };
  for (int i = 0; i < 3; ++i) {
    engine::GO(i + 1);
    const Given& r = rows[i];
    EXPECT_EQ(*static_cast<std::uint8_t*>(engine::FieldAddress(0)), r.del ? 1 : 0) << i;
    EXPECT_EQ(Name(), r.name);
    EXPECT_DOUBLE_EQ(GetReal(engine::FieldAddress(2)), r.amt);
    EXPECT_EQ(GetInt(engine::FieldAddress(3)), r.qty);
    EXPECT_EQ(GetText(engine::FieldAddress(4)), r.day);
    EXPECT_EQ(*static_cast<std::uint8_t*>(engine::FieldAddress(5)), r.ok ? 1 : 0);
  }
  // Written back unchanged, the record keeps the century the other program stored.
  engine::GO(1);
  // The buffer holds only 12/31/93. The 19 in the stored 19931231 therefore can't come from the
  // text alone, and Replace has to keep it.
  engine::Replace();
  EXPECT_EQ(engine::Peek(4, 1), "19931231");
}

// Dates another program stored before 1978 and after 1999, the same day in
// two centuries in one record: records moved to another table (as assets to
// history) keep each date's century, as the independent reader sees it.
TEST_F(InteropTest, DatesOfRecordsMovedToAnotherTableKeepTheirCenturies) {
  ASSERT_EQ(RunScript("dates", Path("assets.dbf"), Path("dates.txt")), "");
  ASSERT_TRUE(Create(Path("history.dbf"), Fields({{"BOUGHT", 'D', 8, 0}, {"PERIOD", 'D', 8, 0}})));
  // USE gets the address and size of this struct as the record buffer, so its members must follow
  // the table: the deletion byte, then one string for each date field in order.
  struct TwoDates {
    std::uint8_t deleted;
    base::PString<10> bought, period;
  } asset{}, history{};
  base::CurrentArea = 1;
  engine::USE(Path("assets.dbf"), &asset, sizeof asset);
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  base::CurrentArea = 2;
  engine::USE(Path("history.dbf"), &history, sizeof history);
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  base::CurrentArea = 1;
  // GoTop, dEOF and SKIP act on the current area. The body switches to area 2 for Append and must
  // be back in area 1 before SKIP, or the loop would step through the history table.
  for (engine::GoTop(); !engine::dEOF(); engine::SKIP(1)) {
    // The whole buffer is copied, flag and both dates. In the first record these are 1926-03-31
    // and 2026-03-31, which look the same with a two-digit year, so the century must survive
    // beside the visible text.
    history = asset;
    base::CurrentArea = 2;
    engine::Append();
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    base::CurrentArea = 1;
  }
  engine::CloseDatabases();
  EXPECT_EQ(RunScript("read", Path("history.dbf"), Path("read.txt")),
            "F BOUGHT D 8 0\n"
            "F PERIOD D 8 0\n"
            "L 1926-03-31|2026-03-31\n"
            "L 2077-12-31|1977-12-31\n"
            "L 1900-01-01|2000-01-01\n");
}

}  // namespace
