// The terminal decoder and the input queue.
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/presenter.h"

namespace platform {
namespace {

// One row of the table: the bytes go into the decoder in one piece and must come out as the single
// key word. The label only appears in failure messages.
struct KeyCase {
  const char* what;
  std::string bytes;
  std::uint16_t word;
};

// Builds the word of a key that has no character: the scan code goes into the high byte and the
// low byte stays zero. Ext(59) gives 0x3B00, while a key with a character fills both halves, as
// 0x1E61 does for the letter a.
std::uint16_t Ext(int scan) { return static_cast<std::uint16_t>(scan << 8); }

// Byte sequences as xterm, tmux and rxvt send them.
const std::vector<KeyCase>& Cases() {
  // Built once and shared by reference. Every row must hold one complete key, since one test
  // expects a single event per row and another joins the rows in table order. Literals such as
  // "\x1b" "a" are split because a hex escape takes in every hex digit that follows it.
  static const std::vector<KeyCase> cases = {
      {"xterm F1", "\x1bOP", Ext(59)},
      {"xterm F2", "\x1bOQ", Ext(60)},
      {"xterm F3", "\x1bOR", Ext(61)},
      {"xterm F4", "\x1bOS", Ext(62)},
      {"xterm F5", "\x1b[15~", Ext(63)},
      {"xterm F6", "\x1b[17~", Ext(64)},
      {"xterm F7", "\x1b[18~", Ext(65)},
      {"xterm F8", "\x1b[19~", Ext(66)},
      {"xterm F9", "\x1b[20~", Ext(67)},
      {"xterm F10", "\x1b[21~", Ext(68)},
      {"xterm Shift-F1", "\x1b[1;2P", Ext(84)},
      {"xterm Shift-F10", "\x1b[21;2~", Ext(93)},
      {"xterm Ctrl-F1", "\x1b[1;5P", Ext(94)},
      {"xterm Ctrl-F10", "\x1b[21;5~", Ext(103)},
      {"xterm Alt-F1", "\x1b[1;3P", Ext(104)},
      {"xterm Alt-F10", "\x1b[21;3~", Ext(113)},
      {"xterm F11", "\x1b[23~", Ext(133)},
      {"xterm Alt-F12", "\x1b[24;3~", Ext(140)},
      {"xterm Up", "\x1b[A", Ext(72)},
      {"xterm Down", "\x1b[B", Ext(80)},
      {"xterm Right", "\x1b[C", Ext(77)},
      {"xterm Left", "\x1b[D", Ext(75)},
      {"xterm Home", "\x1b[H", Ext(71)},
      {"xterm End", "\x1b[F", Ext(79)},
      {"xterm application Up", "\x1bOA", Ext(72)},
      {"xterm application Home", "\x1bOH", Ext(71)},
      {"xterm application End", "\x1bOF", Ext(79)},
      {"xterm PgUp", "\x1b[5~", Ext(73)},
      {"xterm PgDn", "\x1b[6~", Ext(81)},
      {"xterm Ins", "\x1b[2~", Ext(82)},
      {"xterm Del", "\x1b[3~", Ext(83)},
      {"xterm Ctrl-Left", "\x1b[1;5D", Ext(115)},
      {"xterm Ctrl-Right", "\x1b[1;5C", Ext(116)},
      {"xterm Ctrl-End", "\x1b[1;5F", Ext(117)},
      {"xterm Ctrl-PgDn", "\x1b[6;5~", Ext(118)},
      {"xterm Ctrl-Home", "\x1b[1;5H", Ext(119)},
      {"xterm Ctrl-PgUp", "\x1b[5;5~", Ext(132)},
      {"xterm Shift-Up", "\x1b[1;2A", Ext(72)},
      {"xterm Shift-Tab", "\x1b[Z", Ext(15)},
      {"xterm modifyOtherKeys Ctrl-A", "\x1b[27;5;97~", 0x1E01},
      {"tmux Home", "\x1b[1~", Ext(71)},
      {"tmux End", "\x1b[4~", Ext(79)},
      {"tmux Ctrl-Left", "\x1b[1;5D", Ext(115)},
      {"tmux Shift-F3", "\x1b[1;2R", Ext(86)},
      {"tmux Ctrl-F5", "\x1b[15;5~", Ext(98)},
      {"tmux Alt-F2", "\x1b[1;3Q", Ext(105)},
      {"rxvt Home", "\x1b[7~", Ext(71)},
      {"rxvt End", "\x1b[8~", Ext(79)},
      {"rxvt F1", "\x1b[11~", Ext(59)},
      {"rxvt Ctrl-F1", "\x1b[11^", Ext(94)},
      {"rxvt Shift-F3", "\x1b[25~", Ext(86)},
      {"rxvt Ctrl-Left", "\x1bOd", Ext(115)},
      {"rxvt Ctrl-Right", "\x1bOc", Ext(116)},
      {"Linux console F1", "\x1b[[A", Ext(59)},
      {"Alt-X", "\x1bx", Ext(45)},
      {"Alt-X shifted", "\x1bX", Ext(45)},
      {"Alt-A", "\x1b" "a", Ext(30)},
      {"Alt-1", "\x1b" "1", Ext(120)},
      {"Backspace 127", "\x7f", 0x0E08},
      {"Backspace 8", "\x08", 0x0E08},
      {"Enter 13", "\r", 0x1C0D},
      {"Ctrl-J is not Enter", "\n", 0x240A},
      {"Tab", "\t", 0x0F09},
      {"Ctrl-S", "\x13", 0x1F13},
      {"Ctrl-Q", "\x11", 0x1011},
      {"Ctrl-C", "\x03", 0x2E03},
      {"Ctrl-Z", "\x1a", 0x2C1A},
      {"letter a", "a", 0x1E61},
      {"letter A", "A", 0x1E41},
      {"digit 5", "5", 0x0635},
      {"blank", " ", 0x3920},
      {"UTF-8 e-acute", "\xc3\xa9", 0x0082},
      {"UTF-8 box corner", "\xe2\x94\x8c", 0x00DA},
      {"UTF-8 pound", "\xc2\xa3", 0x009C},
  };
  return cases;
}

TEST(TerminalDecoder, RecordedSequencesGiveBiosKeyWords) {
  for (const KeyCase& c : Cases()) {
    std::string rest;
    // The flag true says that no more bytes will come, so the decoder has to settle everything
    // now. An empty rest then shows that the whole sequence was used.
    std::vector<InputEvent> ev = DecodeTerminalBytes(c.bytes, true, &rest);
    ASSERT_EQ(ev.size(), 1u) << c.what;
    EXPECT_FALSE(ev[0].mouse) << c.what;
    EXPECT_EQ(ev[0].keyWord, c.word) << c.what << std::hex << " got " << ev[0].keyWord;
    EXPECT_TRUE(rest.empty()) << c.what;
  }
}

TEST(TerminalDecoder, SequencesRunTogetherDecodeOneByOne) {
  // The rows are joined without separators, so the decoder has to find the end of each sequence by
  // itself.
  std::string all;
  for (const KeyCase& c : Cases()) {
    if (c.bytes == "\x1b[[A") continue;
    all += c.bytes;
  }
  std::vector<InputEvent> ev = DecodeTerminalBytes(all, true);
  // The 1 stands for the one row left out above. Another row with the same bytes would be skipped
  // too and would need a larger number here.
  ASSERT_EQ(ev.size(), Cases().size() - 1);
  std::size_t k = 0;
  for (const KeyCase& c : Cases()) {
    if (c.bytes == "\x1b[[A") continue;
    // The index moves only for rows that were really sent, so both loops must skip the same rows
    // or every later comparison shifts by one.
    EXPECT_EQ(ev[k++].keyWord, c.word) << c.what;
  }
}

TEST(TerminalDecoder, LoneEscIsAKeyOnlyWhenFinal) {
  std::string rest;
  // Esc is also the first byte of the longer sequences, so with more input possible it gives no
  // key and is handed back in rest.
  EXPECT_TRUE(DecodeTerminalBytes("\x1b", false, &rest).empty());
  EXPECT_EQ(rest, "\x1b");
  std::vector<InputEvent> ev = DecodeTerminalBytes("\x1b", true, &rest);
  ASSERT_EQ(ev.size(), 1u);
  // Scan code 1 in the high byte, character 27 (1B hex) in the low byte.
  EXPECT_EQ(ev[0].keyWord, 0x011B);
  EXPECT_TRUE(rest.empty());
  // Two Esc keys in a row are two keys.
  ev = DecodeTerminalBytes("\x1b\x1b", true, &rest);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[1].keyWord, 0x011B);
}

TEST(TerminalDecoder, UnfinishedSequenceWaitsForTheRest) {
  std::string rest;
  // The finished key in front is delivered at once; only the open tail is held back.
  std::vector<InputEvent> ev = DecodeTerminalBytes("a\x1b[1;5", false, &rest);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(rest, "\x1b[1;5");
  // The caller joins the tail and the new bytes itself: "\x1b[1;5" and "D" make Ctrl-Left, word
  // 115 shifted up. The sum is a new string, so rest can serve as output in the same call.
  ev = DecodeTerminalBytes(rest + "D", false, &rest);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].keyWord, Ext(115));
  // Half a UTF-8 character waits too; at the time-out the byte is taken as it is.
  ev = DecodeTerminalBytes("\xc3", false, &rest);
  EXPECT_TRUE(ev.empty());
  EXPECT_EQ(rest, "\xc3");
  ev = DecodeTerminalBytes("\xc3", true, &rest);
  ASSERT_EQ(ev.size(), 1u);
  // The scan code half is zero here, because the byte is passed on as a bare character.
  EXPECT_EQ(ev[0].keyWord, 0x00C3);
}

TEST(TerminalDecoder, UnfinishedSequenceAtTheTimeOutIsAltWithTheKey) {
  // Esc O also begins sequences such as F1 (Esc O P). With nothing more to come, the two bytes are
  // read as Alt and the letter, one event and not two.
  std::vector<InputEvent> ev = DecodeTerminalBytes("\x1bO", true);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].keyWord, Ext(24));  // Alt-O
  ev = DecodeTerminalBytes("\x1b[", true);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].keyWord, Ext(26));  // Alt-[
}

TEST(TerminalDecoder, EscBeforeAnUnknownByteIsEscThenTheByte) {
  // Esc before x joins into one Alt word, but a control byte does not join: Esc comes out first,
  // then Ctrl-A as 0x1E01.
  std::vector<InputEvent> ev = DecodeTerminalBytes("\x1b\x01", true);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].keyWord, 0x011B);
  EXPECT_EQ(ev[1].keyWord, 0x1E01);
}

TEST(TerminalDecoder, CodesBelow32AndEscapesInTablesNeverBecomeSequences) {
  // Every control byte gives exactly one key (no byte is swallowed).
  for (int b = 0; b < 32; ++b) {
    // Esc is left out because it may start a sequence; its own test covers it.
    if (b == 27) continue;
    // The count and character form is needed for byte 0, which a C string would take as its end.
    std::string s(1, static_cast<char>(b));
    EXPECT_EQ(DecodeTerminalBytes(s, true).size(), 1u) << b;
  }
}

TEST(TerminalDecoder, SgrMouseReportsGiveCellAndButtons) {
  // Each report holds a button code, column and row, and ends in M for press or motion and m for
  // release. Code 0 is the left button and 2 the right; 32 is added for motion, so 32 means a drag
  // with the left button.
  std::vector<InputEvent> ev = DecodeTerminalBytes("\x1b[<0;12;5M\x1b[<32;13;5M\x1b[<0;13;5m\x1b[<2;1;1M\x1b[<2;1;1m", true);
  ASSERT_EQ(ev.size(), 5u);
  EXPECT_TRUE(ev[0].mouse);
  EXPECT_EQ(ev[0].col, 12);
  EXPECT_EQ(ev[0].row, 5);
  EXPECT_EQ(ev[0].buttons, 1);
  EXPECT_EQ(ev[1].col, 13);  // drag: the button is still down
  EXPECT_EQ(ev[1].buttons, 1);
  EXPECT_EQ(ev[2].buttons, 0);
  EXPECT_EQ(ev[3].buttons, 2);  // right button
  EXPECT_EQ(ev[4].buttons, 0);
  // The wheel is dropped; motion without a button has no buttons.
  ev = DecodeTerminalBytes("\x1b[<64;3;3M\x1b[<35;4;4M", true);
  // Code 64 is the wheel and gives no event. Code 35 is 32 for motion plus 3 for no button, so the
  // single event left is the one at column 4.
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].col, 4);
  EXPECT_EQ(ev[0].buttons, 0);
}

// The input queue belongs to the whole process, so each test starts by emptying it. The headless
// presenter leaves the pushed events as the input.
class InputQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPresenter(PresenterKind::Headless);
    FlushKeys();
  }
};

TEST_F(InputQueue, KeyReadersSkipMouseReportsButInputReadersKeepThem) {
  InputEvent m;
  m.mouse = true;
  m.col = 3;
  PushInput(m);
  PushKeyWord(0x1E61);
  InputEvent ev;
  ASSERT_TRUE(PeekInput(ev));
  EXPECT_TRUE(ev.mouse);
  std::uint16_t w = 0;
  ASSERT_TRUE(PeekKeyWord(w));  // drops the report in front
  EXPECT_EQ(w, 0x1E61);
  // The peek left the key in the queue, so the read returns the same word again.
  EXPECT_EQ(ReadKeyWord(), 0x1E61);
  EXPECT_FALSE(KeyAvailable());

  // The same two events once more, now taken by the input reader, which returns both in order.
  PushInput(m);
  PushKeyWord(0x011B);
  EXPECT_TRUE(ReadInput().mouse);
  EXPECT_EQ(ReadInput().keyWord, 0x011B);
}

TEST_F(InputQueue, KeyScriptEscapesAndPause) {
  PushKeyScript("\\e\\px\\ex\\r\\n\\t\\x41\\\\\\e[A\\e");
  std::vector<std::uint16_t> want = {0x011B, 0x2D78, Ext(45), 0x1C0D, 0x240A, 0x0F09, 0x1E41, 0x2B5C, Ext(72), 0x011B};
  for (std::uint16_t w : want) {
    // Checked before each read, because a headless read from an empty queue ends the whole
    // program.
    ASSERT_TRUE(KeyAvailable());
    EXPECT_EQ(ReadKeyWord(), w);
  }
  EXPECT_FALSE(KeyAvailable());
}

TEST_F(InputQueue, ShiftStateComesFromTheLastKeyRead) {
  // All three keys are queued before the first read, so the state must travel with each key:
  // Ctrl-Left, then a plain a, then Alt-X.
  PushTerminalBytes("\x1b[1;5D" "a" "\x1bx");
  ReadKeyWord();
  EXPECT_TRUE(CurrentShiftState().ctrl);
  EXPECT_FALSE(CurrentShiftState().shift);
  ReadKeyWord();
  EXPECT_FALSE(CurrentShiftState().ctrl);
  ReadKeyWord();
  EXPECT_TRUE(CurrentShiftState().alt);
}

TEST_F(InputQueue, FlushDropsEverything) {
  PushTerminalBytes("abc");
  FlushKeys();
  EXPECT_FALSE(InputAvailable());
}

}  // namespace
}  // namespace platform
