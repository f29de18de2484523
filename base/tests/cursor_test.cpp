/*
 * Drives the cursor functions of base over a headless presenter and reads the outcome back from
 * the platform layer. Shape, position, display type and InsertMode are state shared by the whole
 * process, so the fixture sets them before each test and then runs the video set-up, which reads
 * the shape it finds.
 */
#include <gtest/gtest.h>

#include "base/cursor.h"
#include "base/shared_settings.h"
#include "base/video_writes.h"
#include "platform/presenter.h"
#include "platform/video.h"

namespace {

class Cursor : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::StartPresenter(platform::PresenterKind::Headless);
    platform::SetMonoDisplay(false);
    platform::SetVideoRows(25);
    platform::SetCursorShape(0x0607);
    platform::SetCursorPos(1, 1);
    base::InsertMode = false;
    base::SetUpFormsVideo();
  }
  void TearDown() override {
    platform::SetMonoDisplay(false);
    base::InsertMode = false;
  }
};

TEST_F(Cursor, ShowCursorPicksTheShapeOfTheTypingMode) {
  base::HideCursor();
  EXPECT_EQ(platform::CursorShape(), base::kHiddenCursor);
  EXPECT_FALSE(base::CursorVisible());
  base::ShowCursor();
  EXPECT_EQ(platform::CursorShape(), 0x0607);
  EXPECT_TRUE(base::CursorVisible());
  base::InsertMode = true;
  // Changing InsertMode alone is not relied on to alter the shape; ShowCursor is called again to
  // apply it.
  base::ShowCursor();
  EXPECT_EQ(platform::CursorShape(), 0x0407);
}

TEST_F(Cursor, VisibilityLimitsDependOnTheMode) {
  // The high byte of the shape is its start line. In colour 6 is visible and 8 is not, while
  // monochrome still shows 0x0C and hides 0x0E. Column 81 and row 26 count as visible, column 82
  // and row 27 do not.
  struct Case { bool mono; std::uint16_t shape; int col, row; bool visible; } cases[] = {
      {false, 0x0607, 80, 25, true},  {false, 0x0807, 1, 1, false}, {false, 0x0607, 82, 1, false},
      {false, 0x0607, 81, 26, true},  {false, 0x0607, 1, 27, false}, {true, 0x0C0D, 1, 1, true},
      {true, 0x0E0F, 1, 1, false},    {true, 0x2020, 1, 1, false},
  };
  for (const auto& c : cases) {
    platform::SetMonoDisplay(c.mono);
    platform::SetCursorShape(c.shape);
    platform::SetCursorPos(c.col, c.row);
    EXPECT_EQ(base::CursorVisible(), c.visible) << std::hex << c.shape << std::dec << " at " << c.col << "," << c.row;
  }
}

TEST_F(Cursor, GetCursorShapeReportsTheColourUnderlineAsMonochromeOnB000) {
  std::uint16_t shape = 0;
  base::SetCursorShape(0x0607);
  base::GetCursorShape(shape);
  EXPECT_EQ(shape, 0x0607);
  platform::SetMonoDisplay(true);
  // Set-up runs again after the switch so that StartupCursor is taken in monochrome.
  base::SetUpFormsVideo();
  base::SetCursorShape(0x0607);
  base::GetCursorShape(shape);
  EXPECT_EQ(shape, 0x0C0D);
  EXPECT_EQ(base::StartupCursor, 0x0C0D) << "the shape found at set-up";
}

}  // namespace
