// The page buffer printed into the LPT1 sink (a file in a temp directory).
#include "base/page_buffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/tests/support_printer_sink.h"
#include "base/hooks.h"
#include "base/printer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/presenter.h"
#include "platform/printer_port.h"
#include "platform/textwin.h"
#include "tests/support/error_state.h"

namespace {

// The idle hook (runs while a prompt waits for a key): records the top row,
// then types the next key of the script and possibly mends the printer.
std::vector<std::string> gTopRows;
std::vector<std::uint16_t> gKeys;
bool gMendOnKey = false;
void AnswerPrompt() {
  gTopRows.push_back(platform::ScreenRowBytes(1));
  if (gKeys.empty()) return;
  platform::PushKeyWord(gKeys.front());
  gKeys.erase(gKeys.begin());
  if (gMendOnKey) platform::SimulatePrinterFault(0, platform::PrinterFault::None);
}

class PageBuffer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::StartPrinterSink("pagebuf", sink_));
    saved_max_ = platform::MaxAvail();
    base::IdleHook = AnswerPrompt;
    base::PrinterPort = 0;
    base::PrinterOn = false;
    base::SetPageSize(80, 66);
    gTopRows.clear();
    gKeys.clear();
    gMendOnKey = false;
  }
  void TearDown() override {
    base::FreePage();
    platform::SetMaxAvail(saved_max_);
    platform::SimulatePrinterFault(0, platform::PrinterFault::None);
    platform::ClosePrinterPorts();
    base::IdleHook = nullptr;
    testsupport::ResetErrors(true);
    testsupport::RemovePrinterSink(sink_);
  }
  std::string Printed() { return testsupport::Printed(sink_); }
  // Rows as the page prints them: each with CR LF.
  static std::string Rows(const std::vector<std::string>& rows) {
    std::string s;
    for (const std::string& r : rows) s += r + "\r\n";
    return s;
  }
  testsupport::PrinterSink sink_;
  std::size_t saved_max_ = 0;
};

TEST_F(PageBuffer, ReportPageArrivesByteForByteThenTheFormFeed) {
  base::SetPageSize(132, 66);
  base::AtPrint(1, 1, "TOP LEFT");
  base::AtPrint(124, 1, "TOPRIGHT");
  base::AtPrint(60, 33, "MIDDLE");
  base::AtPrint(1, 66, "BOTTOM LEFT");
  base::AtPrint(122, 66, "BOTTOMRIGHT");
  base::AtPrint(63, 33, "   ");  // blanks overwrite too
  EXPECT_EQ(base::ErrorCode, 0);
  const std::uint64_t transfers = platform::PrinterPortTransfers();
  base::FlushPage();  // the heading routines print the page, then free it
  base::FreePage();
  EXPECT_FALSE(base::PrinterOn);  // set only while the page prints
  base::EJECT();                  // no page: one form feed
  EXPECT_EQ(platform::PrinterPortTransfers() - transfers, 2u);  // the page in one, then the form feed

  std::vector<std::string> rows(66);
  rows[0] = "TOP LEFT" + std::string(115, ' ') + "TOPRIGHT";
  rows[32] = std::string(59, ' ') + "MID";
  rows[65] = "BOTTOM LEFT" + std::string(110, ' ') + "BOTTOMRIGHT";
  ASSERT_EQ(rows[0].size(), 131u);
  ASSERT_EQ(rows[65].size(), 132u);
  EXPECT_EQ(Printed(), Rows(rows) + "\f");
}

TEST_F(PageBuffer, EjectWithAPagePrintsAndFreesItWithoutAFormFeed) {
  base::AtPrint(5, 2, "posted");
  base::EJECT();
  base::AtPrint(1, 1, "next");  // a new blank page
  base::EJECT();
  std::vector<std::string> first(66), second(66);
  first[1] = "    posted";
  second[0] = "next";
  EXPECT_EQ(Printed(), Rows(first) + Rows(second));
}

TEST_F(PageBuffer, TextOutsideThePageIsDropped) {
  base::SetPageSize(132, 3);
  base::AtPrint(130, 1, "ABCDE");
  base::AtPrint(0, 2, "zero col");
  base::AtPrint(1, 0, "zero row");
  base::AtPrint(1, 4, "past the last line");
  base::AtPrint(-3, 3, "abcdefg");  // what falls on the page stays
  base::EJECT();
  EXPECT_EQ(Printed(), Rows({std::string(129, ' ') + "ABC", "ero col", "efg"}));
}

TEST_F(PageBuffer, APageKeepsItsSizeWhenTheSettingsChange) {
  // The page is made 20 x 3; the size assigned afterwards (larger or smaller)
  // waits for the next page.
  struct {
    std::uint16_t width, lines;
  } cases[] = {{200, 100}, {5, 1}, {0, 0}, {65535, 65535}};
  for (const auto& c : cases) {
    base::SetPageSize(20, 3);
    base::AtPrint(1, 1, "first");
    base::PageWidth = c.width;
    base::PageLines = c.lines;
    base::AtPrint(15, 3, "0123456789");  // cut at the page's own width
    base::AtPrint(150, 90, "outside");
    base::AtPrint(1, 2, std::string("\0\x1B\0x", 4));  // a control: the row prints to the page's width
    base::EJECT();
    EXPECT_EQ(Printed(), Rows({"first", "\x1Bx" + std::string(19, ' '), std::string(14, ' ') + "012345"}))
        << c.width << " x " << c.lines;
    platform::FileErase(sink_.file);
  }
  // The next page takes the new size.
  base::PageWidth = 4;
  base::PageLines = 2;
  base::AtPrint(1, 2, "abcdefg");
  base::EJECT();
  EXPECT_EQ(Printed(), Rows({"", "abcd"}));
}

TEST_F(PageBuffer, EmptyPagePrintsItsLinesAsEmptyLines) {
  base::SetPageSize(80, 4);
  base::AtPrint(1, 1, "    ");  // blanks only
  base::EJECT();
  EXPECT_EQ(Printed(), "\r\n\r\n\r\n\r\n");
}

TEST_F(PageBuffer, ControlIsSentBeforeItsCharacterAndTheRowPrintsFullWidth) {
  base::SetPageSize(20, 2);
  base::AtPrint(10, 1, std::string("\0\x1B\x0F\0Small", 9));  // condensed print, then text
  EXPECT_EQ(base::ControlCount, 1);
  base::EJECT();
  EXPECT_EQ(Printed(), std::string(9, ' ') + "\x1B\x0FSmall" + std::string(6, ' ') + "\r\n\r\n");
}

TEST_F(PageBuffer, EveryControlOfATextLandsBeforeTheCharacterThatFollowsIt) {
  base::SetPageSize(12, 1);
  // Bold on before "B", off before "D"; an unclosed control runs to the end.
  base::AtPrint(1, 1, std::string("A\0<b>\0BC\0</b>\0D\0tail", 21));
  EXPECT_EQ(base::ControlCount, 3);
  base::EJECT();
  EXPECT_EQ(Printed(), std::string("A<b>BC</b>Dtail") + std::string(8, ' ') + "\r\n");
}

TEST_F(PageBuffer, ControlsAtOnePositionLeaveTheLaterOne) {
  base::SetPageSize(10, 2);
  base::AtPrint(3, 2, std::string("\0old\0x", 6));
  base::AtPrint(3, 2, std::string("\0new\0y", 6));
  base::AtPrint(1, 1, std::string("\0r1\0", 4));
  EXPECT_EQ(base::ControlCount, 2);
  base::EJECT();
  EXPECT_EQ(base::ControlCount, 0);
  EXPECT_EQ(Printed(), "r1" + std::string(10, ' ') + "\r\n  newy       \r\n");
}

TEST_F(PageBuffer, NoMemoryForThePageOrAControlIsError217) {
  platform::SetMaxAvail(100);
  base::SetPageSize(80, 66);
  base::AtPrint(1, 1, std::string("\0ctl\0text", 9));
  EXPECT_EQ(base::ErrorCode, 217);
  EXPECT_EQ(base::ErrorMsg, "[AtPrint]");
  EXPECT_EQ(base::ControlCount, 0);  // nothing of the call is stored

  platform::SetMaxAvail(saved_max_);
  base::ErrorCode = 0;
  base::AtPrint(1, 1, std::string("\0ctl\0text", 9));
  ASSERT_EQ(base::ControlCount, 1);
  platform::SetMaxAvail(9);  // the page exists; the control needs 7 + 3 bytes
  base::AtPrint(1, 1, std::string("\0new\0", 5));
  EXPECT_EQ(base::ErrorCode, 217);
  EXPECT_EQ(base::ErrorMsg, "[AtPrint/AtPrintControl]");
  EXPECT_EQ(base::ControlCount, 0);  // the old control at that place is gone
}

TEST_F(PageBuffer, EscWhileThePrinterWaitsAbortsWithoutPrintingTheRest) {
  base::SetPageSize(80, 3);
  base::AtPrint(1, 1, "page one");
  base::EJECT();
  platform::SimulatePrinterFault(0, platform::PrinterFault::PaperOut);
  gKeys = {0x011B};
  base::AtPrint(1, 1, "page two");
  base::AtPrint(1, 3, "its last line");
  base::EJECT();
  ASSERT_EQ(gTopRows.size(), 1u);
  EXPECT_EQ(gTopRows[0], testsupport::Padded("Paper OUT. Waiting for printer.  Press <Esc> to abort."));
  EXPECT_EQ(base::ErrorCode, 160);
  platform::SimulatePrinterFault(0, platform::PrinterFault::None);
  EXPECT_EQ(Printed(), Rows({"page one", "", ""}));
}

TEST_F(PageBuffer, FormFeedOnAPrinterNotAvailableAsksAbortRetryOrIgnore) {
  platform::SimulatePrinterFault(0, platform::PrinterFault::PaperOut);
  gKeys = {'r'};
  gMendOnKey = true;  // paper is put in before Retry
  int bells = platform::RecordedTones();
  base::EJECT();
  ASSERT_EQ(gTopRows.size(), 1u);
  EXPECT_EQ(gTopRows[0], testsupport::Padded("[57] Printer is not available. Abort, Retry, or Ignore? "));
  EXPECT_EQ(platform::RecordedTones(), bells + 1);  // the bell rang
  EXPECT_EQ(base::ErrorCode, 0);
  EXPECT_EQ(platform::ScreenRowBytes(1), std::string(80, ' '));  // the row is put back
  EXPECT_EQ(Printed(), "\f");
}

TEST_F(PageBuffer, FormFeedIgnoreOrAbort) {
  platform::SimulatePrinterFault(0, platform::PrinterFault::TimeOut);
  gKeys = {'i'};
  base::EJECT();
  EXPECT_EQ(base::ErrorCode, 0);
  EXPECT_EQ(gTopRows.size(), 1u);

  gKeys = {'R', 'a'};  // Retry, then Abort: the abort ends the retries
  base::EJECT();
  EXPECT_EQ(gTopRows.size(), 3u);
  EXPECT_EQ(base::ErrorCode, 1);  // the status byte after the form feed
  EXPECT_EQ(base::ErrorMsg, "[EJECT]");
  platform::SimulatePrinterFault(0, platform::PrinterFault::None);
  EXPECT_EQ(Printed(), "");
}

}  // namespace
