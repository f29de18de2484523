/*
 * Tests that the colour stack gives back the three form colours and the text attribute in reverse
 * order of pushing, and that a pop without a push and a push without memory report error 217. The
 * fixture sets known colours before each test and empties the stack after it, since both are
 * global.
 */
#include <gtest/gtest.h>

#include "base/errors.h"
#include "platform/memory.h"
#include "platform/textwin.h"
#include "screen/color_stack.h"
#include "screen/form_settings.h"
#include "tests/support/error_state.h"

namespace {

class ColorStack : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetErrors(false);
    screen::SayColor = 0x07;
    screen::GetColor = 0x70;
    screen::InputColor = 0;
    platform::SetTextAttr(0x07);
  }
  void TearDown() override {
    while (screen::ColorStackTop) screen::PopColors();
    // The memory test lowers this limit for the whole process.
    platform::SetMaxAvail(platform::kDefaultMaxAvail);
    screen::SayColor = 0x07;
    screen::GetColor = 0x70;
    screen::InputColor = 0;
    base::ShowErrors = true;
  }
};

TEST_F(ColorStack, PopPutsBackWhatEachPushKept) {
  struct Colours { std::uint8_t say, get, input, text; };
  const Colours pushed[] = {{0x1E, 0x4F, 0x00, 0x1E}, {0x70, 0x07, 0x2F, 0x0F}, {0x0F, 0x1F, 0x3E, 0x4E}};
  for (const Colours& c : pushed) {
    screen::SayColor = c.say;
    screen::GetColor = c.get;
    screen::InputColor = c.input;
    platform::SetTextAttr(c.text);
    screen::PushColors();
  }
  // 55h occurs in no pushed frame, so a colour that a pop fails to restore shows up.
  screen::SayColor = screen::GetColor = screen::InputColor = 0x55;
  platform::SetTextAttr(0x55);
  // Counts down because the last frame pushed comes back first.
  for (int i = 2; i >= 0; --i) {
    screen::PopColors();
    EXPECT_EQ(screen::SayColor, pushed[i].say) << "frame " << i;
    EXPECT_EQ(screen::GetColor, pushed[i].get) << "frame " << i;
    EXPECT_EQ(screen::InputColor, pushed[i].input) << "frame " << i;
    EXPECT_EQ(platform::TextAttr(), pushed[i].text) << "frame " << i;
  }
  EXPECT_FALSE(screen::ColorStackTop);
  EXPECT_EQ(base::ErrorCode, 0);
}

TEST_F(ColorStack, UnpairedPopIsAnErrorAndChangesNothing) {
  screen::SayColor = 0x1E;
  screen::PopColors();
  EXPECT_EQ(base::ErrorCode, 217);
  EXPECT_EQ(base::ErrorMsg, "Empty Colors Stack [PopColors]");
  EXPECT_EQ(screen::SayColor, 0x1E);
}

TEST_F(ColorStack, PushWithoutMemoryIsRefusedAndTheStackStaysEmpty) {
  // Room for exactly one frame is still refused, so a push needs more than the frame's own size.
  platform::SetMaxAvail(sizeof(screen::ColorFrame));
  screen::PushColors();
  EXPECT_EQ(base::ErrorCode, 217);
  EXPECT_EQ(base::ErrorMsg, "[PushColors]");
  EXPECT_FALSE(screen::ColorStackTop);
}

}  // namespace
