// Time: the BIOS tick counter and the local date and time, with a settable
// "today" for tests (SetToday, or DEPR_TODAY=YYYY-MM-DD in the environment),
// and delays that tests can make instant.
#pragma once
#include <cstdint>

namespace platform {

constexpr double kTicksPerSecond = 18.2065;

// Ticks since an arbitrary start, from a monotonic clock (never jumps back,
// runs on across midnight). SetTickCount moves the origin so that the counter
// reads the given value now.
std::uint32_t BiosTicks();
void SetTickCount(std::uint32_t ticks);

struct DateTime { int year, month, day, dayOfWeek, hour, minute, second, hundredths; };
DateTime Now();  // local time; the date part is "today" when one is set

// Year 0 clears it; a month outside 1..12 or a day outside 1..31 changes nothing.
void SetToday(int year, int month, int day);
// Sleeps in short slices; comes back early when a signal waits (and is not
// held), so that the caller's next safe point ends the program. With instant
// delays on it does not sleep: it moves the tick counter on by the time asked
// for and comes back at once.
void SleepMs(int ms);

// The test setting of instant delays: off by default, on when the
// environment has DEPR_INSTANT_DELAYS=1 at the first look, so that the
// pauses a program makes for its user cost a test no time.
bool InstantDelays();
void SetInstantDelays(bool on);

// Sound: the terminal bell; headless runs record the tones instead. Sound
// rings once when the speaker starts (a second Sound before NoSound is the
// same tone going on).
void Sound(int hz);
void NoSound();
void Bell();
int RecordedTones();  // count of tones and bells recorded in headless runs

}  // namespace platform
