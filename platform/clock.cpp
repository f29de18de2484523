// Ticks, the local clock with a settable "today", delays and the speaker.
#include "platform/clock.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/presenter.h"
#include "platform/process.h"

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The zero point of the tick counter, fixed at the first call. It is handed out by reference
// because SetTickCount and an instant SleepMs shift the ticks by moving it.
SteadyClock::time_point& Origin() {
  static SteadyClock::time_point origin = SteadyClock::now();
  return origin;
}

// Year 0 means that no date is set and Now keeps the real one.
struct Today {
  bool loaded = false;
  int year = 0, month = 0, day = 0;
};

// The environment is read at the first call only. SetToday comes through here too, so its date
// replaces the one from the environment and is not overwritten later.
Today& TodaySetting() {
  static Today t;
  if (!t.loaded) {
    t.loaded = true;
    const char* env = std::getenv("DEPR_TODAY");
    int y = 0, m = 0, d = 0;
    char extra = 0;
    // The %c catches trailing text: "2024-05-07x" converts four items, not three, and is ignored.
    // The day is checked against 31 whatever the month.
    if (env != nullptr && std::sscanf(env, "%4d-%2d-%2d%c", &y, &m, &d, &extra) == 3 && y > 0 && m >= 1 &&
        m <= 12 && d >= 1 && d <= 31) {
      t.year = y;
      t.month = m;
      t.day = d;
    }
  }
  return t;
}

// Day of the week, 0 = Sunday, of a Gregorian date.
int DayOfWeek(int y, int m, int d) {
  static const int offs[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so a leap day affects only the dates after
  // it. 2024-01-01: y = 2023, 2023 + 505 - 20 + 5 + 0 + 1 = 2514, and 2514 % 7 = 1, a Monday.
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + offs[m - 1] + d) % 7;
}

bool& InstantSetting() {
  static bool on = [] {
    const char* env = std::getenv("DEPR_INSTANT_DELAYS");
    return env != nullptr && std::strcmp(env, "1") == 0;
  }();
  return on;
}

int g_tones = 0;
bool g_sounding = false;

void TerminalBell() {
  if (!PresenterStarted()) StartPresenter();
  if (CurrentPresenter() == PresenterKind::Terminal) {
    ssize_t ignored = ::write(TerminalOutputFd(), "\a", 1);  // the terminal, also when stdout is redirected
    (void)ignored;
  } else {
    ++g_tones;
  }
}

}  // namespace

std::uint32_t BiosTicks() {
  double secs = std::chrono::duration<double>(SteadyClock::now() - Origin()).count();
  // Going through 64 bits makes a count beyond 32 bits wrap; converting such a double straight to
  // 32 bits would be undefined.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(secs * kTicksPerSecond));
}

void SetTickCount(std::uint32_t ticks) {
  Origin() = SteadyClock::now() -
             std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(ticks / kTicksPerSecond));
}

DateTime Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  time_t secs = ts.tv_sec;
  tm local{};
  localtime_r(&secs, &local);
  DateTime dt{};
  dt.year = local.tm_year + 1900;
  dt.month = local.tm_mon + 1;
  dt.day = local.tm_mday;
  dt.dayOfWeek = local.tm_wday;
  dt.hour = local.tm_hour;
  dt.minute = local.tm_min;
  dt.second = local.tm_sec;
  dt.hundredths = static_cast<int>(ts.tv_nsec / 10000000);
  const Today& t = TodaySetting();
  // Only the date is replaced. The time still comes from the real clock, so passing midnight does
  // not advance a set date.
  if (t.year != 0) {
    dt.year = t.year;
    dt.month = t.month;
    dt.day = t.day;
    dt.dayOfWeek = DayOfWeek(t.year, t.month, t.day);
  }
  return dt;
}

void SetToday(int year, int month, int day) {
  Today& t = TodaySetting();
  if (year == 0) {
    t.year = t.month = t.day = 0;
    return;
  }
  if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31) return;
  t.year = year;
  t.month = month;
  t.day = day;
}

bool InstantDelays() { return InstantSetting(); }
void SetInstantDelays(bool on) { InstantSetting() = on; }

void SleepMs(int ms) {
  if (ms <= 0) return;
  if (InstantSetting()) {
    if (PendingSignal() != 0 && !SignalsHeld() && !Ending()) return;
    // An earlier origin means more elapsed time: 1000 ms adds about 18 ticks. Now is not affected.
    Origin() -= std::chrono::milliseconds(ms);
    return;
  }
  // Short slices, so that a signal ends the wait soon.
  auto until = SteadyClock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (PendingSignal() != 0 && !SignalsHeld() && !Ending()) return;
    auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(until - SteadyClock::now()).count();
    if (left <= 0) return;
    // The deadline stays fixed and the rest is worked out anew each round, so an interrupted
    // nanosleep does no harm; 50 ms takes slices of about 20, 20 and 10.
    if (left > 20000000) left = 20000000;
    timespec req{0, static_cast<long>(left)};
    nanosleep(&req, nullptr);
  }
}

void Sound(int hz) {
  (void)hz;
  if (g_sounding) return;
  g_sounding = true;
  TerminalBell();
}

void NoSound() { g_sounding = false; }

// Rings whether or not a tone is sounding, and leaves that state alone.
void Bell() { TerminalBell(); }

int RecordedTones() { return g_tones; }

}  // namespace platform
