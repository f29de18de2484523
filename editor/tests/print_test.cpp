// The editor's printing, looked at in the printer port's sink file (LPT1 set
// to a file): margins, form feeds by document line numbers, blocks printed
// as whole lines, and a printer that is not ready.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "edit_harness.h"
#include "key_helpers.h"
#include "editor/edit_print.h"
#include "editor/edit_state.h"
#include "base/scope_restore.h"
#include "platform/printer_port.h"
#include "screen/form_settings.h"
#include "tests/support/temp_dir.h"

using namespace edit_test;
namespace fs = std::filesystem;

namespace {


std::vector<std::string> Numbered(int n) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) v.push_back("line " + std::to_string(i));
  return v;
}

// What the printer gets for lines first..last of Numbered.
std::string Expected(int first, int last, int top, int left, int perPage) {
  std::string out = Repeated("\r\n", top);
  for (int j = first; j <= last; ++j) {
    out += std::string(static_cast<std::size_t>(left), ' ') + "line " + std::to_string(j) + "\r\n";

    // A page ends where the document's own line number is a multiple of perPage, not after perPage
    // printed lines, and once more after the last line. Ten lines at 4 a page feed after 4, 8 and
    // 10; a last line that is also a multiple feeds once. The top margin follows the final feed
    // too.
    if (j % perPage == 0 || j == last) out += "\f\r\n" + Repeated("\r\n", top);
  }
  return out;
}

// Points LPT1 at a file in a temporary directory, so that a test can compare the bytes the printer
// would get.
class PrintTest : public ::testing::Test {
 protected:
  testsupport::TempDir tmp{"edprint"};
  // Built from tmp, so it has to stay declared after it: members are initialised in the order of
  // their declaration.
  fs::path sink = tmp.Path("lpt1.prn");
  void SetUp() override {
    StartEditor();
    platform::ClosePrinterPorts();
    setenv("LPT1", sink.c_str(), 1);
  }
  void TearDown() override {
    platform::FlushKeys();
    platform::ClosePrinterPorts();
    // The simulated fault and LPT1 belong to the whole process and would reach the next test if
    // they were left.
    platform::SimulatePrinterFault(0, platform::PrinterFault::None);
    unsetenv("LPT1");
    engine::FreeMemoLines(true);
  }
  std::string Printed() {
    // The ports are closed before the read so that the output has reached the file.
    platform::ClosePrinterPorts();
    return ReadBytes(sink);
  }
};

struct PrintCase {
  const char* name;
  int lines;
  int blockFirst, blockLast;  // 0: no block
  int top, left, perPage;
};
void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class PrintPages : public PrintTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintPages, SendsMarginsLinesAndFormFeeds) {
  const PrintCase& c = GetParam();
  PrepareMemoState(Numbered(c.lines));
  editor::PrintTopMargin = static_cast<std::uint16_t>(c.top);
  editor::PrintLeftMargin = static_cast<std::uint16_t>(c.left);
  editor::PrintLinesPerPage = static_cast<std::uint16_t>(c.perPage);
  if (c.blockFirst > 0) {
    // The marks lie inside the lines: whole lines are printed all the same.
    editor::BlkStartLine = static_cast<std::uint16_t>(c.blockFirst);
    editor::BlkStartCol = 3;
    editor::BlkEndLine = static_cast<std::uint16_t>(c.blockLast);
    editor::BlkEndCol = 2;
    editor::BlockFragments();
    ASSERT_TRUE(editor::BlockOn);
  }
  platform::PushKeyScript("y");
  editor::PrintDocument(c.blockFirst > 0);
  int first = c.blockFirst > 0 ? c.blockFirst : 1;
  int last = c.blockFirst > 0 ? c.blockLast : c.lines;
  EXPECT_EQ(Printed(), Expected(first, last, c.top, c.left, c.perPage));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, PrintPages,
    ::testing::Values(PrintCase{"TenLinesWithTheDefaults", 10, 0, 0, 6, 10, 54},
                      PrintCase{"OneLinePerPage", 3, 0, 0, 6, 10, 1},
                      PrintCase{"PagesOfFour", 10, 0, 0, 2, 0, 4},
                      PrintCase{"ABlockPrintsItsWholeLines", 10, 3, 5, 1, 2, 54},
                      PrintCase{"ABlockBreaksPagesByDocumentLineNumbers", 60, 50, 58, 0, 0, 54}));

TEST_F(PrintTest, NoPrintsNothing) {
  PrepareMemoState(Numbered(3));
  platform::PushKeyScript("n");
  editor::PrintDocument(false);
  EXPECT_FALSE(fs::exists(sink));
}

TEST_F(PrintTest, APrinterNotReadyPrintsNothing) {
  PrepareMemoState(Numbered(3));
  platform::SimulatePrinterFault(0, platform::PrinterFault::PaperOut);
  platform::PushKeyScript(R"(y\r)");  // the question, then the message's key
  editor::PrintDocument(false);
  // Both keys are gone, so the message was shown and waited for its key.
  EXPECT_FALSE(platform::KeyAvailable());
  EXPECT_FALSE(fs::exists(sink));
}

TEST_F(PrintTest, ALineThePrinterDoesNotTakeAsksRetryOrAbort) {
  platform::SimulatePrinterFault(0, platform::PrinterFault::Busy);
  platform::PushKeyScript("ra");  // retry fails again, then abort
  EXPECT_FALSE(editor::PrintLineRetry("text"));
  EXPECT_FALSE(platform::KeyAvailable());
  platform::SimulatePrinterFault(0, platform::PrinterFault::None);
  // With the fault gone the same call succeeds, and the sink then holds the text once: the two
  // failed tries left nothing in it.
  EXPECT_TRUE(editor::PrintLineRetry("text"));
  EXPECT_EQ(Printed(), "text\r\n");
}

TEST_F(PrintTest, AnotherPortPrintsToItsOwnSink) {
  fs::path second = sink.string() + ".2";
  setenv("LPT2", second.c_str(), 1);
  PrepareMemoState({"only"});
  editor::EditPrinterPort = "2";
  editor::PrintTopMargin = 0;
  editor::PrintLeftMargin = 0;
  platform::PushKeyScript("y");
  editor::PrintDocument(false);
  platform::ClosePrinterPorts();
  // Both margins are 0, so the line has no blanks before it and just a line end follows the form
  // feed.
  EXPECT_EQ(ReadBytes(second), "only\r\n\f\r\n");
  EXPECT_FALSE(fs::exists(sink));
  // TearDown unsets LPT1 only, so this test takes back its own variable.
  unsetenv("LPT2");
  fs::remove(second);
}

}  // namespace

namespace {

// The settings form: a port outside 1 to 3 is refused in the field itself
// (the next digit typed goes into the port again), the numbers are taken.
TEST_F(PrintTest, TheSettingsFormRefusesAPortOutsideOneToThree) {
  PrepareMemoState({"x"});
  // The range line would drop the keys typed ahead: it is off here.
  base::Restore<bool> quiet(screen::RangeMessages, false);
  // 4 is refused; 2 is the port; then top margin 3, left margin 5, lines 40.
  platform::PushKeyScript(R"(423\r5\r40)");
  editor::PrinterSettings();
  EXPECT_EQ(editor::EditPrinterPort, "2");
  EXPECT_EQ(editor::PrintTopMargin, 3);
  EXPECT_EQ(editor::PrintLeftMargin, 5);
  EXPECT_EQ(editor::PrintLinesPerPage, 40);
}

}  // namespace
