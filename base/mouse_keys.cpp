#include "base/mouse_keys.h"

#include <algorithm>

#include "base/hooks.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/video.h"

namespace base {

namespace {

void NoIdle() {}
void NoPost(std::uint8_t&) {}

constexpr int kParkCol = 40, kParkRow = 13;
constexpr int kButtonWaitMs = 200;
constexpr int kPollMs = 10;

// The pointer as a mouse driver keeps it: moved by the difference between one
// terminal report and the one before, so that parking it at the centre works
// wherever the terminal's pointer really is.
struct PointerState {
  int col = kParkCol, row = kParkRow;
  bool haveReport = false;
  int lastCol = 0, lastRow = 0;
  std::uint8_t buttons = 0;  // bit 0 left, bit 1 right
  unsigned presses[2] = {0, 0};
};
PointerState pointer;
bool reportsAsked = false;

void ApplyReport(const platform::InputEvent& ev) {
  if (pointer.haveReport) {
    pointer.col = std::clamp(pointer.col + ev.col - pointer.lastCol, 1, platform::kScreenCols);
    pointer.row = std::clamp(pointer.row + ev.row - pointer.lastRow, 1, platform::VideoRows());
  }
  pointer.haveReport = true;
  pointer.lastCol = ev.col;
  pointer.lastRow = ev.row;
  const std::uint8_t now = ev.buttons & 0x03;
  for (int b = 0; b < 2; ++b) {
    const std::uint8_t bit = static_cast<std::uint8_t>(1 << b);
    if ((now & bit) && !(pointer.buttons & bit)) ++pointer.presses[b];
  }
  pointer.buttons = now;
}

bool MouseAtFront() {
  platform::InputEvent ev;
  return platform::PeekInput(ev) && ev.mouse;
}

// Takes the mouse report at the front of the queue, if one is there.
bool TakeOneReport() {
  if (!MouseAtFront()) return false;
  ApplyReport(platform::ReadInput());
  return true;
}

void TakeAllReports() {
  while (TakeOneReport()) {
  }
}

bool KeyAtFront() {
  if (!MouseAvailable) return platform::KeyAvailable();
  platform::InputEvent ev;
  return platform::PeekInput(ev) && !ev.mouse;
}

// The next key word; mouse reports before it still move the pointer.
std::uint16_t NextKeyWord() {
  if (!MouseAvailable) return platform::ReadKeyWord();
  for (;;) {
    const platform::InputEvent ev = platform::ReadInput();
    if (!ev.mouse) return ev.keyWord;
    ApplyReport(ev);
  }
}

// A button held alone gives its code; presses made meanwhile are cleared.
bool ButtonCode(std::uint8_t& code) {
  int button;
  if (pointer.buttons == 1) {
    code = kMouseLeftButton;
    button = 0;
  } else if (pointer.buttons == 2) {
    code = kMouseRightButton;
    button = 1;
  } else {
    return false;
  }
  platform::SleepMs(kButtonWaitMs);
  while (MouseButtonPressed(button)) {
  }
  return true;
}

bool MovementCode(std::uint8_t& code) {
  const int threshold = MoveThreshold;
  if (pointer.row - kParkRow > 1) code = kMouseDown;
  else if (kParkRow - pointer.row > 1) code = kMouseUp;
  else if (pointer.col - kParkCol > threshold) code = kMouseRight;
  else if (kParkCol - pointer.col > threshold) code = kMouseLeft;
  else return false;
  return true;
}

}  // namespace

bool MouseAvailable = false;
std::uint16_t MoveThreshold = 0;
void (*MouseIdleHook)() = NoIdle;
void (*MousePostHook)(std::uint8_t& code) = NoPost;
bool ClickOn = false;

bool ExtendedKeyCode(std::uint8_t scan, std::uint8_t& code) {
  const int s = scan;
  const bool plus128 = s == 15 || (s >= 16 && s <= 25) || (s >= 30 && s <= 38) || (s >= 44 && s <= 50) ||
                       (s >= 59 && s <= 68) || (s >= 71 && s <= 73) || s == 75 || s == 77 || (s >= 79 && s <= 127);
  if (plus128) {
    code = static_cast<std::uint8_t>(s + 128);
    return true;
  }
  if (s >= 128 && s <= 140) {
    code = static_cast<std::uint8_t>(s + 6);
    return true;
  }
  return false;
}

std::uint8_t ReadKeyMouse() {
  if (MouseAvailable) {
    if (!reportsAsked) {
      platform::EnableMouse(true);
      reportsAsked = true;
    }
    SetMousePos(kParkCol, kParkRow);
  }
  std::uint8_t code = 0;
  bool seen = false;
  for (;;) {
    CallSlot(MouseIdleHook);
    if (MouseAvailable) {
      TakeOneReport();
      if (ButtonCode(code)) seen = true;
      if (MovementCode(code)) seen = true;
      if (seen) break;
    }
    if (KeyAtFront()) break;
    if (MouseAvailable && MouseAtFront()) continue;
    // The idle procedure is called again a few milliseconds later unless
    // input comes first; the wait shows the screen, and a headless run whose
    // key script is used up ends there, hook or not.
    platform::WaitInput(kPollMs);
  }

  while (!seen) {
    const std::uint16_t word = NextKeyWord();
    KeyClick();
    const auto ch = static_cast<std::uint8_t>(word & 0xFF);
    if (ch != 0) {
      code = ch;
      seen = true;
    } else if (ExtendedKeyCode(static_cast<std::uint8_t>(word >> 8), code)) {
      seen = true;
    }
  }

  CallSlot(MousePostHook, code);
  return code;
}

bool MousePresent() {
  platform::StartPresenter();
  return platform::MouseAvailable() && ResetMouse();
}

bool ResetMouse() {
  pointer.haveReport = false;
  pointer.col = kParkCol;
  pointer.row = kParkRow;
  pointer.buttons = 0;
  pointer.presses[0] = pointer.presses[1] = 0;
  return platform::MouseAvailable();
}

void ReadMouse(std::uint8_t& buttons, std::uint16_t& col, std::uint16_t& row) {
  TakeAllReports();
  buttons = pointer.buttons;
  col = static_cast<std::uint16_t>(pointer.col);
  row = static_cast<std::uint16_t>(pointer.row);
}

void SetMousePos(int col, int row) {
  pointer.col = std::clamp(col, 1, platform::kScreenCols);
  pointer.row = std::clamp(row, 1, platform::VideoRows());
}

bool MouseButtonPressed(int button) {
  if (button < 0 || button > 1) return false;
  TakeAllReports();
  const bool pressed = pointer.presses[button] > 0;
  pointer.presses[button] = 0;
  return pressed;
}

void KeyClick() {
  if (!ClickOn) return;
  platform::Sound(1000);
  platform::Sound(50);
  platform::SleepMs(5);
  platform::NoSound();
}

void ResetMouseHooks() {
  MouseIdleHook = NoIdle;
  MousePostHook = NoPost;
  ClickOn = false;
}

void MouseKeysInit() {
  MouseAvailable = MousePresent();
  if (MouseAvailable) MoveThreshold = 1;
  ResetMouseHooks();
}

}  // namespace base
