#include "base/key_input.h"

#include "base/error_codes.h"
#include "base/errors.h"
#include "base/hooks.h"
#include "base/key_codes.h"
#include "base/scope_restore.h"
#include "base/shared_settings.h"
#include "base/str_utils.h"
#include "platform/keyboard.h"
#include "platform/textwin.h"

namespace base {

bool ExtPending = false;
std::string KeySequence;
bool KeySequenceCase = false;
std::uint8_t SequencePos = 0;
bool HelpKeysOn = false;
std::uint8_t HelpKeys[3] = {key::kF1, key::kShiftF1, key::kCtrlF1};
std::uint8_t InputContext = 0;
std::uint8_t PeekChar = 0, PeekScan = 0;

namespace {

constexpr int kIdleSliceMs = 5;

// The keyboard buffer as the reader sees it. A key the blocking wait took off
// the platform queue stays here until the reader takes it; it is always taken
// before GetKey returns, so nobody else ever misses it.
bool gHeld = false;
std::uint16_t gHeldWord = 0;
// Scan code of the extended key whose 0 GetKey returned last.
std::uint8_t gPendingScan = 0;

bool BufferHasKey() { return gHeld || platform::KeyAvailable(); }

bool BufferPeek(std::uint16_t& word) {
  if (gHeld) {
    word = gHeldWord;
    return true;
  }
  return platform::PeekKeyWord(word);
}

std::uint16_t BufferRead() {
  if (gHeld) {
    gHeld = false;
    return gHeldWord;
  }
  return platform::ReadKeyWord();
}

void BufferFlush() {
  gHeld = false;
  platform::FlushKeys();
}

// Sleeps until a key comes (showing the screen first), without handing it out.
void BufferWait() {
  if (gHeld) return;
  gHeldWord = platform::ReadKeyWord();
  gHeld = true;
}

std::uint8_t CharOf(std::uint16_t word) { return static_cast<std::uint8_t>(word & 0xFF); }
std::uint8_t ScanOf(std::uint16_t word) { return static_cast<std::uint8_t>(word >> 8); }

void RunIdleHook() {
  const int x = platform::WhereX();
  const int y = platform::WhereY();
  Restore<bool> coords(DbaseCoords);
  IdleHook();
  platform::GotoXY(x, y);
}

}  // namespace

void MatchKeySequence() {
  if (!BufferHasKey()) return;
  const std::uint16_t word = BufferRead();
  std::uint8_t ch = CharOf(word);
  if (ch == 0) return;  // an extended key is read in full and ignored
  if (!KeySequenceCase) ch = static_cast<std::uint8_t>(UpperAsciiChar(static_cast<char>(ch)));
  if (SequencePos < KeySequence.size() &&
      ch == static_cast<std::uint8_t>(KeySequence[SequencePos])) {
    ++SequencePos;
  } else {
    SequencePos = 0;
  }
  if (SequencePos >= KeySequence.size()) {
    KeySequence.clear();
    SequencePos = 0;
  }
}

bool KeyWaiting() {
  if (ExtPending) return true;
  if (!KeySequence.empty()) {
    if (BufferHasKey()) MatchKeySequence();
    else platform::PauseWhenIdle(kIdleSliceMs);
    return false;
  }
  std::uint16_t word = 0;
  if (!BufferPeek(word)) {
    if (IdleHook != nullptr) RunIdleHook();
    // A loop that does nothing but ask sleeps a little instead of spinning.
    platform::PauseWhenIdle(kIdleSliceMs);
    return false;
  }
  PeekChar = CharOf(word);
  PeekScan = ScanOf(word);
  if (!HelpKeysOn || InputContext == 0 || InputContext == 8 || InputContext == 9 || PeekChar != 0) {
    return true;
  }
  const int code = 128 + PeekScan;
  for (std::uint8_t key : HelpKeys) {
    if (key == code) {
      BufferFlush();
      std::uint8_t scan = PeekScan;
      CallSlotOr(
          HelpProc, [](std::uint8_t&) { SetBaseError(kErrInvalidParameter, "KORVEL Internal Error: NIL Help Proc"); },
          scan);
      return false;
    }
  }
  return true;
}

std::uint8_t GetKey() {
  while (!KeyWaiting()) {
    // With an idle procedure the wait keeps calling it, sleeping a few
    // milliseconds between calls unless a key comes; otherwise it sleeps in
    // the platform's key wait until something is typed.
    if (IdleHook == nullptr) BufferWait();
    else platform::WaitInput(kIdleSliceMs);
  }
  if (ExtPending) {
    ExtPending = false;
    return gPendingScan;
  }
  const std::uint16_t word = BufferRead();
  const std::uint8_t ch = CharOf(word);
  if (ch == 0) {
    ExtPending = true;
    gPendingScan = ScanOf(word);
  }
  return ch;
}

void WaitKey(const std::string& prompt) {
  if (!prompt.empty()) platform::Write(prompt);
  InputContext = 10;
  do {
    if (GetKey() == 0) GetKey();
  } while (KeyWaiting());
  InputContext = 0;
}

}  // namespace base
