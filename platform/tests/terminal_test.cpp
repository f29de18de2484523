// The terminal presenter and the terminal keyboard in a real terminal (tmux):
// glyphs, colours, raw keys, a small terminal, and the terminal restore on a
// signal. The test program runs itself in the terminal as one of its child
// modes (glyphs, keys, wait).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/process.h"
#include "platform/textwin.h"
#include "platform/video.h"
#include "tests/support/temp_dir.h"
#include "tests/support/child_mode.h"
#include "tests/support/file_bytes.h"

namespace platform {
namespace {

const char* HelperOut() {
  const char* p = std::getenv("DEPR_TEST_OUT");
  return p != nullptr ? p : "/dev/null";
}

void AppendOut(const std::string& text) {
  int fd = ::open(HelperOut(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  ssize_t w = ::write(fd, text.data(), text.size());
  (void)w;
  ::close(fd);
}

void WriteAt(int col, int row, const char* text, std::uint8_t attr) {
  for (int i = 0; text[i] != '\0'; ++i) PutCell(col + i, row, MakeCell(static_cast<std::uint8_t>(text[i]), attr));
}

void ExitRunner() { AppendOut("runner\n"); }

[[noreturn]] void RunHelper(const std::string& mode) {
  SetExitRunner(ExitRunner);
  StartPresenter();
  if (CurrentPresenter() != PresenterKind::Terminal) AppendOut("not a terminal\n");
  if (mode == "glyphs") {
    Cell cells[256];
    for (int i = 0; i < 256; ++i) cells[i] = MakeCell(static_cast<std::uint8_t>(i), 0x07);
    PutCells(0, cells, 256);
    WriteAt(1, 6, "BLUE", 0x1E);
    WriteAt(10, 6, "RED", 0x4F);
    // The last rows full, up to the last cell: nothing may scroll.
    for (int r = 20; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) PutCell(c, r, MakeCell(static_cast<std::uint8_t>('a' + (r - 20)), 0x2F));
    PutCell(80, 25, MakeCell('Z', 0x07));
    WriteAt(20, 6, "BLINK", 0xCF);
    WriteAt(1, 8, "READY", 0x07);
    SetCursorPos(5, 9);
    // 'h' hides the cursor; any other key ends.
    while (ReadKeyWord() == 0x2368) SetCursorShape(0x2020);
    Halt(0);
  }
  if (mode == "keys") {
    WriteAt(1, 1, "READY", 0x07);
    for (;;) {
      std::uint16_t w = ReadKeyWord();
      char line[16];
      std::snprintf(line, sizeof line, "%04X\n", w);
      AppendOut(line);
      if (w == 0x1071) Halt(0);
    }
  }
  // "wait": waits for keys until a signal ends it.
  {
    std::string pidFile = std::string(HelperOut()) + ".pid";
    FILE* f = std::fopen(pidFile.c_str(), "w");
    if (f != nullptr) {
      std::fprintf(f, "%d\n", static_cast<int>(::getpid()));
      std::fclose(f);
    }
  }
  WriteAt(1, 1, "READY", 0x07);
  for (;;) ReadKeyWord();
}

DEPR_CHILD_MODE(glyphs) { RunHelper("glyphs"); }
DEPR_CHILD_MODE(keys) { RunHelper("keys"); }
DEPR_CHILD_MODE(wait) { RunHelper("wait"); }

std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

// A tmux server of its own, killed at the end.
class Tmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    socket_ = "depr-plat-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  void TearDown() override {
    if (!socket_.empty()) Shell(Tmux_() + " kill-server 2>/dev/null");
  }
  std::string Tmux_() const { return "tmux -L '" + socket_ + "' -f /dev/null"; }

  // Starts the helper in a terminal of cols x rows; after it ends, the shell
  // writes its exit status and the terminal modes into files.
  void Start(const std::string& mode, int cols, int rows, const std::string& term) {
    std::string script = dir_ + "/run.sh";
    std::ofstream(script) << "env -u DEPR_HEADLESS -u DEPR_KEYS -u DEPR_KEYS_FILE -u LANG -u LC_ALL -u LC_CTYPE "
                          << testsupport::ChildModeCommand(mode, {{"DEPR_TEST_OUT", dir_ + "/out"}})
                          << "\necho $? > '" << dir_ << "/status'\nstty -a > '" << dir_ << "/stty'\n";
    std::string cmd = Tmux_() + " start-server \\; set -g default-terminal " + term +
                      " \\; set -g remain-on-exit on \\; new-session -d -s t -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
                      " \"sh '" + script + "'\"";
    Shell(cmd + " 2>&1");
  }
  std::string Capture(bool escapes) { return Shell(Tmux_() + " capture-pane -p " + (escapes ? "-e " : "") + "-t t 2>/dev/null"); }
  void SendKeys(const std::string& keys) { Shell(Tmux_() + " send-keys -t t " + keys); }

  // Waits (up to 20 s) until pred holds.
  template <class Pred>
  bool WaitUntil(Pred pred) {
    for (int i = 0; i < 400; ++i) {
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pred();
  }
  bool WaitScreen(const std::string& text) {
    return WaitUntil([&] { return Capture(false).find(text) != std::string::npos; });
  }
  bool WaitStatus() {
    return WaitUntil([&] { return testsupport::ReadBytes(dir_ + "/stty").find("speed") != std::string::npos; });
  }
  int Status() { return std::atoi(testsupport::ReadBytes(dir_ + "/status").c_str()); }
  // The terminal is back in its normal mode: line editing, echo, signal keys.
  void ExpectTerminalRestored() {
    std::string stty = testsupport::ReadBytes(dir_ + "/stty");
    for (const char* flag : {"icanon", "echo", "isig", "icrnl"})
      EXPECT_TRUE(std::regex_search(stty, std::regex(std::string("(^|\\s)") + flag + "(\\s|$)"))) << flag << "\n" << stty;
  }

  testsupport::TempDir tmp_{"depr-plat-term-"};
  std::string dir_ = tmp_.path, socket_;
};

// Splits tmux "-e" output into text and the SGR colours of every character.
struct Styled {
  std::vector<std::string> rows;         // text without escapes, per row
  std::vector<std::vector<int>> bg, fg;  // SGR colour code per character (-1 default)
  std::vector<std::vector<bool>> blink;
  bool onlySgr = true;                   // every escape is an SGR sequence
  bool noControls = true;                // no other byte below 32 (or 127)
};

Styled ParseStyled(const std::string& s) {
  Styled st;
  st.rows.emplace_back();
  st.bg.emplace_back();
  st.fg.emplace_back();
  st.blink.emplace_back();
  int fg = -1, bg = -1;
  bool blink = false;
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c == '\n') {
      st.rows.emplace_back();
      st.bg.emplace_back();
      st.fg.emplace_back();
      st.blink.emplace_back();
      ++i;
      continue;
    }
    if (c == 0x1b) {
      std::size_t j = i + 1;
      if (j >= s.size() || s[j] != '[') {
        st.onlySgr = false;
        ++i;
        continue;
      }
      ++j;
      std::string params;
      while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) params += s[j++];
      if (j >= s.size() || s[j] != 'm') st.onlySgr = false;
      std::vector<int> p;
      std::stringstream ps(params);
      std::string tok;
      while (std::getline(ps, tok, ';')) p.push_back(tok.empty() ? 0 : std::atoi(tok.c_str()));
      if (p.empty()) p.push_back(0);
      for (std::size_t k = 0; k < p.size(); ++k) {
        int v = p[k];
        if (v == 0) {
          fg = bg = -1;
          blink = false;
        } else if (v == 5) blink = true;
        else if (v == 25) blink = false;
        else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) fg = v;
        else if (v == 39) fg = -1;
        else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) bg = v;
        else if (v == 49) bg = -1;
        else if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
          int idx = p[k + 2];
          int code = idx < 8 ? idx + 30 : idx < 16 ? idx - 8 + 90 : 1000 + idx;
          if (v == 38) fg = code;
          else bg = code + 10;
          k += 2;
        }
      }
      i = j + 1;
      continue;
    }
    if (c < 0x20 || c == 0x7F) st.noControls = false;
    std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    st.rows.back() += s.substr(i, len);
    st.fg.back().push_back(fg);
    st.bg.back().push_back(bg);
    st.blink.back().push_back(blink);
    i += len;
  }
  return st;
}

std::string Glyphs(int from, int to) {
  std::string s;
  for (int i = from; i < to; ++i) s += Cp437ToUtf8(static_cast<std::uint8_t>(i));
  return s;
}

// Characters (not bytes) of a UTF-8 text.
std::size_t Chars(const std::string& s) {
  std::size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

TEST_F(Tmux, All256CodesShowAsTheirGlyphsAndNoControlByteReachesTheTerminal) {
  Start("glyphs", 80, 25, "tmux-256color");
  ASSERT_TRUE(WaitScreen("READY")) << Capture(false);
  std::string plain = Capture(false);
  std::string styled = Capture(true);
  std::vector<std::string> rows;
  std::stringstream ss(plain);
  for (std::string line; std::getline(ss, line);) rows.push_back(line);
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0], Glyphs(0, 80));
  EXPECT_EQ(rows[1], Glyphs(80, 160));
  EXPECT_EQ(rows[2], Glyphs(160, 240));
  EXPECT_EQ(rows[3], Glyphs(240, 256));
  ASSERT_GE(rows.size(), 25u);
  EXPECT_EQ(rows[19], std::string(80, 'a'));
  EXPECT_EQ(rows[24], std::string(79, 'f') + "Z");
  for (char ch : plain) {
    const auto c = static_cast<unsigned char>(ch);
    EXPECT_TRUE(c >= 0x20 || c == '\n') << static_cast<int>(c);
  }


  Styled st = ParseStyled(styled);
  EXPECT_TRUE(st.onlySgr);
  EXPECT_TRUE(st.noControls);
  ASSERT_GE(st.rows.size(), 6u);
  EXPECT_EQ(st.rows[0], Glyphs(0, 80));
  // Attribute 1Eh: yellow on blue; 4Fh: white on red (PC blue and red are
  // the terminal's red and blue the other way round).
  ASSERT_GE(st.bg[5].size(), 12u);
  EXPECT_EQ(st.rows[5].substr(0, 4), "BLUE");
  EXPECT_EQ(st.bg[5][0], 44);
  EXPECT_EQ(st.fg[5][0], 93);
  EXPECT_EQ(st.bg[5][9], 41);
  EXPECT_EQ(st.fg[5][9], 97);

  // Attribute CFh with blink on: blinking white on red.
  ASSERT_GE(st.bg[5].size(), 24u);
  EXPECT_TRUE(st.blink[5][19]);
  EXPECT_EQ(st.bg[5][19], 41);
  EXPECT_FALSE(st.blink[5][0]);

  // The cursor follows the BIOS cursor; shape 2020h hides it.
  EXPECT_EQ(Shell(Tmux_() + " display -p -t t '#{cursor_x},#{cursor_y},#{cursor_flag}'"), "4,8,1\n");
  SendKeys("h");
  EXPECT_TRUE(WaitUntil([&] { return Shell(Tmux_() + " display -p -t t '#{cursor_flag}'") == "0\n"; }));

  SendKeys("x");
  ASSERT_TRUE(WaitStatus());
  EXPECT_EQ(Status(), 0);
  ExpectTerminalRestored();
  EXPECT_EQ(testsupport::ReadBytes(dir_ + "/out"), "runner\n");
  // The last screen stays after the end (no alternate screen); tmux's own
  // "Pane is dead" line may scroll it up by one.
  std::string after = Capture(false);
  EXPECT_NE(after.find(Glyphs(80, 160) + "\n" + Glyphs(160, 240) + "\n"), std::string::npos) << after;
  EXPECT_NE(after.find("READY"), std::string::npos);
}

TEST_F(Tmux, TerminalSmallerThan80x25ShowsWhatFits) {
  Start("glyphs", 60, 20, "screen");
  ASSERT_TRUE(WaitScreen("READY")) << Capture(false);
  std::string plain = Capture(false);
  std::string first = plain.substr(0, plain.find('\n'));
  EXPECT_EQ(first, Glyphs(0, 60));
  EXPECT_EQ(Chars(first), 60u);
  // Made larger, the terminal shows the whole buffer.
  Shell(Tmux_() + " resize-window -t t -x 80 -y 25");
  EXPECT_TRUE(WaitUntil([&] {
    std::string now = Capture(false);
    return now.substr(0, now.find('\n')) == Glyphs(0, 80);
  })) << Capture(false);
  SendKeys("x");
  ASSERT_TRUE(WaitStatus());
  EXPECT_EQ(Status(), 0);
  ExpectTerminalRestored();
}

TEST_F(Tmux, TerminalKeysReachTheProgramAsBiosKeyWords) {
  Start("keys", 80, 25, "tmux-256color");
  ASSERT_TRUE(WaitScreen("READY")) << Capture(false);
  struct Sent {
    const char* keys;
    const char* words;
  };
  // Flow-control and signal keys (^S ^Q ^C ^Z ^V ^O) reach the program too,
  // and ^J comes as itself, not as Enter.
  const Sent sent[] = {
      {"F1 F10 S-F1 C-F1 M-F1", "3B00 4400 5400 5E00 6800"},
      {"Up Down Left Right Home End PPage NPage IC DC", "4800 5000 4B00 4D00 4700 4F00 4900 5100 5200 5300"},
      {"C-Left C-Right C-Home C-End C-PPage C-NPage", "7300 7400 7700 7500 8400 7600"},
      {"M-x BTab BSpace Enter Tab", "2D00 0F00 0E08 1C0D 0F09"},
      {"C-s C-q C-c C-z C-v C-o C-j", "1F13 1011 2E03 2C1A 2F16 180F 240A"},
      {"Escape", "011B"},
      {"-l 'aé'", "1E61 0082"},
      {"q", "1071 runner"},
  };
  std::string want;
  for (const Sent& s : sent) {
    SendKeys(s.keys);
    std::string words = s.words;
    for (char& c : words)
      if (c == ' ') c = '\n';
    want += words + "\n";
    ASSERT_TRUE(WaitUntil([&] { return testsupport::ReadBytes(dir_ + "/out").size() >= want.size(); })) << testsupport::ReadBytes(dir_ + "/out");
    EXPECT_EQ(testsupport::ReadBytes(dir_ + "/out"), want) << s.keys;
    want = testsupport::ReadBytes(dir_ + "/out");
  }
  ASSERT_TRUE(WaitStatus());
  EXPECT_EQ(Status(), 0);
  ExpectTerminalRestored();
}

TEST_F(Tmux, SigtermDuringAKeyWaitRunsTheExitChainAndRestoresTheTerminal) {
  Start("wait", 80, 25, "tmux-256color");
  ASSERT_TRUE(WaitScreen("READY")) << Capture(false);
  std::string pid = testsupport::ReadBytes(dir_ + "/out.pid");
  ASSERT_GT(std::atoi(pid.c_str()), 0);
  ASSERT_EQ(::kill(std::atoi(pid.c_str()), SIGTERM), 0);
  ASSERT_TRUE(WaitStatus());
  EXPECT_EQ(Status(), 128 + 15);
  EXPECT_EQ(testsupport::ReadBytes(dir_ + "/out"), "runner\n");
  ExpectTerminalRestored();
}

}  // namespace
}  // namespace platform
