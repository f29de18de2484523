// Message boxes on a headless screen: the box's geometry cell by cell over a
// table of texts, options and screen sizes; the keys and buttons that close
// it and what it returns; time-outs on the tick counter; no-wait boxes; colour
// codes; and bad input (long texts, odd time-outs, memory shortage).
#include "screen/message_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/hooks.h"
#include "base/shared_settings.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/textwin.h"
#include "platform/video.h"
#include "screen/windows.h"
#include "tests/support/error_state.h"
#include "tests/support/headless_screen.h"

namespace {

using platform::Cell;

constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kEnter = 0x1C0D;
constexpr std::uint16_t kSpace = 0x3920;
constexpr std::uint16_t kTab = 0x0F09;
constexpr std::uint16_t kF1 = 0x3B00;
constexpr std::uint16_t kLeft = 0x4B00;
constexpr std::uint16_t kRight = 0x4D00;
// The cast through std::uint8_t keeps a character above 127 from being sign-extended where char is
// signed: E1h would otherwise become FFE1h. The scan code byte stays 0.
std::uint16_t Char(char c) { return static_cast<std::uint16_t>(static_cast<std::uint8_t>(c)); }
// Builds an extended key: the scan code in the high byte and character 0. Alt(17) gives 1100h.
std::uint16_t Alt(std::uint8_t scan) { return static_cast<std::uint16_t>(scan << 8); }

// A background of dots in 07h, so that every cell the box leaves shows.
void FillBackground() {
  // The cells are really letters a to z in attribute 07h, one letter further with each column and
  // each row: column 1, row 1 holds 'c', its right and lower neighbours 'd'. A covered area put
  // back one cell off therefore differs from the snapshot. The loop runs to the current number of
  // rows, so the fill has to be repeated after SetVideoRows.
  for (int row = 1; row <= platform::VideoRows(); ++row)
    for (int col = 1; col <= 80; ++col)
      platform::PutCell(col, row, platform::MakeCell(static_cast<std::uint8_t>('a' + (col + row) % 26), 0x07));
}

std::vector<Cell> Snapshot() {
  // Copies the whole video buffer at its present size. Two snapshots can be compared only if the
  // number of rows did not change between them, as ExpectSameScreen insists on equal sizes.
  return std::vector<Cell>(platform::VideoCells(), platform::VideoCells() + platform::VideoCellCount());
}

// What happens while the box waits: the idle procedure of the key reader runs
// each step in turn (the last one again and again).
std::vector<std::function<void()>> gIdleSteps;
// Counts the steps run so far and so selects the next one. It must go back to 0 whenever
// gIdleSteps is replaced, or the new list starts in its middle.
std::size_t gIdleCalls = 0;
void RunIdleStep() {
  // An empty list has to leave here: size() - 1 is unsigned and would wrap to a huge number, and
  // the index below would reach into an empty vector.
  if (gIdleSteps.empty()) return;
  const std::size_t k = std::min(gIdleCalls, gIdleSteps.size() - 1);
  // Counted before the step runs, so a step that looks at gIdleCalls finds itself already
  // included.
  ++gIdleCalls;
  gIdleSteps[k]();
}

// The offset in a copy of the screen of column col, row row (1-based).
std::size_t CellAt(int col, int row) { return static_cast<std::size_t>((row - 1) * 80 + col - 1); }

// Answers the box: first a look at the screen, then the keys.
std::vector<Cell> gSeen;
// The cursor shape taken together with gSeen, while the box is waiting; after MessageBox returns
// the shape has been restored.
std::uint16_t gSeenCursor = 0;
void AnswerWith(std::vector<std::uint16_t> keys) {
  // Three steps: the first records the open box before any key is queued, so gSeen shows it
  // unanswered. The keys are captured by copy because the step runs inside MessageBox, after this
  // function has returned.
  gIdleSteps = {[keys] {
                  gSeen = Snapshot();
                  gSeenCursor = platform::CursorShape();
                  for (std::uint16_t k : keys) platform::PushKeyWord(k);
                },
                [] {
                  // Reached only if the box asks for input again after the prepared keys. The test
                  // is marked failed, and a spread of common answers is queued so that the box
                  // closes and the run goes on instead of hanging. The empty last step then
                  // repeats without queuing more.
                  ADD_FAILURE() << "the box did not close on its answer";
                  for (std::uint16_t k : {kEsc, kEnter, Char('Y'), Char('N'), Char('X'), Char('Q')})
                    platform::PushKeyWord(k);
                },
                [] {}};
  gIdleCalls = 0;
}

// Gives the tests a known start on state that outlives a single test: the style record, the open
// boxes, the window stack, the cursor, the key queue and the idle hook are all global.
class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartScreenTest();
    base::DbaseCoords = false;
    base::SayColor = 0x07;
    base::InputColor = 0;
    platform::SetMaxAvail(platform::kDefaultMaxAvail);
    // A fresh record drops the row, title, frame style and colours that an earlier test may have
    // set.
    screen::MsgBoxStyle = screen::MsgBoxStyleRec{};
    // Switched off before the two loops below, which close leftover boxes and then empty the
    // window stack.
    screen::KeepOpenBoxes = false;
    while (screen::OpenBoxCount > 0) screen::CloseMsgBox();
    while (screen::WindowStackTop() != nullptr) screen::PopWindow();
    screen::MessageBoxesInit();
    // Set only after leftover boxes are closed, since closing a box can bring back the cursor
    // shape it had saved. The background follows for the same reason: popping a window writes old
    // cells to the screen.
    platform::SetCursorShape(0x0607);
    FillBackground();
    gIdleSteps.clear();
    gIdleCalls = 0;
    gSeen.clear();
    // The hook goes in last, when the step list is empty and the counter is 0, so nothing in the
    // set-up can run a step of an earlier test.
    base::IdleHook = RunIdleStep;
  }
  void TearDown() override {
    // Taken out first, so that no step runs during the clean-up; some steps capture local
    // variables of a test that has already ended.
    base::IdleHook = nullptr;
    platform::FlushKeys();
    while (screen::OpenBoxCount > 0) screen::CloseMsgBox();
    while (screen::WindowStackTop() != nullptr) screen::PopWindow();
    platform::SetMaxAvail(platform::kDefaultMaxAvail);
    // Display type and row count go back to the colour, 25-row start, because several tests change
    // them and do not restore them themselves.
    platform::SetMonoDisplay(false);
    platform::SetVideoRows(25);
    base::DbaseCoords = false;
    // Comes after the boxes and windows are closed, so an error code set by that closing is
    // cleared as well.
    testsupport::ResetErrors(true);
  }
};

// The screen a box should show: the background with the frame, the cleared
// inside and the text, built from the geometry a case states.
struct Screen {
  // Starts as a copy of a snapshot and has its size. The Put calls must therefore be made in the
  // same row mode as the snapshot.
  std::vector<Cell> cells;
  void Put(int col, int row, std::uint8_t ch, std::uint8_t attr) {
    // Cells off the screen are dropped. Without the column check, column 81 would land in column 1
    // of the next row and the expected picture would be wrong there.
    if (col >= 1 && col <= 80 && row >= 1 && row <= platform::VideoRows())
      cells[static_cast<std::size_t>((row - 1) * 80 + col - 1)] = platform::MakeCell(ch, attr);
  }
  void Text(int col, int row, std::string_view s, std::uint8_t attr) {
    for (char c : s) Put(col++, row, static_cast<std::uint8_t>(c), attr);
  }
  // Corners are inclusive and 1-based. The order matters: blanks first, to clear the inside, then
  // the bars, and the corners last, because both kinds of bar have written over the corner cells.
  void Frame(int x1, int y1, int x2, int y2, std::uint8_t attr) {
    for (int row = y1; row <= y2; ++row)
      for (int col = x1; col <= x2; ++col) Put(col, row, ' ', attr);
    for (int col = x1; col <= x2; ++col) {
      Put(col, y1, 0xC4, attr);
      Put(col, y2, 0xC4, attr);
    }
    for (int row = y1; row <= y2; ++row) {
      Put(x1, row, 0xB3, attr);
      Put(x2, row, 0xB3, attr);
    }
    Put(x1, y1, 0xDA, attr);
    Put(x2, y1, 0xBF, attr);
    Put(x1, y2, 0xC0, attr);
    Put(x2, y2, 0xD9, attr);
  }
};

// Reports the first cells where two screens differ.
void ExpectSameScreen(const std::vector<Cell>& got, const std::vector<Cell>& want) {
  // A failed ASSERT returns from this function only, which is enough to keep the loop from reading
  // past the shorter screen; the calling test goes on.
  ASSERT_EQ(got.size(), want.size());
  int shown = 0;
  // Stops after eight differences, so a box shifted by one column does not fill the log with
  // hundreds of cells.
  for (std::size_t k = 0; k < got.size() && shown < 8; ++k) {
    if (got[k] != want[k]) {
      // Turns the index back into 1-based column and row: index 914 is column 914 % 80 + 1 = 35,
      // row 914 / 80 + 1 = 12. A cell holds the character in its low byte and the attribute in its
      // high byte, which is printed in hexadecimal.
      ADD_FAILURE() << "cell " << k % 80 + 1 << "," << k / 80 + 1 << ": got '" << char(got[k] & 0xFF) << "' attr "
                    << std::hex << (got[k] >> 8) << ", want '" << char(want[k] & 0xFF) << "' attr " << (want[k] >> 8);
      ++shown;
    }
  }
}

// Position of the first character, 1-based. The text is only pointed to, so it must be a literal
// or a string that outlives the case, such as k46 and k76.
struct Line {
  int col, row;
  const char* text;
};

// Filled by position in GeometryCases, so a field added or moved here shifts the meaning of the
// values in that table.
struct GeometryCase {
  const char* name;
  int rows;
  std::uint8_t styleRow;  // 255 = centred
  std::string text;
  std::string keys;
  std::uint16_t answer;
  std::uint8_t result;
  // Inclusive screen coordinates, with the frame lines counted in: a box from 31 to 50 is 20
  // columns wide.
  int x1, y1, x2, y2;       // the frame
  std::vector<Line> lines;  // the text as it shows, in the text colours
};

const std::string k46 = "Please run program from the menu.....Press Esc";
// The widest line a box can show: 80 columns less a side bar and a blank on either side.
const std::string k76(76, 'w');

// The expected numbers follow two rules, with integer division. The text starts at (80 - width) /
// 2 + 1 and the frame two columns to its left: 16 characters give column 33 and a frame from 31 to
// 50. A centred box starts on row (rows - height) / 2: two lines are 4 rows high, so row 10 of 25,
// 19 of 43 and 23 of 50. A set row that leaves too little room is moved up until the box ends on
// the last row.
std::vector<GeometryCase> GeometryCases() {
  return {
      {"46 characters, Esc only", 25, 255, k46, "\x1b", kEsc, 27, 16, 11, 65, 13, {{18, 12, k46.c_str()}}},
      {"two lines start at the left text column", 25, 255, "Line one;Second line here", "", Char('x'), 'X', 31, 10,
       50, 13, {{33, 11, "Line one"}, {33, 12, "Second line here"}}},
      {"CENTERTEXT centres every line", 25, 255, "Line one;Second line hereCENTERTEXT", "", Char('x'), 'X', 31, 10,
       50, 13, {{33, 11, "    Line one"}, {33, 12, "Second line here"}}},
      {"the keyword anywhere, in any case", 25, 255, "Line one;Seccentertextond line here", "", Char('x'), 'X', 31,
       10, 50, 13, {{33, 11, "    Line one"}, {33, 12, "Second line here"}}},
      {"one line is always centred", 25, 255, "Hi", "", Char('x'), 'X', 38, 11, 43, 13, {{40, 12, "Hi"}}},
      {"CENTERTEXT among the keys centres nothing", 25, 255, "ab;abcdef", "CENTERTEXT", Char('x'), 'X', 36, 10, 45,
       13, {{38, 11, "ab"}, {38, 12, "abcdef"}}},
      {"centred on 43 rows", 43, 255, "Line one;Second line here", "", Char('x'), 'X', 31, 19, 50, 22,
       {{33, 20, "Line one"}, {33, 21, "Second line here"}}},
      {"centred on 50 rows", 50, 255, "Line one;Second line here", "", Char('x'), 'X', 31, 23, 50, 26,
       {{33, 24, "Line one"}, {33, 25, "Second line here"}}},
      {"a set row", 25, 3, "Line one;Second line here", "", Char('x'), 'X', 31, 3, 50, 6,
       {{33, 4, "Line one"}, {33, 5, "Second line here"}}},
      {"a set row too low moves up", 25, 22, "a;b;c", "", Char('x'), 'X', 38, 21, 42, 25,
       {{40, 22, "a"}, {40, 23, "b"}, {40, 24, "c"}}},
      {"the widest line fills the screen", 25, 255, k76, "", Char('x'), 'X', 1, 11, 80, 13, {{3, 12, k76.c_str()}}},
      {"a longer line is cut to 76", 25, 255, k76 + "zzz", "", Char('x'), 'X', 1, 11, 80, 13, {{3, 12, k76.c_str()}}},
      {"the box at the bottom edge of 25 rows", 25, 30, "x", "", Char('x'), 'X', 38, 23, 42, 25, {{40, 24, "x"}}},
      {"a lower-case answer comes back upper-cased", 25, 255, "Go on?", "YN", Char('y'), 'Y', 36, 11, 45, 13,
       {{38, 12, "Go on?"}}},
  };
}

TEST_F(MessageBoxTest, TheBoxStandsWhereItsGeometrySaysAndGoesAwayWithoutATrace) {
  // Frame foreground and background, then text foreground and background. An attribute is
  // background * 16 + foreground, so 14 on 1 is 1Eh and 15 on 4 is 4Fh. Two different pairs show
  // which cells belong to the frame and which to the text.
  screen::SetMsgBoxColors(14, 1, 15, 4);
  const std::uint8_t frame = 0x1E, text = 0x4F;
  for (const GeometryCase& c : GeometryCases()) {
    SCOPED_TRACE(c.name);
    // The row mode is set first, then the background filled, then the snapshot taken: the snapshot
    // is both the base of the expected picture and the screen that must be back at the end.
    platform::SetVideoRows(c.rows);
    FillBackground();
    screen::MsgBoxStyle.Row = c.styleRow;
    const std::vector<Cell> before = Snapshot();
    Screen want{before};
    want.Frame(c.x1, c.y1, c.x2, c.y2, frame);
    // Text goes over the frame's blanks. Cells inside the box that no line covers, such as the
    // rest of a short line, stay in the frame's attribute.
    for (const Line& l : c.lines) want.Text(l.col, l.row, l.text, text);
    AnswerWith({c.answer});
    EXPECT_EQ(screen::MessageBox(c.text, c.keys), c.result);
    ExpectSameScreen(gSeen, want.cells);
    ExpectSameScreen(Snapshot(), before);
    // The setting is left as it was even when the box had to move: for row 22 with three lines the
    // box opens on row 21, yet the style still says 22.
    EXPECT_EQ(screen::MsgBoxStyle.Row, c.styleRow);
    EXPECT_EQ(screen::LastBoxCol, c.x1);
    EXPECT_EQ(screen::LastBoxRow, c.y1);
    EXPECT_EQ(screen::WindowStackTop(), nullptr);
    EXPECT_EQ(base::ErrorCode, 0);
  }
}

TEST_F(MessageBoxTest, PressAnyKeyStandsOnTheLowerFrame) {
  const struct {
    // A single code character stands in place of accepted keys. All three codes put the prompt on
    // the frame and take any key; with code 4 the prompt also has the blink bit, 70h + 80h = F0h.
    std::string keys;
    std::uint8_t promptAttr;
  } modes[] = {{"\x02", 0x70}, {"\x03", 0x70}, {"\x04", 0xF0}};
  screen::MsgBoxStyle.FrameFg = 0;
  screen::MsgBoxStyle.FrameBg = 7;
  for (const auto& m : modes) {
    SCOPED_TRACE(static_cast<int>(m.keys[0]));
    const std::vector<Cell> before = Snapshot();
    Screen want{before};
    // The prompt is 18 characters, longer than the text, so it sets the width: 18 + 4 = 22
    // columns, 30 to 51. The 10 characters of text are centred within those 18, at 32 + 4 = 36.
    want.Frame(30, 11, 51, 13, 0x70);
    want.Text(36, 12, "0123456789", 0x70);
    want.Text(32, 13, " Press any key... ", m.promptAttr);
    AnswerWith({Char('q')});
    EXPECT_EQ(screen::MessageBox("0123456789", m.keys), 'Q');
    ExpectSameScreen(gSeen, want.cells);
    ExpectSameScreen(Snapshot(), before);
  }
}

TEST_F(MessageBoxTest, TheTurningPromptMovesOneCharacterLeftEveryThreeTicks) {
  std::vector<std::string> seen;
  // Reads the 18 cells of the prompt, columns 32 to 49 of the lower frame row.
  auto prompt = [] {
    std::string s;
    for (int col = 32; col < 50; ++col) s += static_cast<char>(platform::GetCell(col, 13) & 0xFF);
    return s;
  };
  // The starting tick must be set before the box opens, as the turning is measured from there.
  // Each step reads the prompt before it moves the clock, so seen[k] shows the effect of the tick
  // set by the step before it.
  platform::SetTickCount(1000);
  gIdleSteps = {[&] { seen.push_back(prompt()); platform::SetTickCount(1002); },
                [&] { seen.push_back(prompt()); platform::SetTickCount(1003); },
                [&] { seen.push_back(prompt()); platform::SetTickCount(1006); },
                [&] {
                  seen.push_back(prompt());
                  platform::PushKeyWord(kEsc);
                }};
  EXPECT_EQ(screen::MessageBox("0123456789", "\x03"), 27);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], " Press any key... ");
  EXPECT_EQ(seen[1], " Press any key... ");  // two ticks: not yet
  EXPECT_EQ(seen[2], " Press any key... ");  // written again, then turned
  // The leading blank has moved to the end, which is one turn to the left.
  EXPECT_EQ(seen[3], "Press any key...  ");
}

TEST_F(MessageBoxTest, KeysTheBoxAcceptsAndWhatItReturns) {
  const struct {
    const char* name;
    std::string keys;
    // Typed in this order; those before the last one must be refused for the expected result to
    // come out.
    std::vector<std::uint16_t> typed;
    // An extended key is returned as scan code + 128 and then upper-cased like a character of code
    // page 437. Alt-W has scan code 17, which makes 145, a lower-case letter there whose capital
    // is 146. F1 makes 3Bh + 80h = BBh, which is no letter and stays.
    std::uint8_t result;
  } cases[] = {
      {"Esc only: other keys wait", "\x1b", {Char('x'), kEnter, kEsc}, 27},
      {"YN takes y", "YN", {Char('y')}, 'Y'},
      {"YN refuses F1", "YN", {kF1, Char('n')}, 'N'},
      {"an extended key given as scan + 128", "Y\xBB", {kF1}, 0xBB},
      {"any key with no keys given", "", {Char('q')}, 'Q'},
      {"an extended key with no keys given", "", {kF1}, 0xBB},
      {"Alt-W comes back upper-cased", "\x91", {Alt(17)}, 146},
      {"Alt-T comes back upper-cased", "\x94", {Alt(20)}, 153},
      {"Alt-J comes back upper-cased", "\xA4", {Alt(36)}, 165},
      {"upper-cased keys accept the upper-case form of Alt-W", "\x92", {Alt(17)}, 146},
      {"accepted keys in lower case", "yn", {Char('N')}, 'N'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerWith(c.typed);
    EXPECT_EQ(screen::MessageBox("Question", c.keys), c.result);
    // The refused keys must have been taken from the queue too, or they would answer the next box.
    EXPECT_FALSE(platform::KeyAvailable());
  }
}

struct ButtonCase {
  const char* name;
  std::vector<std::uint16_t> typed;
  std::uint8_t result;
};

// The result is the first letter of the chosen label, upper-cased, or 27 for Esc. With two
// buttons, one step left from the first and two steps on from it both wrap round.
const ButtonCase kButtonCases[] = {
    {"Enter on the first button", {kEnter}, 'Y'},
    {"Esc", {kEsc}, 27},
    {"a hot key in lower case", {Char('n')}, 'N'},
    {"Right, then Enter", {kRight, kEnter}, 'N'},
    {"Left wraps to the last", {kLeft, kEnter}, 'N'},
    {"Space twice wraps to the first", {kSpace, kSpace, kEnter}, 'Y'},
    {"Tab, F1 and other letters do nothing", {kTab, kF1, Char('q'), kEnter}, 'Y'},
};

// Every way of answering the two buttons Yes and No under "Keep it?": the box
// shows as wanted and goes away.
void ExpectEveryButtonCase(const std::vector<Cell>& want, const std::vector<Cell>& before) {
  // The caller sets the colours beforehand and passes the picture for its display type. One
  // picture serves all the cases, because gSeen is taken before the typed keys are read and so
  // shows the first button selected.
  for (const ButtonCase& c : kButtonCases) {
    SCOPED_TRACE(c.name);
    AnswerWith(c.typed);
    // The extra blanks around the labels are deliberate: they must not produce empty buttons or
    // wider faces.
    EXPECT_EQ(screen::MessageBox("Keep it?", "BUTTONS=  Yes   No "), c.result);
    ExpectSameScreen(gSeen, want);
    ExpectSameScreen(Snapshot(), before);
  }
}

TEST_F(MessageBoxTest, AButtonBarOnAColourDisplay) {
  screen::SetMsgBoxColors(0, 7, 0, 7);
  // "Keep it?" under two buttons: faces " Yes   " and " No   " make a bar of
  // 13, the box 13 wide; Left = 34, the box on rows 9 to 14.
  const std::vector<Cell> before = Snapshot();
  Screen want{before};
  // One line of text, a blank row, the faces, their shadow and two frame lines make 6 rows, and
  // (25 - 6) / 2 = 9 is the top row. The 8 characters of text are centred over the bar of 13, at
  // 34 + 2 = 36.
  want.Frame(32, 9, 48, 14, 0x70);
  want.Text(36, 10, "Keep it?", 0x70);
  // The selected button is bright white on black and alone carries a shadow; the other is drawn in
  // the text colours.
  want.Text(34, 12, " Yes ", 0x0F);
  want.Put(39, 12, 0xDC, 0x70);  // shadow: black on the text background
  // The shadow's lower edge is as long as the face and starts one column to its right, so it ends
  // under the half block at column 39.
  want.Text(35, 13, "\xDF\xDF\xDF\xDF\xDF", 0x70);
  want.Text(41, 12, " No ", 0x70);
  ExpectEveryButtonCase(want.cells, before);
}

TEST_F(MessageBoxTest, TheSelectionMovesWithItsShadow) {
  screen::SetMsgBoxColors(0, 7, 0, 7);
  std::vector<Cell> afterRight;
  // The screen is copied in the second step, since the box handles the queued Right only after the
  // first step has returned.
  gIdleSteps = {[] { platform::PushKeyWord(kRight); }, [&] {
                  afterRight = Snapshot();
                  platform::PushKeyWord(kEsc);
                }};
  const std::vector<Cell> before = Snapshot();
  EXPECT_EQ(screen::MessageBox("Keep it?", "buttons=Yes No"), 27);
  Screen want{before};
  want.Frame(32, 9, 48, 14, 0x70);
  want.Text(36, 10, "Keep it?", 0x70);
  // The first button must lose its highlight and its whole shadow: the half block at column 39 and
  // the five below, from column 35. Forgotten cells would leave two buttons looking selected.
  want.Text(34, 12, " Yes ", 0x70);
  want.Text(39, 12, " ", 0x70);
  want.Text(35, 13, "     ", 0x70);
  want.Text(41, 12, " No ", 0x0F);
  want.Put(45, 12, 0xDC, 0x70);
  want.Text(42, 13, "\xDF\xDF\xDF\xDF", 0x70);
  ExpectSameScreen(afterRight, want.cells);
}

TEST_F(MessageBoxTest, AButtonBarOnAMonochromeDisplayHasNoShadows) {
  platform::SetMonoDisplay(true);
  // The initialisation is repeated after the change of display type, and the colours are set after
  // it, so the attributes compared below are the ones this test chose.
  screen::MessageBoxesInit();
  screen::SetMsgBoxColors(0, 7, 0, 7);
  // Faces " Yes  " and " No  ": a bar of 11, Left = 35, box 33 to 47.
  const std::vector<Cell> before = Snapshot();
  Screen want{before};
  // Without the shadow column a face is one cell narrower. The bar of 11 starts at (80 - 11) / 2 +
  // 1 = 35, and the second face follows at 35 + 6 = 41. The box keeps its 6 rows, with row 13
  // blank.
  want.Frame(33, 9, 47, 14, 0x70);
  want.Text(36, 10, "Keep it?", 0x70);
  want.Text(35, 12, " Yes ", 0x0F);
  want.Text(41, 12, " No ", 0x70);
  ExpectEveryButtonCase(want.cells, before);
}

TEST_F(MessageBoxTest, TwoLinesWithButtonsStartAtTheLeftTextColumn) {
  // Lines of 20 and 5 with a 13-character bar: Width 20, Left 31; Height
  // 2 + 3, rows 9 to 15; the bar on row 12 from column 31.
  screen::SetMsgBoxColors(0, 7, 0, 7);
  const std::vector<Cell> before = Snapshot();
  Screen want{before};
  want.Frame(29, 9, 52, 15, 0x70);
  want.Text(31, 10, "Save the changes now", 0x70);
  want.Text(31, 11, "or no", 0x70);
  // With more than one line the bar starts at the text column instead of being centred. The text
  // takes rows 10 and 11, row 12 stays blank, the faces are on row 13 and their shadow on row 14,
  // above the frame on row 15.
  want.Text(31, 13, " Yes ", 0x0F);
  want.Put(36, 13, 0xDC, 0x70);
  want.Text(32, 14, "\xDF\xDF\xDF\xDF\xDF", 0x70);
  want.Text(38, 13, " No ", 0x70);
  AnswerWith({Char('y')});
  EXPECT_EQ(screen::MessageBox("Save the changes now;or no", "BUTTONS=Yes No"), 'Y');
  ExpectSameScreen(gSeen, want.cells);
}

TEST_F(MessageBoxTest, ButtonsBeyondWhatTheBoxHoldsAreLeftOut) {
  const struct {
    const char* name;
    bool mono;
    std::string labels;
    std::vector<std::uint16_t> typed;
    std::uint8_t result;
  } cases[] = {
      // Faces of 6 in colour: 12 fit in 76 columns; M to T are no buttons.
      {"the bar as wide as the box can be", false, "Ax Bx Cx Dx Ex Fx Gx Hx Ix Jx Kx Lx Mx Nx Ox Px Qx Rx Sx Tx",
       {Char('t'), Char('m'), Char('l')}, 'L'},
      // Faces of 4 in monochrome: 19 would fit, 16 are buttons.
      {"at most 16 buttons", true, "A B C D E F G H I J K L M N O P Q R S T", {Char('q'), Char('t'), Char('p')}, 'P'},
      {"the keyword without labels: any key", false, "", {Char('z')}, 'Z'},
  };
  // In colour a two-letter label takes two blanks, a shadow and a gap as well: 12 * 6 = 72 columns
  // fit in 76, and a thirteenth would need 78. In monochrome a one-letter label takes 4, so 19
  // would fit and the limit of 16 decides. Letters of left-out buttons are typed first and must be
  // refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::SetMonoDisplay(c.mono);
    screen::MessageBoxesInit();
    FillBackground();
    const std::vector<Cell> before = Snapshot();
    AnswerWith(c.typed);
    EXPECT_EQ(screen::MessageBox("Pick one", "BUTTONS=" + c.labels), c.result);
    ExpectSameScreen(Snapshot(), before);
    // Nothing of the box reaches past column 80 onto the next row.
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(gSeen[CellAt(1, row)] & 0xFF, before[CellAt(1, row)] & 0xFF);
  }
}

TEST_F(MessageBoxTest, ATimeOutClosesTheBoxOnceTheTickCountPassesItsDeadline) {
  const struct {
    const char* name;
    std::string text;
    std::string keys;
    // A second counts as 18.2 ticks and the fraction of the product is dropped: 3 seconds are
    // 54.6, so 54, and 32000 seconds are 582400, far beyond 16 bits. The box is still open at that
    // tick and closes at the next.
    std::uint32_t lastOpen;  // ticks after 1000 at which the box is still open
    // The text as shown once the keyword, its number and the blank after it are removed. Columns
    // are computed from what remains: "Saving " counts 7 with its trailing blank and starts at (80
    // - 7) / 2 + 1 = 37.
    std::vector<Line> lines;
  } cases[] = {
      {"3 seconds: 54 ticks", "Saving TIMEOUT=3", "", 54, {{37, 12, "Saving "}}},
      {"a time-out in the middle of the text", "Saving TIMEOUT=3 now", "", 54, {{36, 12, "Saving now"}}},
      {"no blank within six characters: 0 seconds", "TIMEOUT=30;Next", "", 0, {{39, 11, "30"}, {39, 12, "Next"}}},
      {"0 seconds", "Wait TIMEOUT=0 ", "", 0, {{38, 12, "Wait "}}},
      {"in lower case", "Wait timeout=1 ", "YN", 18, {{38, 12, "Wait "}}},
      {"hours do not wrap round", "Wait TIMEOUT=32000 ", "", 582400, {{38, 12, "Wait "}}},
      {"with the turning prompt", "Wait TIMEOUT=2 ", "\x03", 36, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string& keys = c.keys;
    const std::vector<Cell> before = Snapshot();
    bool openAtLast = false;
    int calls = 0;
    std::vector<Cell> seen;
    // The first call moves the clock to the last tick at which the box must stay, the second
    // proves that it did stay and moves one tick on. A third call means that the deadline was
    // missed.
    gIdleSteps = {[&] {
      ++calls;
      if (calls == 1) {
        seen = Snapshot();
        platform::SetTickCount(1000 + c.lastOpen);
      } else if (calls == 2) {
        openAtLast = true;
        platform::SetTickCount(1000 + c.lastOpen + 1);
      } else {
        ADD_FAILURE() << "still open after its deadline";
        platform::PushKeyWord(kEsc);
      }
    }};
    // Set before the box opens, because the deadline is counted from the tick at opening: for 3
    // seconds, 1000 + 54 = 1054.
    platform::SetTickCount(1000);
    // A time-out returns 0, which tells it from a key or a button.
    EXPECT_EQ(screen::MessageBox(c.text, keys), 0);
    EXPECT_TRUE(openAtLast);
    EXPECT_EQ(calls, 2);
    ExpectSameScreen(Snapshot(), before);
    for (const Line& l : c.lines) {
      for (std::size_t k = 0; k < std::string_view(l.text).size(); ++k)
        EXPECT_EQ(seen[CellAt(l.col, l.row) + k] & 0xFF, static_cast<std::uint8_t>(l.text[k]))
            << l.text << " at " << k;
    }
  }
}

TEST_F(MessageBoxTest, KeysAgainstTheDeadline) {
  const struct {
    const char* name;
    std::string text, keys;
    // For one second the deadline is tick 1018. A key read at exactly 1018 closes the box even if
    // it is refused, and is returned; waiting without a key ends only when the count is past 1018.
    // So the same 'x' gives 'X' at 1018 and 0 at 1019.
    std::vector<std::function<void()>> steps;
    std::uint8_t result;
  } cases[] = {
      {"a refused key read at the deadline closes and is the result", "Wait TIMEOUT=1 ", "YN",
       {[] { platform::SetTickCount(1018); platform::PushKeyWord(Char('x')); }}, 'X'},
      {"no key when the deadline passed", "Wait TIMEOUT=1 ", "YN",
       {[] { platform::SetTickCount(1019); platform::PushKeyWord(Char('x')); }}, 0},
      {"a refused key before the deadline waits on", "Wait TIMEOUT=1 ", "YN",
       {[] { platform::PushKeyWord(Char('x')); }, [] { platform::SetTickCount(1100); }}, 0},
      {"an accepted key before the deadline", "Wait TIMEOUT=1 ", "YN", {[] { platform::PushKeyWord(Char('n')); }},
       'N'},
      {"a negative time-out closes at once", "Wait TIMEOUT=-5 ", "", {[] {}}, 0},
      {"buttons ignore the time-out", "Wait TIMEOUT=0 ", "BUTTONS=Ok",
       {[] { platform::SetTickCount(5000); platform::PushKeyWord(kRight); }, [] { platform::PushKeyWord(kEnter); }},
       'O'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gIdleSteps = c.steps;
    // The added Esc step repeats as the last one and ends a box that wrongly goes on waiting; the
    // result then differs from the expected one.
    gIdleSteps.push_back([] { platform::PushKeyWord(kEsc); });
    gIdleCalls = 0;
    platform::SetTickCount(1000);
    EXPECT_EQ(screen::MessageBox(c.text, c.keys), c.result);
    // A key queued in the step that also passes the deadline is not read by the box and would
    // otherwise answer the next case.
    platform::FlushKeys();
  }
}

TEST_F(MessageBoxTest, ANoWaitBoxStaysUntilTheNextBoxOrCloseMsgBox) {
  const std::vector<Cell> before = Snapshot();
  Screen notice{before};
  notice.Frame(33, 11, 47, 13, 0x70);
  notice.Text(35, 12, "Please wait", 0x70);
  // A text window and a cursor position away from their defaults show two things: the box is
  // placed by screen coordinates, not window ones, and both settings are put back while the notice
  // is still open.
  platform::Window(5, 5, 60, 20);
  platform::GotoXY(7, 3);
  // The string has to be built with a length: the literal "\0" would convert to an empty string,
  // which means any key and a box that waits.
  EXPECT_EQ(screen::MessageBox("Please wait", std::string(1, '\0')), 0);
  ExpectSameScreen(Snapshot(), notice.cells);
  EXPECT_EQ(screen::OpenBoxCount, 1);
  EXPECT_EQ(platform::CursorShape(), 0x0607);
  EXPECT_EQ(platform::WindowLeft(), 5);
  EXPECT_EQ(platform::WhereX(), 7);
  EXPECT_EQ(platform::WhereY(), 3);

  // The next box closes the notice first, then opens.
  Screen second{before};
  second.Frame(37, 11, 44, 13, 0x70);
  second.Text(39, 12, "Done", 0x70);
  AnswerWith({Char('x')});
  EXPECT_EQ(screen::MessageBox("Done", ""), 'X');
  // The expected picture starts from the plain background. If the notice were still there, its
  // wider frame would show at columns 33 to 36 and 45 to 47.
  ExpectSameScreen(gSeen, second.cells);
  ExpectSameScreen(Snapshot(), before);
  EXPECT_EQ(screen::OpenBoxCount, 0);
  EXPECT_EQ(screen::WindowStackTop(), nullptr);

  // Code 1 leaves the cursor hidden; CloseMsgBox brings it back.
  EXPECT_EQ(screen::MessageBox("Please wait", "\x01"), 0);
  // 2020h has the bit set that switches the text cursor off. Code 0 above left the cursor at
  // 0607h.
  EXPECT_EQ(platform::CursorShape(), 0x2020);
  ExpectSameScreen(Snapshot(), notice.cells);
  screen::CloseMsgBox();
  EXPECT_EQ(platform::CursorShape(), 0x0607);
  ExpectSameScreen(Snapshot(), before);
  screen::CloseMsgBox();  // nothing open: nothing happens
  EXPECT_EQ(base::ErrorCode, 0);
  // The fixture does not restore the text window, so the test does it itself.
  platform::ResetTextWindow();
}

TEST_F(MessageBoxTest, KeptOpenBoxesCloseNewestFirst) {
  const std::vector<Cell> before = Snapshot();
  screen::KeepOpenBoxes = true;
  // Rows 2 and 3 make the boxes overlap, so the order of closing matters: each one puts back the
  // cells it covered, and only the newest-first order gives the earlier picture and then the
  // background.
  screen::MsgBoxStyle.Row = 2;
  screen::MessageBox("First notice", std::string(1, '\0'));
  const std::vector<Cell> one = Snapshot();
  screen::MsgBoxStyle.Row = 3;
  screen::MessageBox("Second", std::string(1, '\0'));
  AnswerWith({Char('x')});
  screen::MessageBox("Over both", "");
  // The box that waited has closed itself on its key; only the two notices are still counted.
  EXPECT_EQ(screen::OpenBoxCount, 2);
  screen::CloseMsgBox();
  ExpectSameScreen(Snapshot(), one);
  screen::CloseMsgBox();
  ExpectSameScreen(Snapshot(), before);
  EXPECT_EQ(screen::OpenBoxCount, 0);
}

TEST_F(MessageBoxTest, AnEmptyTextDrawsNothingAfterClosingAnOpenBox) {
  const std::vector<Cell> before = Snapshot();
  screen::MessageBox("Please wait", std::string(1, '\0'));
  // Each of these texts is empty once the keywords are taken out. In the first pass the call also
  // has to close the notice opened above; the later passes start with nothing open.
  for (const char* text : {"", "CENTERTEXT", "TIMEOUT=5 ", "centertextTIMEOUT="}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(screen::MessageBox(text, ""), 0);
    ExpectSameScreen(Snapshot(), before);
    EXPECT_EQ(screen::OpenBoxCount, 0);
    EXPECT_EQ(gIdleCalls, 0u);
  }
}

TEST_F(MessageBoxTest, ColourCodesChangeTheColoursWithinALine) {
  // Text colours 07h on 1 (17h); the input colour 2Eh.
  screen::SetMsgBoxColors(0, 7, 7, 1);
  base::InputColor = 0x2E;
  const struct {
    const char* name;
    std::string line;
    std::string shown;
    // One attribute for each character shown; codes take up no column. From 17h, bright sets the
    // intensity bit (1Fh), blinking the top bit (97h), and reverse exchanges the two halves (71h).
    // Codes add up: bright, then reverse, turns 1Fh into F1h. A 0 anywhere in the line makes the
    // codes active and, where it stands, returns to the text colours. The split literals keep a
    // following B from being read as part of the hexadecimal escape.
    std::vector<std::uint8_t> attrs;
  } cases[] = {
      {"bright", std::string("A\x01" "B\0C", 5), "ABC", {0x17, 0x1F, 0x17}},
      {"normal intensity", std::string("\x01" "A\x02" "B\0C", 6), "ABC", {0x1F, 0x17, 0x17}},
      {"input colour", std::string("A\x03" "B\0C", 5), "ABC", {0x17, 0x2E, 0x17}},
      {"blinking", std::string("A\x04" "B\0C", 5), "ABC", {0x17, 0x97, 0x17}},
      {"reverse", std::string("A\x05" "B\0C", 5), "ABC", {0x17, 0x71, 0x17}},
      {"nested codes all go at 0", std::string("\0\x01" "A\x05" "B\0C", 7), "ABC", {0x1F, 0xF1, 0x17}},
      {"the line's end goes back too", std::string("\0\x01" "AB", 4), "AB", {0x1F, 0x1F}},
      {"without 0 the codes are written", "A\x01" "B", "A\x01" "B", {0x17, 0x17, 0x17}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerWith({Char('x')});
    base::SayColor = 0x07;
    // The second line of 20 dashes fixes the layout for every case: the text starts at (80 - 20) /
    // 2 + 1 = 31, and two lines are not centred.
    screen::MessageBox(c.line + ";" + std::string(20, '-'), "");
    EXPECT_EQ(base::SayColor, 0x07);
    // Two lines: not centred, the first from column Left = 31 on row 11.
    for (std::size_t k = 0; k < c.shown.size(); ++k) {
      // The index of column 31 + k on row 11, counted from 0.
      const Cell cell = gSeen[(11 - 1) * 80 + 31 - 1 + k];
      EXPECT_EQ(cell & 0xFF, static_cast<std::uint8_t>(c.shown[k])) << k;
      EXPECT_EQ(cell >> 8, c.attrs[k]) << k;
    }
    // The next line is in the text colours again.
    EXPECT_EQ(gSeen[(12 - 1) * 80 + 31 - 1] >> 8, 0x17);
  }
}

TEST_F(MessageBoxTest, LongTextsKeepTheirLinesAndNeverLeaveTheScreen) {
  std::string five;  // 255 characters: five lines of 50, 51
  for (int k = 0; k < 4; ++k) five += std::string(50, static_cast<char>('A' + k)) + ";";
  five += std::string(51, 'E');
  ASSERT_EQ(five.size(), 255u);
  std::string many;  // 60 lines: more than the screen holds
  // The final semicolon adds an empty line after the sixtieth; both lie far beyond what can be
  // shown.
  for (int k = 0; k < 60; ++k) many += std::string(1, static_cast<char>('a' + k % 26)) + ";";
  std::string wide(300, 'x');  // one line of 300
  const struct {
    const char* name;
    int rows;
    std::string text;
    // Lines is the number of text rows the frame must enclose, at most the screen's rows less 2
    // for the frame: 23 of 25, 48 of 50. The widest line of the first text is 51, so its text
    // starts at column 15 and the frame at 13; 300 characters are cut to 76 and the frame starts
    // at 1.
    int lines, firstRow, x1;
  } cases[] = {
      {"255 characters keep their last line", 25, five, 5, 10, 13},
      {"more lines than rows", 25, many, 23, 2, 38},
      {"more lines than 50 rows", 50, many, 48, 2, 38},
      {"300 characters on one line", 25, wide, 1, 12, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::SetVideoRows(c.rows);
    FillBackground();
    const std::vector<Cell> before = Snapshot();
    AnswerWith({Char('x')});
    EXPECT_EQ(screen::MessageBox(c.text, ""), 'X');
    ExpectSameScreen(Snapshot(), before);
    ASSERT_FALSE(gSeen.empty());
    auto at = [&](int col, int row) { return gSeen[static_cast<std::size_t>((row - 1) * 80 + col - 1)] & 0xFF; };
    // Checking the left edge from corner to corner proves the height: a lost line would put the
    // lower corner too high, and an extra one would leave a bar in its place.
    EXPECT_EQ(at(c.x1, c.firstRow - 1), 0xDA);
    for (int row = c.firstRow; row < c.firstRow + c.lines; ++row) EXPECT_EQ(at(c.x1, row), 0xB3) << row;
    EXPECT_EQ(at(c.x1, c.firstRow + c.lines), 0xC0);
  }
  // The last line of the 255-character text shows whole.
  platform::SetVideoRows(25);
  FillBackground();
  AnswerWith({Char('x')});
  screen::MessageBox(five, "");
  std::string lastLine;
  // Five lines in a box starting on row 9 put the fifth on row 14. Its 51 characters fill columns
  // 15 to 65.
  for (int col = 15; col < 15 + 51; ++col) lastLine += static_cast<char>(gSeen[CellAt(col, 14)] & 0xFF);
  EXPECT_EQ(lastLine, std::string(51, 'E'));
}

TEST_F(MessageBoxTest, TheDbaseCoordinateModeShiftsTheReportedCornersOnly) {
  base::DbaseCoords = true;
  AnswerWith({Char('x')});
  EXPECT_EQ(screen::MessageBox("Hi", ""), 'X');
  EXPECT_TRUE(base::DbaseCoords);
  // The reported corner counts from 0 in this mode, one less than the screen position 38, 11 at
  // which the frame is drawn.
  EXPECT_EQ(screen::LastBoxCol, 37);
  EXPECT_EQ(screen::LastBoxRow, 10);
  EXPECT_EQ(gSeen[(11 - 1) * 80 + 38 - 1] & 0xFF, 0xDA);  // drawn at the screen position
  // A set row is a dBASE row from 0.
  screen::SetMsgBoxStyle(4, 2, std::string(90, 't'));
  // Row 4 counted from 0 is stored as screen row 5, and LastBoxRow is updated by the same call,
  // without a box being opened. The title of 90 characters is cut to 80.
  EXPECT_EQ(screen::MsgBoxStyle.Row, 5);
  EXPECT_EQ(screen::LastBoxRow, 5);
  EXPECT_EQ(screen::MsgBoxStyle.Title.size(), 80u);
  EXPECT_EQ(screen::MsgBoxStyle.FrameStyle, 2);
  screen::SetMsgBoxStyle(255, 1, "");
  // 255 means centred and is exempt from the shift; adding 1 would wrap it to 0 in a byte.
  EXPECT_EQ(screen::MsgBoxStyle.Row, 255);
  base::DbaseCoords = false;
}

TEST_F(MessageBoxTest, TheCursorHidesWhileTheBoxWaitsAndComesBack) {
  const struct {
    bool mono;
    std::uint16_t shape;
  } cases[] = {{false, 0x0607}, {false, 0x0407}, {true, 0x0C0D}};
  for (const auto& c : cases) {
    platform::SetMonoDisplay(c.mono);
    platform::SetCursorShape(c.shape);
    // The window, cursor position, colour and text attribute get values unlike their defaults, so
    // a box that merely reset them would be caught.
    platform::Window(10, 3, 70, 22);
    platform::GotoXY(4, 6);
    base::SayColor = 0x1E;
    platform::SetTextAttr(0x2F);
    AnswerWith({Char('x')});
    screen::MessageBox("Hi", "");
    // Taken while the box was waiting; the shape each case set must be back afterwards, whatever
    // it was.
    EXPECT_EQ(gSeenCursor, 0x2020);
    EXPECT_EQ(platform::CursorShape(), c.shape);
    EXPECT_EQ(platform::WindowLeft(), 10);
    EXPECT_EQ(platform::WindowBottom(), 22);
    EXPECT_EQ(platform::WhereX(), 4);
    EXPECT_EQ(platform::WhereY(), 6);
    EXPECT_EQ(base::SayColor, 0x1E);
    EXPECT_EQ(platform::TextAttr(), 0x2F);
  }
  platform::ResetTextWindow();
}

TEST_F(MessageBoxTest, AFrameStyleAndTitleFromTheSetting) {
  // 255 keeps the box centred and 2 selects the double frame.
  screen::SetMsgBoxStyle(255, 2, " Note ");
  const std::vector<Cell> before = Snapshot();
  AnswerWith({Char('x')});
  screen::MessageBox("Line one;Second line here", "");
  // The double frame from column 31 to 50, rows 10 to 13; the title centred.
  std::string top;
  for (int col = 31; col <= 50; ++col) top += static_cast<char>(gSeen[CellAt(col, 10)] & 0xFF);

  // Between the corners there are 18 columns. The title with its own blanks takes 6, which leaves
  // 6 line characters on either side.
  EXPECT_EQ(top, "\xC9\xCD\xCD\xCD\xCD\xCD\xCD Note \xCD\xCD\xCD\xCD\xCD\xCD\xBB");
  EXPECT_EQ(gSeen[(13 - 1) * 80 + 31 - 1] & 0xFF, 0xC8);
  ExpectSameScreen(Snapshot(), before);
}

TEST_F(MessageBoxTest, MemoryShortageStillShowsTheBoxAndNeverCrashes) {
  // Ten bytes are too few for the covered area: the box for "Hi" is 6 by 3 cells of two bytes, 36
  // bytes for the cells alone.
  platform::SetMaxAvail(10);
  AnswerWith({Char('x')});
  EXPECT_EQ(screen::MessageBox("Hi", ""), 'X');
  EXPECT_EQ(gSeen[(11 - 1) * 80 + 38 - 1] & 0xFF, 0xDA);
  // The push failed (217); the pop then found the stack empty (218).
  EXPECT_EQ(base::ErrorCode, 218);
  EXPECT_EQ(screen::WindowStackTop(), nullptr);
  // Cleared so that the next check sees only what the second box reports.
  base::ErrorCode = 0;
  EXPECT_EQ(screen::MessageBox("Please wait", std::string(1, '\0')), 0);
  EXPECT_EQ(base::ErrorCode, 217);  // the window's push, and the colours' push and pop
  // The notice counts as open although nothing could be saved for it on the window stack.
  EXPECT_EQ(screen::OpenBoxCount, 1);
  EXPECT_EQ(platform::GetCell(35, 12) & 0xFF, 'P');
}

}  // namespace
