/*
 * Makes a menu out of text already on the screen: it finds the items in a rectangle, moves a bar
 * over them and leaves the choice in global variables. RunScreenMenu collects the items from the
 * characters and attributes of the cells, then loops: ReadMenuKey turns a key into a one-character
 * code, which moves the bar, picks an item or does nothing. Settings, results and hooks are
 * globals too, so a hook can follow the bar and end the menu through MenuQuit. There is one buffer
 * for the cells under the bar, so a bar must come off before the next goes on.
 */
#include "screen/screen_menu.h"

#include <algorithm>
#include <vector>

#include "base/error_codes.h"
#include "base/key_input.h"
#include "base/scope_restore.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "screen/screen_library.h"
#include "screen/windows.h"

namespace screen {

int MenuStartItem = 1;
// In units of 18 clock ticks, about a second each; 0 waits without limit.
std::uint8_t MenuTimeout = 0;
bool MenuEscAllowed = true;
bool MenuSideExits = true;
bool MenuNavKeys = true;
// Scan codes of extended keys, stored as characters. Keys that ReadMenuKey maps itself are not
// looked up here.
std::string MenuExitKeys;
void (*MenuIdleHook)() = nullptr;
void (*MenuMoveHook)() = nullptr;
void (*MenuExitHook)() = nullptr;
bool MenuQuit = false;
std::uint8_t MenuBarAttr = 0x70;
std::string MenuChoiceText;
int MenuChoiceNo = 0;
char MenuChoiceKey = ' ';
char MenuLastKey = 0;
bool MenuExitKeyHit = false;
bool SqzMenuFlag = false;

namespace {

using platform::Cell;

// Scan codes of the keys the menus know.
constexpr std::uint8_t kScanUp = 72, kScanDown = 80, kScanLeft = 75, kScanRight = 77;
constexpr std::uint8_t kScanPgUp = 73, kScanPgDn = 81, kScanHome = 71, kScanEnd = 79, kScanShiftTab = 15;
constexpr char kCtrlA = 1, kCtrlC = 3, kCtrlD = 4, kCtrlE = 5, kCtrlR = 18, kCtrlS = 19, kCtrlX = 24, kCtrlZ = 26;
constexpr char kEsc = 27, kEnter = 13;

std::uint8_t U(char c) { return static_cast<std::uint8_t>(c); }
// The gap 0xA9 to 0xDF takes in the frame and shading characters of code page 437, so a frame
// around the menu does not start an item. 0x10 may start an item but is no hot key.
bool ItemStartChar(std::uint8_t c) { return c == 0x10 || (c >= 0x21 && c <= 0xA8) || (c >= 0xE0 && c <= 0xF0); }
bool HotKeyChar(std::uint8_t c) { return (c >= 0x21 && c <= 0xA8) || (c >= 0xE0 && c <= 0xF0); }
bool WordChar(std::uint8_t c) { return (c >= 0x21 && c <= 0xAF) || c >= 0xE0; }
std::uint8_t Up(std::uint8_t c) { return U(UpCaseIntl(static_cast<char>(c))); }

std::uint8_t ChAt(int col, int row) { return platform::CellChar(platform::GetCell(col, row)); }
std::uint8_t AttrAt(int col, int row) { return platform::CellAttr(platform::GetCell(col, row)); }

struct Item {
  int row = 0;
  int first = 0, last = 0;  // columns of the item (horizontal) or of the bar (vertical)
  char key = 1;
  std::string text;
};

struct Menu {
  bool horizontal = false;
  int left = 0, top = 0, right = 0, bottom = 0;
  std::vector<Item> items;
  // Cell i belongs to column barFirst + i of barRow; empty while no bar is shown.
  std::vector<Cell> saved;  // the cells under the bar
  int barFirst = 0, barLast = 0, barRow = 0;
};

// The hot key of the cells from..to of row: the first character upper-cased,
// unless exactly one hot-key character after it stands in another attribute.
char HotKeyOf(int row, int from, int to) {
  // If only the v of "Save" differs in attribute from the S, the key is V; if both v and e differ,
  // count is 2 and the key is S.
  const std::uint8_t firstAttr = AttrAt(from, row);
  int found = 0, count = 0;
  for (int col = from + 1; col <= to; ++col) {
    if (HotKeyChar(Up(ChAt(col, row))) && AttrAt(col, row) != firstAttr) {
      ++count;
      found = col;
    }
  }
  return static_cast<char>(Up(ChAt(count == 1 ? found : from, row)));
}

void FindVertical(Menu& m) {
  for (int row = m.top; row <= m.bottom && row <= 24; ++row) {
    int start = 0;
    for (int col = m.left; col <= m.right && !start; ++col)
      if (ItemStartChar(Up(ChAt(col, row)))) start = col;
    if (!start || row < 1) continue;
    Item it;
    it.row = row;
    it.first = m.left;
    it.last = m.right;
    it.key = HotKeyOf(row, start, m.right);
    // The text begins at the first hot-key character, past a leading 0x10, and stops at the first
    // blank: "Open file" gives "OPEN".
    int col = start;
    while (col <= m.right && !HotKeyChar(Up(ChAt(col, row)))) ++col;
    for (; col <= m.right && ChAt(col, row) != ' '; ++col) it.text += static_cast<char>(Up(ChAt(col, row)));
    m.items.push_back(it);
  }
}

void FindHorizontal(Menu& m) {
  const int row = m.top;
  int col = m.left;
  while (col <= m.right && m.items.size() < 24) {
    if (!HotKeyChar(Up(ChAt(col, row)))) {
      ++col;
      continue;
    }
    Item it;
    it.row = row;
    // An item is one unbroken word here, so "Save As" on a horizontal menu makes two items.
    it.first = col;
    while (col + 1 <= m.right && WordChar(ChAt(col + 1, row))) ++col;
    it.last = col;
    it.key = HotKeyOf(row, it.first, it.last);
    for (int c = it.first; c <= it.last; ++c) it.text += static_cast<char>(Up(ChAt(c, row)));
    m.items.push_back(it);
    ++col;
  }
}

void BarOn(Menu& m, const Item& it) {
  int first = it.first, last = it.last;
  // The bar takes in one cell on either side where the rectangle has room. Neighbours one blank
  // apart share that cell, another reason to call BarOff first.
  if (m.horizontal) {
    if (first > m.left) --first;
    if (last < m.right) ++last;
  }
  m.barFirst = first;
  m.barLast = last;
  m.barRow = it.row;
  m.saved.clear();
  for (int col = first; col <= last; ++col) m.saved.push_back(platform::GetCell(col, it.row));
  std::uint8_t attr = MenuBarAttr;
  // Without a usable bar attribute the colours are inverted from a cell of the item: 0x07 ^ 0x77 =
  // 0x70.
  if (MenuBarAttr == 0 || MonoMap) {
    const int from = m.horizontal ? first + 1 : m.left;
    attr = static_cast<std::uint8_t>(AttrAt(from, it.row) ^ 0x77);
  }
  for (int col = first; col <= last; ++col)
    platform::PutCell(col, it.row, platform::MakeCell(ChAt(col, it.row), attr));
}

void BarOff(Menu& m) {
  for (int col = m.barFirst; col <= m.barLast && !m.saved.empty(); ++col)
    platform::PutCell(col, m.barRow, m.saved[static_cast<std::size_t>(col - m.barFirst)]);
  m.saved.clear();
}

void SetResults(const Menu& m, std::size_t cur) {
  MenuChoiceText = m.items[cur].text;
  MenuChoiceNo = static_cast<int>(cur) + 1;
  MenuChoiceKey = m.items[cur].key;
}

void ClearResults() {
  MenuChoiceText.clear();
  MenuChoiceNo = 0;
  MenuChoiceKey = ' ';
}

// Calls a hook with the input context 0 and the bar attribute kept.
void CallHook(void (*hook)()) {
  if (!hook) return;
  base::Restore<std::uint8_t> context(base::InputContext, 0);
  // A hook may change MenuBarAttr for its own use. The other menu globals are not put back, so a
  // menu run inside a hook leaves its results in them.
  base::Restore<std::uint8_t> bar(MenuBarAttr);
  hook();
}

// Tells Enter and Esc apart from the code: Enter returns the hot key of the current item, which
// typing that key would return as well.
struct KeyNotes {
  bool enter = false, esc = false;
};

// One menu code: waits for a key (or the time-out) and maps it.
char ReadMenuKey(const Menu& m, std::size_t cur, KeyNotes& notes) {
  // Taken anew for each key, so the time-out measures the wait since the last one, including time
  // spent in the idle hook.
  const std::uint32_t start = platform::BiosTicks();
  bool timedOut = false;
  for (;;) {
    CallHook(MenuIdleHook);
    // An older keyboard's keypad gives arrows with Num Lock off.
    if (!EnhancedKeyboard) platform::SetKeyboardFlags(static_cast<std::uint8_t>(platform::KeyboardFlags() & ~0x20));
    // The division drops the remainder: with MenuTimeout 5 the wait ends at 108 ticks, when the
    // quotient reaches 6.
    if (MenuTimeout > 0 && (platform::BiosTicks() - start) / 18 > MenuTimeout) {
      timedOut = true;
      break;
    }
    if (base::KeyWaiting()) break;
  }
  std::uint8_t ch = 0, scan = 0;
  if (timedOut) {
    // A time-out acts as Esc, and so is ignored like Esc when MenuEscAllowed is false.
    ch = U(kEsc);
  } else {
    ch = base::GetKey();
    if (ch == 0) scan = base::GetKey();
  }
  MenuExitKeyHit = false;
  notes = KeyNotes{};
  const bool h = m.horizontal;
  if (ch == 0) {
    switch (scan) {
      // The lower-case codes cannot be mistaken for a hot key, since item keys and typed letters
      // are upper-cased. 'x' stands for a key without effect.
      case kScanDown: return h ? (MenuNavKeys ? kCtrlX : 'x') : 'd';
      case kScanUp: return h ? (MenuNavKeys ? kCtrlE : 'x') : 'u';
      case kScanShiftTab: return h ? 'l' : 'u';
      case kScanRight: return h ? 'r' : (MenuSideExits ? kCtrlD : 'x');
      case kScanLeft: return h ? 'l' : (MenuSideExits ? kCtrlS : 'x');
      case kScanPgUp: return h && MenuNavKeys ? kCtrlR : 'x';
      case kScanPgDn: return h && MenuNavKeys ? kCtrlC : 'x';
      case kScanHome: return h && MenuNavKeys ? kCtrlA : 'x';
      case kScanEnd: return h && MenuNavKeys ? kCtrlZ : 'x';
      default: break;
    }
    if (MenuExitKeys.find(static_cast<char>(scan)) != std::string::npos) {
      MenuExitKeyHit = true;
      return static_cast<char>(scan);
    }
    return 'x';
  }
  if (ch == ' ' || ch == '\t') return h ? 'r' : 'd';
  if (ch == U(kEnter)) {
    notes.enter = true;
    return m.items[cur].key;
  }
  if (ch == U(kEsc)) {
    if (!MenuEscAllowed) return 'x';
    notes.esc = true;
    return kEsc;
  }
  return UpCaseIntl(static_cast<char>(ch));
}

// Codes that end the menu on the item under the bar: those of the keys that run across the
// direction of the menu, plus paging, Home and End in a horizontal one. MenuLastKey then tells the
// caller which it was.
bool EndsOnCurrent(const Menu& m, char code) {
  if (m.horizontal)
    return code == kCtrlE || code == kCtrlX || code == kCtrlR || code == kCtrlC || code == kCtrlA || code == kCtrlZ;
  return code == kCtrlS || code == kCtrlD;
}

}  // namespace

void RunScreenMenu(int left, int top, int right, int bottom) {
  // The flag allows one run. Without it the results of the previous menu stay as they are.
  if (!SqzMenuFlag) return;
  SqzMenuFlag = false;
  Menu m;
  m.horizontal = top == bottom;
  m.left = left;
  m.top = top;
  m.right = right;
  m.bottom = bottom;
  ClearResults();
  MenuQuit = false;
  if (m.horizontal) FindHorizontal(m);
  else FindVertical(m);
  if (m.items.empty()) {
    SetWindowError(base::kErrInternal, "ERROR: No menu choices found.");
    return;
  }

  base::Restore<std::uint8_t> context(base::InputContext, 1);
  // The upper four bits are the lock and Insert states; ReadMenuKey may switch Num Lock off while
  // the menu runs.
  const std::uint8_t savedToggles = platform::KeyboardFlags() & 0xF0;
  std::size_t cur = 0;
  // A start item beyond the end becomes the last one: 9 with four items gives index 3. Zero or
  // less gives the first.
  if (MenuStartItem > 0) cur = std::min<std::size_t>(static_cast<std::size_t>(MenuStartItem), m.items.size()) - 1;
  SaveAndHideCursor();
  BarOn(m, m.items[cur]);
  SetResults(m, cur);
  CallHook(MenuMoveHook);

  KeyNotes notes;
  int choice = -1;
  for (;;) {
    const char code = ReadMenuKey(m, cur, notes);
    MenuLastKey = code;
    const std::size_t n = m.items.size();
    if (code == 'd' || code == 'r') {
      BarOff(m);
      cur = (cur + 1) % n;
      BarOn(m, m.items[cur]);
    } else if (code == 'u' || code == 'l') {
      BarOff(m);
      // Adding n first keeps the unsigned index from going below zero: from 0 with four items it
      // goes to 3.
      cur = (cur + n - 1) % n;
      BarOn(m, m.items[cur]);
    }
    // Tested before the hot keys, so that Enter picks the item under the bar even if an earlier
    // item has the same key.
    if (notes.enter) {
      choice = static_cast<int>(cur);
      MenuLastKey = kEnter;
    } else if (EndsOnCurrent(m, code)) {
      choice = static_cast<int>(cur);
    } else if (code != 'u' && code != 'd' && !MenuExitKeyHit) {
      // Where items share a key, the first one wins.
      for (std::size_t i = 0; i < n && choice < 0; ++i)
        if (m.items[i].key == code) choice = static_cast<int>(i);
    }
    SetResults(m, cur);
    if (choice < 0 && !notes.esc) {
      // Called after every key that leaves the menu open, whether or not the bar moved. MenuQuit
      // set by a hook then picks the current item.
      CallHook(MenuMoveHook);
      if (MenuExitKeyHit) {
        CallHook(MenuExitHook);
      }
      if (MenuQuit) choice = static_cast<int>(cur);
    }
    if (choice >= 0 || notes.esc || MenuQuit) break;
  }
  BarOff(m);
  if (notes.esc && choice < 0) {
    ClearResults();
  } else if (choice >= 0) {
    cur = static_cast<std::size_t>(choice);
    // The bar stays on the chosen item after the return; after Esc it is gone and the results are
    // empty.
    BarOn(m, m.items[cur]);
    SetResults(m, cur);
    // Leaving a horizontal menu by a navigation key does not change where it starts next time.
    if (!(m.horizontal && EndsOnCurrent(m, MenuLastKey))) MenuStartItem = choice + 1;
    CallHook(MenuMoveHook);
  }
  RestoreCursor();
  if (!EnhancedKeyboard) platform::SetKeyboardFlags(savedToggles);
}

}  // namespace screen
