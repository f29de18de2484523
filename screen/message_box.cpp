/*
 * Shows a text in a framed box over the screen and returns the upper-cased key that closed it.
 * MessageBox strips keywords from the text, learns from the key string how to wait (button bar,
 * prompt, list of keys or not at all), works out size and place, then pushes colours and window,
 * draws and waits. A box that waits pops both itself; a no-wait box pops its colours but leaves
 * its window pushed, counted in OpenBoxCount, for a later MessageBox or CloseMsgBox to pop. Style,
 * saved cursor shape and display kind are shared state, which MessageBoxesInit sets up before the
 * first box.
 */
#include "screen/message_box.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/boxes.h"
#include "base/cursor.h"
#include "base/key_input.h"
#include "base/number_text.h"
#include "base/scope_restore.h"
#include "base/shared_settings.h"
#include "base/str_utils.h"
#include "base/video_writes.h"
#include "platform/clock.h"
#include "platform/textwin.h"
#include "platform/video.h"
#include "screen/color_stack.h"
#include "screen/windows.h"

namespace screen {

MsgBoxStyleRec MsgBoxStyle;
// The functions below read MsgBoxStyle itself, so pointing this elsewhere does not change how
// boxes look.
MsgBoxStyleRec* MsgBoxStylePtr = &MsgBoxStyle;
// No-wait boxes whose windows are still pushed; it must match the pushed windows, since
// CloseOpenBox pops one for each count.
std::uint16_t OpenBoxCount = 0;
// While true, a new box leaves the previous no-wait box on the screen, so that their windows stack
// up.
bool KeepOpenBoxes = false;
std::uint8_t LastBoxCol = 40;
std::uint8_t LastBoxRow = 255;

namespace {

constexpr std::string_view kPrompt = " Press any key... ";
constexpr std::size_t kMaxLine = kMsgBoxLineWidth;
constexpr std::size_t kMaxWritten = 100;  // pad and line together
constexpr std::size_t kMaxButtons = 16;
// The widest bar: a wider one would make the box wider than the screen.
constexpr std::size_t kMaxBar = 76;
constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kSpace = 32;
// Arrow keys in the form ReadBoxKey returns them, scan code plus 128: Left is 203, Right is 205. A
// typed character can have the same value, so tests for them also need the extended flag.
constexpr std::uint8_t kLeftKey = 75 + 128;
constexpr std::uint8_t kRightKey = 77 + 128;

bool gColourDisplay = true;
// The cursor shape from before a box hid it. CloseMsgBox relies on it too, because a no-wait box
// may return with the cursor still hidden.
std::uint16_t gSavedCursor = platform::kColourCursor;

struct KeptWindow {
  int x1, y1, x2, y2, x, y;
};
KeptWindow KeepWindow() {
  return {platform::WindowLeft(), platform::WindowTop(), platform::WindowRight(), platform::WindowBottom(),
          platform::WhereX(),     platform::WhereY()};
}

// An upper-cased copy whose positions are those of s (UpperStr437Copy cuts
// at 255 characters; a box text may be longer).
std::string UpperSamePositions(std::string_view s) {
  std::string up(s);
  base::UpperStr437(up);
  return up;
}

std::uint8_t UpKey(std::uint8_t ch) { return static_cast<std::uint8_t>(base::UpCaseChar(static_cast<char>(ch))); }

bool IsColourCode(std::uint8_t ch) { return ch <= 5; }

// The columns a line takes: the bytes 0 to 5 are colour codes and count as no width.
int VisibleLength(std::string_view line) {
  int n = 0;
  for (char c : line) n += IsColourCode(static_cast<std::uint8_t>(c)) ? 0 : 1;
  return n;
}

struct Button {
  int start;     // column within the bar, from 1
  int faceLen;   // blank, label, and the blanks after it
  std::string face;
};

struct ButtonBar {
  std::vector<Button> buttons;
  std::string bar;
  std::string hotKeys;
};

// The labels after the keyword, separated by runs of blanks. Labels that
// would make more than 16 buttons or a bar wider than the box can be are left
// out.
ButtonBar BuildBar(std::string_view labels) {
  // On a colour display "Yes No" gives the faces " Yes   " (start 1, length 7) and " No   " (start
  // 8, length 6), a bar of 13 columns and the hot keys "YN". The blanks after a label leave room
  // for the button's shadow and the gap to the next one.
  ButtonBar b;
  const std::string pad = gColourDisplay ? "   " : "  ";
  std::size_t k = 0;
  while (k < labels.size()) {
    while (k < labels.size() && labels[k] == ' ') ++k;
    std::size_t end = k;
    while (end < labels.size() && labels[end] != ' ') ++end;
    // Reached when only blanks were left; without it face[1] would be a blank and become a hot
    // key.
    if (end == k) break;
    const std::string face = " " + std::string(labels.substr(k, end - k)) + pad;
    k = end;
    if (b.buttons.size() >= kMaxButtons || b.bar.size() + face.size() > kMaxBar) break;
    b.buttons.push_back({static_cast<int>(b.bar.size()) + 1, static_cast<int>(face.size()), face});
    b.hotKeys += base::UpCaseChar(face[1]);
    b.bar += face;
  }
  return b;
}

// The label part of a face: a blank, the label, a blank.
std::string_view ShownFace(const Button& b) {
  // Leaves off the shadow column and the gap, or the gap alone without colour: " Yes   " of length
  // 7 is shown as the 5 characters " Yes ".
  const int shown = b.faceLen - (gColourDisplay ? 2 : 1);
  return std::string_view(b.face).substr(0, static_cast<std::size_t>(shown));
}

void DrawButton(const Button& b, int row, int col0, bool selected) {
  const MsgBoxStyleRec& st = MsgBoxStyle;
  const int col = col0 + b.start - 1;
  const std::string_view face = ShownFace(b);
  const std::uint8_t attr = selected ? base::MakeAttr(st.SelButtonFg, st.SelButtonBg) : base::MakeAttr(st.ButtonFg, st.ButtonBg);
  base::FastWrite(face, row, col, attr);
  if (!gColourDisplay) return;
  const std::uint8_t shadow = base::MakeAttr(0, st.TextBg);
  const int n = static_cast<int>(face.size());
  // The shadow is a half block right of the face and a row of them below it, one column to the
  // right. An unselected button writes blanks to the same cells, which wipes the shadow it had
  // while selected. This uses the row under the bar, one of the three rows a bar adds to the box.
  base::FastWrite(selected ? "\xDC" : " ", row, col + n, shadow);
  base::FastWrite(std::string(static_cast<std::size_t>(n), selected ? '\xDF' : ' '), row + 1, col + 1, shadow);
}

// A key as the box returns it: an extended key as its scan code + 128
// (extended, when given, tells which it was).
std::uint8_t ReadBoxKey(bool* extended = nullptr) {
  // The key reader sees input context 2 for both reads of an extended key; the old context returns
  // when the function ends.
  const base::Restore<std::uint8_t> context(base::InputContext, 2);
  std::uint8_t key = base::GetKey();
  const bool isExtended = key == 0;
  if (isExtended) key = static_cast<std::uint8_t>(base::GetKey() + 128);
  if (extended != nullptr) *extended = isExtended;
  return key;
}

// Needs at least one button, as the moves divide by their number. Enter returns the selected
// button's letter, a letter key returns at once without moving the selection, and Esc returns 27
// though no button names it. Two labels with the same first letter give the same result, so
// callers need distinct ones. No timeout is looked at here.
std::uint8_t ButtonDialogue(const ButtonBar& b, int row, int col) {
  platform::SetCursorShape(base::kHiddenCursor);
  const std::size_t count = b.buttons.size();
  std::size_t current = 0;
  for (;;) {
    DrawButton(b.buttons[current], row, col, true);
    bool extended = false;
    const std::uint8_t key = ReadBoxKey(&extended);
    std::size_t next = current;
    if (key == kSpace || (extended && key == kRightKey)) {
      next = (current + 1) % count;
    } else if (extended && key == kLeftKey) {
      // Adding count first keeps the unsigned value from going below zero: with 3 buttons, button
      // 0 goes to (0 + 3 - 1) % 3 = 2.
      next = (current + count - 1) % count;
    } else if (key == kEnter && !extended) {
      return static_cast<std::uint8_t>(b.hotKeys[current]);
    } else if (key == kEsc && !extended) {
      return kEsc;
    } else if (!extended) {
      const std::uint8_t up = UpKey(key);
      if (b.hotKeys.find(static_cast<char>(up)) != std::string::npos) return up;
    }
    if (next != current) {
      DrawButton(b.buttons[current], row, col, false);
      current = next;
    }
  }
}

// Works on a text attribute with the foreground in the low four bits and the background in the
// high four. Code 1 sets the bright bit, 2 clears it, 4 sets the blink bit, and 5 swaps the two
// halves, so 1Eh becomes E1h.
std::uint8_t CodedColour(std::uint8_t code, std::uint8_t say) {
  switch (code) {
    case 1: return static_cast<std::uint8_t>(say | 0x08);
    case 2: return static_cast<std::uint8_t>(say & 0xF7);
    case 3: return base::InputColor;
    case 4: return static_cast<std::uint8_t>(say | 0x80);
    default: return static_cast<std::uint8_t>(((say & 0x0F) << 4) | (say >> 4));
  }
}

// A line with colour codes from (row, col): codes 1 to 5 push the colours and
// change the SAY colour, 0 pops what the codes pushed since the line began or
// since the previous 0; the line's end does so too.
void WriteCodedLine(std::string_view line, int row, int col) {
  int pushed = 0;
  for (char c : line) {
    const auto ch = static_cast<std::uint8_t>(c);
    if (ch >= 1 && ch <= 5) {
      const std::uint8_t say = CodedColour(ch, base::SayColor);
      // The push must come before SayColor changes, since PopColors brings back what was current
      // at the push. Codes therefore add up: 1 followed by 4 gives bright and blinking until the
      // next 0.
      PushColors();
      ++pushed;
      base::SayColor = say;
    } else if (ch == 0) {
      for (; pushed > 0; --pushed) PopColors();
    } else {
      base::FastWrite(std::string_view(&c, 1), row, col, base::SayColor);
      ++col;
    }
  }
  for (; pushed > 0; --pushed) PopColors();
}

void CloseOpenBox() {
  if (OpenBoxCount > 0) {
    PopWindow();
    --OpenBoxCount;
  }
}

}  // namespace

std::uint8_t MessageBox(std::string_view textIn, std::string_view keysIn) {
  MsgBoxStyleRec& st = MsgBoxStyle;
  LastBoxCol = 40;
  LastBoxRow = st.Row;
  // Happens before the text is looked at, so a call with an empty text still takes down the newest
  // no-wait box.
  if (!KeepOpenBoxes) CloseOpenBox();

  // The keywords of the text.
  std::string text(textIn);
  bool centre = false;
  std::size_t pos = UpperSamePositions(text).find("CENTERTEXT");
  if (pos != std::string::npos) {
    centre = true;
    text.erase(pos, 10);
  }
  bool hasTimeout = false;
  int seconds = 0;
  pos = UpperSamePositions(text).find("TIMEOUT=");
  if (pos != std::string::npos) {
    hasTimeout = true;
    // The number and its closing blank lie within the six characters after
    // the keyword; the end of the text closes the number as a blank would.
    const std::string after = text.substr(pos + 8) + " ";
    const std::size_t blank = after.substr(0, 6).find(' ');
    if (blank != std::string::npos) {
      seconds = base::ParseInt(after.substr(0, blank + 1));
      text.erase(pos, 8 + blank + 1);
    } else {
      text.erase(pos, 8);
    }
  }
  // Must stay ahead of the pushes below, as nothing is popped on this way out.
  if (text.empty()) return 0;

  const std::string keys(keysIn);
  const std::string upKeys = base::UpperNationalCopy(keys);
  ButtonBar bar;
  const std::size_t barPos = UpperSamePositions(keys).find("BUTTONS=");
  if (barPos != std::string::npos) bar = BuildBar(std::string_view(keys).substr(barPos + 8));
  const bool hasBar = !bar.buttons.empty();
  const bool noWait = keys == kMsgNoWait || keys == kMsgNoWaitNoCursor;
  // A comparison by string order: every key string that sorts between the two constants gets the
  // prompt and is closed by any key. A new mode constant has to be chosen with this range in mind.
  const bool promptMode = keys >= kMsgPressAnyKey && keys <= kMsgPressAnyKeyBlinking;
  // A keyword without a label leaves no key to accept: any key closes.
  const bool anyKey = keys.empty() || (barPos != std::string::npos && !hasBar);

  const bool keptCoords = base::DbaseCoords;
  const int coordShift = keptCoords ? 1 : 0;
  // The box reckons in columns and rows from 1, so dBASE coordinates are off while it draws and
  // waits; both exits below put the setting back. LastBoxCol and a computed LastBoxRow are shifted
  // back by coordShift for the caller.
  base::DbaseCoords = false;

  // The lines, as many as the screen holds.
  const int rows = ScreenRows();
  std::vector<std::string> lines;
  // The added semicolons let one test close every line, the last included: "a;b" becomes ";a;b;"
  // and yields "a" and "b". Two semicolons in a row give an empty line.
  const std::string enclosed = ";" + text + ";";
  std::size_t from = 1;
  for (std::size_t k = 1; k < enclosed.size(); ++k) {
    if (enclosed[k] != ';') continue;
    lines.push_back(enclosed.substr(from, std::min(k - from, kMaxLine)));
    from = k + 1;
  }
  // Two rows go to the frame and three to a button bar: 25 rows hold 23 lines, or 20 above
  // buttons. Further lines are dropped.
  const int maxLines = std::max(1, rows - 2 - (hasBar ? 3 : 0));
  if (static_cast<int>(lines.size()) > maxLines) lines.resize(static_cast<std::size_t>(maxLines));
  const int count = static_cast<int>(lines.size());

  int width = static_cast<int>(bar.bar.size());
  for (const std::string& l : lines) width = std::max(width, VisibleLength(l));
  if (promptMode && width < static_cast<int>(kPrompt.size())) width = static_cast<int>(kPrompt.size());
  // Centres the box on 80 columns: width 20 gives left 31 and a frame from 29 to 52, and width 76
  // gives a frame from 1 to 80.
  const int left = (76 - width) / 2 + 3;
  const int height = count + (hasBar ? 3 : 0);

  const std::uint8_t keptRow = st.Row;
  int row = st.Row;
  // Row 255 asks for vertical centring: on 25 rows, one line with buttons has height 4, so row is
  // (25 - 6) / 2 = 9 and bottom is 14.
  if (row == 255) {
    row = (rows - (height + 2)) / 2;
    LastBoxRow = static_cast<std::uint8_t>(row - coordShift);
  }
  if (row < 1) row = 1;
  int bottom = row + height + 1;
  // A box set too low is moved up until its frame ends on the last row: one line at row 24 of 25
  // would end at 26, so it starts at 23.
  if (bottom > rows) {
    row -= bottom - rows;
    bottom = rows;
    LastBoxRow = static_cast<std::uint8_t>(row - coordShift);
  }

  PushColors();
  base::SayColor = base::MakeAttr(st.FrameFg, st.FrameBg);
  PushWindow(static_cast<std::uint8_t>(left - 2), static_cast<std::uint8_t>(row),
             static_cast<std::uint8_t>(left + width + 3), static_cast<std::uint8_t>(bottom + 1));
  base::ExplodeBox(left - 2, row, left + width + 1, bottom, st.FrameStyle, st.Title);
  LastBoxCol = static_cast<std::uint8_t>(left - 2 - coordShift);

  const KeptWindow window = KeepWindow();
  base::GetCursorShape(gSavedCursor);
  platform::SetCursorShape(base::kHiddenCursor);
  platform::Window(1, 1, platform::kScreenCols, rows);

  base::SayColor = base::MakeAttr(st.TextFg, st.TextBg);
  const bool centred = centre || count == 1;
  for (int i = 0; i < count; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    const int pad = centred ? (width - VisibleLength(line)) / 2 : 0;
    // Only a line holding a character 0 has its colour codes obeyed; in other lines the bytes 1 to
    // 5 are written like any character.
    if (line.find('\0') != std::string::npos) {
      base::FastWrite(base::Space(pad), row + 1 + i, left, base::SayColor);
      const int codes = static_cast<int>(line.size()) - VisibleLength(line);
      WriteCodedLine(line, row + 1 + i, left + pad + (centre ? codes / 2 : 0));
    } else {
      std::string shown = base::Space(pad) + line;
      if (shown.size() > kMaxWritten) shown.resize(kMaxWritten);
      base::FastWrite(shown, row + 1 + i, left, base::SayColor);
    }
  }
  const int barRow = row + count + 2;
  const int barCol = centred ? left + (width - static_cast<int>(bar.bar.size())) / 2 : left;
  for (const Button& b : bar.buttons) DrawButton(b, barRow, barCol, false);

  if (noWait) {
    // The window goes back before the cursor, whose position was read while that window was set.
    platform::Window(window.x1, window.y1, window.x2, window.y2);
    if (keys == kMsgNoWait) platform::SetCursorShape(gSavedCursor);
    platform::GotoXY(window.x, window.y);
    // The colours are popped but the window is not: the box stays visible, and the count tells
    // CloseOpenBox that it has a window to pop.
    PopColors();
    base::DbaseCoords = keptCoords;
    ++OpenBoxCount;
    st.Row = keptRow;
    return 0;
  }

  const std::int64_t deadline =
      static_cast<std::int64_t>(platform::BiosTicks()) + static_cast<std::int64_t>(seconds) * 182 / 10;
  std::string prompt(kPrompt);
  const int promptCol = left + (width - static_cast<int>(kPrompt.size())) / 2;
  if (promptMode) {
    base::FastWrite(prompt, bottom, promptCol, base::SayColor);
    if (keys == kMsgPressAnyKeyBlinking) {
      base::FillAttr(static_cast<int>(kPrompt.size()), bottom, promptCol,
                     static_cast<std::uint8_t>(base::MakeAttr(st.FrameFg, st.FrameBg) | 0x80));
    }
  }

  std::uint8_t key = 0;
  if (hasBar) {
    key = ButtonDialogue(bar, barRow, barCol);
  } else if (!hasTimeout && keys != kMsgPressAnyKeyTurning) {
    // Nothing to do between keys: wait for one the box accepts.
    do {
      key = ReadBoxKey();
    } while (!(anyKey || promptMode || upKeys.find(static_cast<char>(UpKey(key))) != std::string::npos));
  } else {
    const bool turning = keys == kMsgPressAnyKeyTurning;
    std::uint32_t lastTurn = platform::BiosTicks();
    auto now = [] { return static_cast<std::int64_t>(platform::BiosTicks()); };
    for (;;) {
      if (turning && platform::BiosTicks() - lastTurn >= 3) {
        base::FastWrite(prompt, bottom, promptCol, base::SayColor);
        // Every three ticks or more the prompt is written and then rotated left by one character,
        // so the text runs round within its own width.
        std::rotate(prompt.begin(), prompt.begin() + 1, prompt.end());
        lastTurn = platform::BiosTicks();
      }
      if (base::KeyWaiting()) {
        key = ReadBoxKey();
      } else if (!hasTimeout || now() <= deadline) {
        continue;
      } else {
        // Key 0 stands for a timeout; if the key list does not accept it, the deadline test below
        // ends the loop.
        key = 0;
      }
      if (anyKey || promptMode || upKeys.find(static_cast<char>(UpKey(key))) != std::string::npos) break;
      if (hasTimeout && now() >= deadline) break;
    }
  }

  platform::Window(window.x1, window.y1, window.x2, window.y2);
  const std::uint8_t result = UpKey(key);
  platform::SetCursorShape(gSavedCursor);
  platform::GotoXY(window.x, window.y);
  PopColors();
  PopWindow();
  base::DbaseCoords = keptCoords;
  st.Row = keptRow;
  return result;
}

void CloseMsgBox() {
  CloseOpenBox();
  platform::SetCursorShape(gSavedCursor);
}

void SetMsgBoxStyle(std::uint8_t row, std::uint8_t frameStyle, std::string_view title) {
  // Stores a dBASE row, counted from 0, as a screen row counted from 1, so 4 becomes 5; 255 is
  // left alone because it means centred.
  if (base::DbaseCoords && row < 255) row = static_cast<std::uint8_t>(row + 1);
  MsgBoxStyle.Row = row;
  LastBoxRow = row;
  MsgBoxStyle.Title = std::string(title.substr(0, 80));
  MsgBoxStyle.FrameStyle = frameStyle;
}

void SetMsgBoxColors(std::uint8_t frameFg, std::uint8_t frameBg, std::uint8_t textFg, std::uint8_t textBg) {
  MsgBoxStyle.FrameFg = frameFg;
  MsgBoxStyle.FrameBg = frameBg;
  MsgBoxStyle.TextFg = textFg;
  MsgBoxStyle.TextBg = textBg;
}

// Belongs before the first box: BuildBar and DrawButton depend on the display kind, and
// CloseMsgBox on a saved cursor shape. The count is reset without popping windows, so no box
// should be open.
void MessageBoxesInit() {
  MsgBoxStylePtr = &MsgBoxStyle;
  base::GetCursorShape(gSavedCursor);
  gColourDisplay = IsColorDisplay();
  OpenBoxCount = 0;
}

}  // namespace screen
