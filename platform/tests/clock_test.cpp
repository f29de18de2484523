// Ticks, "today", instant delays, the speaker in headless runs, the memory setting.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/memory.h"
#include "platform/presenter.h"
#include "tests/support/child_mode.h"

namespace platform {
namespace {

TEST(Clock, SetTickCountMovesTheCounter) {
  SetTickCount(1573040);  // about midnight: the counter runs on past it
  std::uint32_t t = BiosTicks();
  EXPECT_GE(t, 1573040u);
  EXPECT_LT(t, 1573040u + 18u * 60u);
  SetTickCount(0);
  EXPECT_LT(BiosTicks(), 18u * 60u);
}

TEST(Clock, TodayCanBeSetAndCleared) {
  SetToday(1993, 12, 31);
  DateTime d = Now();
  EXPECT_EQ(d.year, 1993);
  EXPECT_EQ(d.month, 12);
  EXPECT_EQ(d.day, 31);
  EXPECT_EQ(d.dayOfWeek, 5);  // a Friday
  SetToday(2000, 2, 29);
  EXPECT_EQ(Now().dayOfWeek, 2);  // a Tuesday
  for (auto [y, m, day] : {std::array{2026, 13, 1}, std::array{2026, 0, 1}, std::array{2026, 1, 32},
                          std::array{2026, 1, 0}, std::array{-1, 1, 1}}) {
    SetToday(y, m, day);  // not a date: today stays
    EXPECT_EQ(Now().day, 29) << y << "-" << m << "-" << day;

  }
  SetToday(0, 0, 0);
  d = Now();
  EXPECT_GE(d.year, 2024);
  EXPECT_GE(d.hour, 0);
  EXPECT_LT(d.hundredths, 100);
}

TEST(Clock, InstantDelaysMoveTheTicksOnWithoutSleeping) {
  const bool kept = InstantDelays();
  SetInstantDelays(true);
  const std::uint32_t before = BiosTicks();
  SleepMs(3600 * 1000);  // an hour: a sleep would never let the test end
  const std::uint32_t passed = BiosTicks() - before;
  EXPECT_GE(passed, 65542u);  // 3600 s at 18.2065 ticks a second
  EXPECT_LT(passed, 65543u + 18u * 60u);
  SetInstantDelays(kept);
}

// Run in a fresh process with DEPR_INSTANT_DELAYS set: 0 when the setting is
// on, 1 when it is off.
DEPR_CHILD_MODE(InstantDelaysFromTheEnvironment) { return InstantDelays() ? 0 : 1; }

TEST(Clock, InstantDelaysComeFromTheEnvironment) {
  for (auto [value, status] : {std::pair{"1", 0}, std::pair{"0", 1}, std::pair{"", 1}, std::pair{"yes", 1}}) {
    EXPECT_EQ(testsupport::RunChildMode("InstantDelaysFromTheEnvironment", {{"DEPR_INSTANT_DELAYS", value}}), status)
        << "DEPR_INSTANT_DELAYS=" << value;
  }
}

// Run in a fresh process of this program (below) with DEPR_TODAY set: 0
// when today is Saturday 2005-01-15.
DEPR_CHILD_MODE(TodayFromTheEnvironment) {
  DateTime d = Now();
  if (d.year == 2005 && d.month == 1 && d.day == 15 && d.dayOfWeek == 6) return 0;
  std::fprintf(stderr, "today %d-%d-%d, day of the week %d\n", d.year, d.month, d.day, d.dayOfWeek);
  return 1;
}

TEST(Clock, TodayComesFromTheEnvironment) {
  EXPECT_EQ(testsupport::RunChildMode("TodayFromTheEnvironment", {{"DEPR_TODAY", "2005-01-15"}}), 0);
}

TEST(Sound, HeadlessRunsRecordTones) {
  StartPresenter(PresenterKind::Headless);
  int before = RecordedTones();
  Bell();
  Sound(1000);
  Sound(50);  // still sounding: no new tone
  NoSound();
  Sound(440);
  NoSound();
  EXPECT_EQ(RecordedTones(), before + 3);
}

TEST(Memory, MaxAvailIsASetting) {
  EXPECT_EQ(MaxAvail(), kDefaultMaxAvail);
  SetMaxAvail(200000);
  EXPECT_EQ(MaxAvail(), 200000u);
  SetMaxAvail(kDefaultMaxAvail);
}

}  // namespace
}  // namespace platform
