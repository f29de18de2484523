// Outside text in a message box: nothing in it is read as the box's markup,
// and its lines are never cut. Checked on the box itself, read off a headless
// screen.
#include "screen/box_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/hooks.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "screen/message_box.h"
#include "screen/windows.h"
#include "tests/support/headless_screen.h"

namespace {

TEST(PlainBoxText, MarkupBecomesTextAndTheRestStays) {
  const struct {
    const char* why;
    std::string in, out;
  } cases[] = {
      {"line breaks", "lpr: queue; retry", "lpr: queue, retry"},
      {"centring keyword, any case", "CENTERTEXT centertext CenterText", "CENTER TEXT center text Center Text"},
      {"time-out keyword, any case", "TIMEOUT=2 timeout=30", "TIMEOUT =2 timeout =30"},
      {"a keyword made by removing another one", "TIMECENTERTEXTOUT=2", "TIMECENTER TEXTOUT=2"},
      {"colour-code mode", std::string("a\0b\1c", 5), "a b\1c"},
      {"button list: only the keys make buttons", "BUTTONS=Yes No", "BUTTONS=Yes No"},
      {"plain text", "ended with status 7", "ended with status 7"},
  };
  for (const auto& c : cases) EXPECT_EQ(screen::PlainBoxText(c.in), c.out) << c.why;
}

// The lines of a box text.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t semi; (semi = text.find(';', from)) != std::string::npos; from = semi + 1)
    lines.push_back(text.substr(from, semi - from));
  lines.push_back(text.substr(from));
  return lines;
}

TEST(PlainBoxLines, BreaksAtBlanksIntoLinesThatFitAndLosesNoWord) {
  const std::string words =
      "LPT1: the print spooler \"/usr/local/bin/office-queue-helper\" ended with status 7; it reported: "
      "lp: the queue \"office\" is paused; TIMEOUT=2 CENTERTEXT; the printout may be lost";
  const std::vector<std::string> lines = Lines(screen::PlainBoxLines(words));
  ASSERT_EQ(lines.size(), 3u);
  std::string joined;
  for (const std::string& l : lines) {
    EXPECT_LE(l.size(), screen::kMsgBoxLineWidth) << l;
    joined += (joined.empty() ? "" : " ") + l;
  }
  EXPECT_EQ(joined, screen::PlainBoxText(words));
  for (const std::string& l : lines) EXPECT_TRUE(l.front() != ' ' && l.back() != ' ') << '"' << l << '"';

  // A word longer than a line is split; a text that fits stays one line.
  const std::vector<std::string> split = Lines(screen::PlainBoxLines(std::string(100, 'x') + " end"));
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(split[0], std::string(76, 'x'));
  EXPECT_EQ(split[1], std::string(24, 'x') + " end");
  EXPECT_EQ(screen::PlainBoxLines(std::string(76, 'y')), std::string(76, 'y'));
  EXPECT_EQ(screen::PlainBoxLines(""), "");
}

// The box on the screen: it shows the outside text whole and as it is, and
// waits for its key even when the text speaks of a time-out: a key it does
// not accept, long after that time-out, leaves it open.
std::vector<std::string> gRows;
int gIdleCalls = 0;
void LookThenWaitLong() {
  if (++gIdleCalls == 1) {
    for (int row = 1; row <= 25; ++row) gRows.push_back(platform::ScreenRowBytes(row));
    platform::SetTickCount(platform::BiosTicks() + 100000);
    platform::PushKeyWord('x');
  } else {
    platform::PushKeyWord(0x011B);
  }
}

TEST(PlainBoxLines, TheBoxShowsTheTextWholeAndWaitsForItsKey) {
  StartScreenTest();
  screen::MessageBoxesInit();
  base::IdleHook = LookThenWaitLong;
  const std::string outside =
      "LPT1: the print spooler \"spool\" ended with status 7; it reported: "
      "centertext; TIMEOUT=2 no queue; a very long line of error output that goes on";
  const std::uint8_t key =
      screen::MessageBox(screen::PlainBoxLines("Journal not printed: " + outside) + ";Nothing has been posted", "\x1b");
  base::IdleHook = nullptr;
  EXPECT_EQ(key, 27);
  EXPECT_GE(gIdleCalls, 2);
  std::string shown;
  for (const std::string& row : gRows) {
    // The inside of the box: between the frame's side bars.
    const std::size_t left = row.find('\xB3'), right = row.rfind('\xB3');
    if (left == std::string::npos || right == left) continue;
    std::string inside = row.substr(left + 1, right - left - 1);
    inside.erase(0, inside.find_first_not_of(' '));
    inside.erase(inside.find_last_not_of(' ') + 1);
    shown += (shown.empty() ? "" : " ") + inside;
  }
  EXPECT_EQ(shown, screen::PlainBoxText("Journal not printed: " + outside) + " Nothing has been posted");
  EXPECT_NE(shown.find("ended with status 7"), std::string::npos) << shown;
}

}  // namespace
