// The forms tests' start: a headless 25-row colour screen, the forms module
// initialised once, errors returned instead of shown, and every setting a
// test may change put back after it. Keys are pushed as BIOS key words.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/hooks.h"
#include "base/key_input.h"
#include "base/national.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/video.h"
#include "screen/form_settings.h"
#include "screen/forms_init.h"
#include "screen/get_defs.h"
#include "screen/picture.h"
#include "screen/read_gets.h"
#include "tests/support/error_state.h"
#include "tests/support/headless_screen.h"

namespace forms_test {

// Extended keys as BIOS key words (scan code in the high byte, character 0).
constexpr std::uint16_t kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00, kHome = 0x4700,
                        kEnd = 0x4F00, kPgUp = 0x4900, kPgDn = 0x5100, kIns = 0x5200, kDel = 0x5300,
                        kCtrlEnd = 0x7500, kCtrlLeft = 0x7300, kCtrlRight = 0x7400, kF1 = 0x3B00,
                        kF2 = 0x3C00, kShiftTab = 0x0F00, kCtrlHome = 0x7700;
constexpr std::uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kTab = 0x0F09, kBackspace = 0x0E08;
// Control characters as typed.
inline std::uint16_t Ctrl(char letter) { return static_cast<std::uint16_t>(letter - 'A' + 1); }

// A key script: characters of text as typed, and key words.
struct Key {
  std::string text;
  std::uint16_t word = 0;
  Key(const char* t) : text(t) {}          // NOLINT
  Key(std::string t) : text(std::move(t)) {}  // NOLINT
  Key(std::uint16_t w) : word(w) {}          // NOLINT
  Key(int w) : word(static_cast<std::uint16_t>(w)) {}  // NOLINT
};

inline void PushKeys(const std::vector<Key>& keys) {
  for (const Key& k : keys) {
    if (k.text.empty()) platform::PushKeyWord(k.word);
    else
      for (char c : k.text) platform::PushKeyWord(static_cast<std::uint8_t>(c));
  }
}

// Columns col.. of a screen row as text.
inline std::string ScreenAt(int row, int col, int len) {
  return platform::ScreenRowBytes(row).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(len));
}
inline std::uint8_t AttrAt(int row, int col) { return platform::CellAttr(platform::GetCell(col, row)); }

class Forms : public ::testing::Test {
 protected:
  void SetUp() override {
    StartScreenTest();
    base::CountryCode = 0;
    base::CenturyOn = false;
    screen::SayGet4Init();
    screen::SayColor = 0x07;
    screen::GetColor = 0x70;
    screen::InputColor = 0;
    screen::BellCount = 1;
    screen::BellTime = 0;
    screen::InsertMode = false;
    screen::EscapeOn = false;
    screen::ConfirmOn = false;
    screen::ArrowsStay = false;
    screen::PrintableOnly = false;
    screen::RangeMessages = true;
    screen::MessageRow = 1;
    screen::ReadTimeout = 0;
    screen::ExitKeys.reset();
    screen::CustomMaskSet.reset();
    screen::LeftDelimiter.clear();
    screen::RightDelimiter.clear();
  }
  void TearDown() override {
    screen::SayGet4Exit();
    platform::FlushKeys();
    platform::SetMaxAvail(platform::kDefaultMaxAvail);
    base::IdleHook = nullptr;
    base::MemoFieldHook = nullptr;
    base::CenturyOn = false;
    base::CountryCode = 0;
    screen::SetCountry(0);
    screen::BellCount = 0;
    screen::BellTime = 100;
    screen::InsertMode = false;
    screen::EscapeOn = false;
    screen::ReadTimeout = 0;
    screen::ExitKeys.reset();
    testsupport::ResetErrors(true);
  }
  int tonesBefore = 0;
  void CountTones() { tonesBefore = platform::RecordedTones(); }
  int Tones() const { return platform::RecordedTones() - tonesBefore; }
};

}  // namespace forms_test
