// Shows the video buffer. The terminal presenter draws it with ncursesw; the
// headless presenter draws nothing (tests read the buffer back). The choice is
// made at StartPresenter: terminal when stdin is a terminal and DEPR_HEADLESS
// is not set, headless otherwise (also when the terminal type is unknown).
// When stdout is redirected ("program > log") but the process has a terminal
// (/dev/tty), the presenter draws and reads there. The PC's cursor shapes
// show as a blinking block (half the cell or more: the insert cursor) and a
// blinking underline (the overwrite cursor) where the terminal can set its
// cursor style (DECSCUSR); the terminal's own style is put back at the end.
// The terminal presenter does not use the alternate screen: as on the PC, the
// last screen stays after the end, and the shell goes on below the cursor's
// line. It puts the terminal into full raw mode (no flow control, no
// signal keys, no CR translation) and sets only LC_CTYPE (to UTF-8).
// A terminal smaller than 80 x 25 shows the top left part of the buffer.
// The buffer gets 50 rows on a terminal of 50 rows or more, 43 on one of 43
// or more, else 25, as the terminal is when the program starts
// (DEPR_ROWS=25 keeps 25). A terminal that cannot place the cursor (TERM=dumb)
// is not used: the program runs as without a terminal.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

enum class PresenterKind { Headless, Terminal };

// Starts the presenter once (later calls do nothing). Every routine that shows
// or reads keys calls it, so programs need not.
void StartPresenter();
void StartPresenter(PresenterKind kind);
PresenterKind CurrentPresenter();
// For a program that reads its answers from the user, called first thing:
// starts the presenter, and when there is no terminal to show the screen and
// read the keys (standard input not a terminal, or one that cannot place the
// cursor) and neither a key script (DEPR_KEYS, DEPR_KEYS_FILE) nor
// DEPR_HEADLESS is given, says so in one line on standard error
// ("<program> needs a terminal; DEPR_KEYS feeds it keys without one") and
// ends the program with status 1.
void RequireTerminal(const char* program);
// The terminal's input and output (standard input and output, or /dev/tty);
// only meaningful with the terminal presenter.
int TerminalInputFd();
int TerminalOutputFd();
bool PresenterStarted();

// Puts the terminal back into its normal mode (idempotent; called at every end
// of the program by the process module). When DEPR_SCREEN_DUMP names a file,
// the last screen (ScreenText) is written to it first, with either presenter.
void StopPresenter();

// Shows the buffer now. Called before every key wait and delay and at exit.
// A safe point for signals (PollSignals).
void Present();
// Shows the buffer during batch work, at a limited rate: when the terminal
// presenter is on and 50 ms or more have passed since the screen was last
// shown. The file layer calls it on every read and write, so a walk over a
// table, a pack, an index build or a copy keeps the screen (progress lines,
// the spinner, a progress window) up to date. It starts no presenter and is
// no safe point for signals, so it may run in the middle of any file work.
void PresentThrottled();

// The Unicode code point of a code-page-437 byte; 0 to 31 and 127 are their
// glyphs, never control characters (0 is U+2007, a figure space, so that all
// 256 codes differ).
char32_t Cp437ToUnicode(std::uint8_t ch);
// The UTF-8 text of one code-page-437 byte.
std::string Cp437ToUtf8(std::uint8_t ch);
// The code-page-437 byte showing a Unicode code point, or -1 when none does.
int Cp437FromUnicode(char32_t u);

// Asks the terminal for mouse reports (any movement and the buttons, in the
// SGR form) or stops them; the keyboard module calls it for EnableMouse.
// Stopping the presenter switches the reports off.
void SetTerminalMouseReporting(bool on);

// A text dump of the buffer, one line per row, as UTF-8 (trailing blanks cut;
// code 0 counts as a blank here).
std::string ScreenText();
// One row as code-page-437 bytes (80 characters, no cutting).
std::string ScreenRowBytes(int row);

}  // namespace platform
