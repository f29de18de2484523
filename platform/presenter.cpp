// The presenters: the terminal (ncursesw) and the headless one.
#include "platform/presenter.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/video.h"

// Last: its capability macros (buttons, lines, ...) would clash with names above.
#include <term.h>

namespace platform {
namespace {

// Code page 437 as Unicode. 0 shows as a figure space, so that every code has
// its own glyph and no code is a control character.
constexpr char32_t kCp437[256] = {
    0x2007, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// PC colour number (0-7) to the terminal's: blue and red change places, and
// so do cyan and brown.
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

constexpr std::int64_t kThrottleMs = 50;

struct PresenterState {
  bool started = false;
  PresenterKind kind = PresenterKind::Headless;
  bool stopped = false;  // the terminal was put back
  bool dumped = false;
  SCREEN* screen = nullptr;
  termios original{};
  bool haveOriginal = false;
  bool colours16 = false;
  bool colour = false;
  short pairOf[256] = {};  // pair number per (bg << 4 | fg), 0 = not made
  short pairsUsed = 0;
  std::vector<Cell> shown;  // what the terminal shows
  int shownCol = -1, shownRow = -1;
  std::uint16_t shownShape = 0xFFFF;
  bool shownBlink = true, shownMono = false;
  bool mouse = false;
  // The terminal drawn on and read from: standard input and output, or
  // /dev/tty when the output is redirected.
  int inFd = STDIN_FILENO, outFd = STDOUT_FILENO;
  FILE* in = nullptr;
  FILE* out = nullptr;
  int ttyFd = -1;     // /dev/tty, when opened
  int shownStyle = -1;  // the cursor style sent (DECSCUSR), -1 none yet
  std::int64_t lastShownMs = 0;  // coarse monotonic clock of the last showing
  std::string noTerminal;        // why the terminal could not be used
  const char* needsTerminal = nullptr;  // the program that reads its answers there
};

// Made on first use, so that it works from any static initialiser too, and
// never destroyed: the terminal is put back after main returns.
PresenterState& P() {
  static PresenterState& s = *new PresenterState;
  return s;
}

// Milliseconds of the coarse monotonic clock: cheap enough to read on every
// file operation; its few milliseconds of grain do not matter at 50 ms.
std::int64_t CoarseMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void SetUtf8Locale() {
  // Only the character type: number text never depends on the C locale.
  std::setlocale(LC_CTYPE, "");
  const char* cs = nl_langinfo(CODESET);
  if (cs == nullptr || std::strcmp(cs, "UTF-8") != 0) {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "en_US.UTF-8");
  }
}

void WriteAll(int fd, const char* s, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, s, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    s += w;
    n -= static_cast<std::size_t>(w);
  }
}

bool HeadlessAsked() {
  const char* headless = std::getenv("DEPR_HEADLESS");
  return headless != nullptr && *headless != '\0';
}

bool KeyScriptGiven() { return std::getenv("DEPR_KEYS") != nullptr || std::getenv("DEPR_KEYS_FILE") != nullptr; }

// DEPR_ROWS=25 keeps a tall terminal to 25 rows.
bool Force25Rows() {
  const char* rows = std::getenv("DEPR_ROWS");
  return rows != nullptr && std::strcmp(rows, "25") == 0;
}

// The buffer gets rows rows; what the program wrote before the terminal
// started stays.
void UseVideoRows(int rows) {
  if (rows == VideoRows()) return;
  std::vector<Cell> kept(VideoCells(), VideoCells() + VideoCellCount());
  const int col = CursorCol(), row = CursorRow();
  SetVideoRows(rows);
  PutCells(0, kept.data(), std::min(kept.size(), VideoCellCount()));
  SetCursorPos(col, row);
}

void WriteScreenDump() {
  if (P().dumped) return;
  const char* path = std::getenv("DEPR_SCREEN_DUMP");
  if (path == nullptr || *path == '\0') return;
  P().dumped = true;
  std::string text = ScreenText();
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  WriteAll(fd, text.data(), text.size());
  ::close(fd);
}

void SendMouseMode(bool on) {
  const char* s = on ? "\x1b[?1003h\x1b[?1006h" : "\x1b[?1006l\x1b[?1003l";
  WriteAll(P().outFd, s, std::strlen(s));
}

// The cursor styles a terminal can show for the PC's cursor shapes
// (DECSCUSR): 1 a blinking block, 3 a blinking underline; the sequence that
// sets one, and the one that puts the terminal's own back. Empty when the
// terminal has none.
std::string CursorStyleSequence(int style) {
  char* ss = tigetstr("Ss");
  if (ss != nullptr && ss != reinterpret_cast<char*>(-1)) {
    char* seq = tiparm(ss, style);
    return seq != nullptr ? seq : "";
  }
  const char* term = std::getenv("TERM");
  std::string t = term != nullptr ? term : "";
  if (t.rfind("xterm", 0) == 0 || t.rfind("tmux", 0) == 0) return "\x1b[" + std::to_string(style) + " q";
  return std::string();
}

std::string CursorStyleReset() {
  if (CursorStyleSequence(1).empty()) return std::string();
  return "\x1b[0 q";
}

bool StartTerminal() {
  if (P().ttyFd >= 0) {
    P().out = fdopen(P().ttyFd, "w");
    P().in = fdopen(dup(P().ttyFd), "r");
    if (P().out == nullptr || P().in == nullptr) return false;
    P().inFd = P().outFd = P().ttyFd;
  } else {
    P().out = stdout;
    P().in = stdin;
  }
  if (tcgetattr(P().inFd, &P().original) == 0) P().haveOriginal = true;
  SetUtf8Locale();
  const char* term = std::getenv("TERM");
  const std::string termName = term != nullptr ? term : "";
  P().screen = newterm(nullptr, P().out, P().in);
  if (P().screen == nullptr) {
    P().noTerminal = "unknown terminal type \"" + termName + "\"";
    return false;
  }
  set_term(P().screen);
  // A terminal that cannot place the cursor cannot show the screen.
  char* cup = tigetstr("cup");
  if (cup == nullptr || cup == reinterpret_cast<char*>(-1)) {
    endwin();
    delscreen(P().screen);
    P().screen = nullptr;
    if (P().haveOriginal) tcsetattr(P().inFd, TCSANOW, &P().original);
    P().noTerminal = "terminal type \"" + termName + "\" cannot place the cursor";
    return false;
  }
  // 50 rows where the terminal has them, else 43, else 25.
  UseVideoRows(LINES >= 50 && !Force25Rows() ? 50 : LINES >= 43 && !Force25Rows() ? 43 : 25);
  // No alternate screen: as on the PC, the last screen stays when the program
  // has ended (the error display's message among it). The terminal start-up
  // has just switched to it, so switch back, and never again.
  std::string leave;
  for (const char* cap : {"rmcup", "smcup"}) {
    char* str = tigetstr(cap);
    if (str == nullptr || str == reinterpret_cast<char*>(-1)) continue;
    if (leave.empty() && std::strcmp(cap, "rmcup") == 0) leave = str;
    str[0] = '\0';
  }
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  // Full raw mode: no flow control, no signal keys, no CR translation.
  termios t{};
  if (tcgetattr(P().inFd, &t) == 0) {
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | INPCK);
    t.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | IEXTEN);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(P().inFd, TCSANOW, &t);
    def_prog_mode();
  }
  if (has_colors()) {
    start_color();
    P().colour = true;
    P().colours16 = COLORS >= 16 && COLOR_PAIRS >= 257;
  }
  P().shown.assign(VideoCellCount(), 0xFFFF);
  if (!leave.empty()) {
    refresh();  // everything of the start-up is out
    WriteAll(P().outFd, leave.data(), leave.size());
  }
  clearok(stdscr, TRUE);
  return true;
}

short PairFor(int fg, int bg) {
  int key = (bg << 4) | fg;
  if (P().pairOf[key] != 0) return P().pairOf[key];
  if (P().pairsUsed >= COLOR_PAIRS - 1) return 0;
  short f = kPcToCurses[fg & 7], b = kPcToCurses[bg & 7];
  if (P().colours16) {
    if (fg & 8) f = static_cast<short>(f + 8);
    if (bg & 8) b = static_cast<short>(b + 8);
  }
  short pair = ++P().pairsUsed;
  init_pair(pair, f, b);
  P().pairOf[key] = pair;
  return pair;
}

void AttrFor(std::uint8_t a, attr_t& attrs, short& pair) {
  attrs = A_NORMAL;
  pair = 0;
  int fg = a & 0x0F;
  int bg = (a >> 4) & 0x0F;
  if (BlinkOn() && (bg & 8)) {
    attrs |= A_BLINK;
    bg &= 7;
  }
  if (MonoDisplay() || !P().colour) {
    // The monochrome adapter: underline for foreground 1, reverse for a
    // light background, bright for intensity.
    if ((bg & 7) == 7 && (fg & 7) == 0) attrs |= A_REVERSE;
    else if ((fg & 7) == 1 && (bg & 7) == 0) attrs |= A_UNDERLINE;
    if (fg & 8) attrs |= A_BOLD;
    if ((fg & 7) == 0 && (bg & 7) == 0) attrs |= A_INVIS;
    return;
  }
  if (!P().colours16) {
    if (fg & 8) attrs |= A_BOLD;
    pair = PairFor(fg & 7, bg & 7);
    return;
  }
  pair = PairFor(fg, bg);
}

void CheckResize() {
  winsize ws{};
  if (ioctl(P().outFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != LINES || ws.ws_col != COLS)) {
    resize_term(ws.ws_row, ws.ws_col);
    clearok(stdscr, TRUE);
    P().shown.assign(VideoCellCount(), 0xFFFF);
  }
}

void DrawTerminal() {
  CheckResize();
  if (P().shown.size() != VideoCellCount() || P().shownBlink != BlinkOn() || P().shownMono != MonoDisplay()) {
    P().shown.assign(VideoCellCount(), 0xFFFF);
    P().shownBlink = BlinkOn();
    P().shownMono = MonoDisplay();
    erase();
  }
  const Cell* cells = VideoCells();
  int rows = VideoRows();
  bool changed = false;
  for (int r = 0; r < rows && r < LINES; ++r) {
    for (int c = 0; c < kScreenCols && c < COLS; ++c) {
      std::size_t i = static_cast<std::size_t>(r * kScreenCols + c);
      Cell cell = cells[i];
      if (P().shown[i] == cell) continue;
      P().shown[i] = cell;
      changed = true;
      wchar_t text[2] = {static_cast<wchar_t>(kCp437[CellChar(cell)]), L'\0'};
      attr_t attrs;
      short pair;
      AttrFor(CellAttr(cell), attrs, pair);
      cchar_t cc;
      setcchar(&cc, text, attrs, pair, nullptr);
      mvadd_wch(r, c, &cc);
    }
  }
  int col = CursorCol(), row = CursorRow();
  std::uint16_t shape = CursorShape();
  if (!changed && col == P().shownCol && row == P().shownRow && shape == P().shownShape) return;
  P().shownCol = col;
  P().shownRow = row;
  P().shownShape = shape;
  int start = (shape >> 8) & 0x3F, end = shape & 0x1F;
  int style = -1;
  bool hidden = (shape & 0x2000) != 0 || start > end || col < 1 || col > kScreenCols || col > COLS ||
                row < 1 || row > rows || row > LINES;
  if (hidden) {
    curs_set(0);
  } else {
    // A cursor that fills half the cell or more shows as a block, a smaller
    // one as an underline (the insert and the overwrite cursor).
    int height = MonoDisplay() ? 14 : 8;
    bool block = end - start + 1 >= height / 2;
    curs_set(block ? 2 : 1);
    move(row - 1, col - 1);
    style = block ? 1 : 3;
  }
  refresh();
  if (style >= 0 && style != P().shownStyle) {
    std::string seq = CursorStyleSequence(style);
    if (!seq.empty()) {
      WriteAll(P().outFd, seq.data(), seq.size());
      P().shownStyle = style;
    }
  }
}

}  // namespace

void StartPresenter() {
  if (P().started) return;
  PresenterKind kind = PresenterKind::Headless;
  if (!HeadlessAsked() && isatty(STDIN_FILENO)) {
    if (isatty(STDOUT_FILENO)) {
      kind = PresenterKind::Terminal;
    } else {
      // The output is redirected ("program > log"), but the program runs at a
      // terminal: draw and read there.
      int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (fd >= 0 && isatty(fd)) {
        P().ttyFd = fd;
        kind = PresenterKind::Terminal;
      } else if (fd >= 0) {
        ::close(fd);
      }
    }
  }
  StartPresenter(kind);
}

void StartPresenter(PresenterKind kind) {
  if (P().started) return;
  P().started = true;
  InstallSignalHandlers();
  if (kind == PresenterKind::Terminal && !StartTerminal()) kind = PresenterKind::Headless;
  P().kind = kind;
  if (kind == PresenterKind::Headless && !HeadlessAsked() && !KeyScriptGiven()) {
    if (P().needsTerminal != nullptr) {
      std::string why = P().noTerminal.empty() ? "" : " (" + P().noTerminal + ")";
      std::string line = std::string(P().needsTerminal) + " needs a terminal" + why +
                         "; DEPR_KEYS feeds it keys without one\n";
      WriteAll(STDERR_FILENO, line.data(), line.size());
      Halt(1);
    }
    if (!P().noTerminal.empty()) {
      std::string line = P().noTerminal + ": no screen output\n";
      WriteAll(STDERR_FILENO, line.data(), line.size());
    }
  }
  LoadKeyScriptFromEnvironment();
}

void RequireTerminal(const char* program) {
  if (!P().started) P().needsTerminal = program;
  StartPresenter();
}

PresenterKind CurrentPresenter() { return P().kind; }

int TerminalInputFd() { return P().inFd; }
int TerminalOutputFd() { return P().outFd; }
bool PresenterStarted() { return P().started; }

void StopPresenter() {
  WriteScreenDump();  // also when nothing was ever shown
  if (!P().started || P().stopped) return;
  P().stopped = true;
  if (P().kind != PresenterKind::Terminal) return;
  DrawTerminal();  // the last screen
  if (P().mouse) SendMouseMode(false);
  curs_set(1);
  int termRows = LINES;
  endwin();
  // The last screen stays; the shell goes on below the line of the cursor, as
  // after a program on the PC.
  int row = CursorRow();
  if (row < 1 || row > VideoRows() || row > termRows) row = termRows < VideoRows() ? termRows : VideoRows();
  char move[32];
  std::snprintf(move, sizeof move, "\x1b[%d;1H\r\n", row);
  std::fflush(P().out);
  WriteAll(P().outFd, move, std::strlen(move));
  if (P().shownStyle >= 0) {
    std::string reset = CursorStyleReset();
    WriteAll(P().outFd, reset.data(), reset.size());
  }
  if (P().haveOriginal) tcsetattr(P().inFd, TCSANOW, &P().original);
}

void Present() {
  if (!P().started) StartPresenter();
  if (P().kind == PresenterKind::Terminal && !P().stopped) DrawTerminal();
  P().lastShownMs = CoarseMs();
  PollSignals();
}

void PresentThrottled() {
  PresenterState& p = P();
  if (!p.started || p.stopped || p.kind != PresenterKind::Terminal) return;
  const std::int64_t now = CoarseMs();
  if (now - p.lastShownMs < kThrottleMs) return;
  p.lastShownMs = now;
  DrawTerminal();
}

void SetTerminalMouseReporting(bool on) {
  if (!P().started) StartPresenter();
  if (P().kind != PresenterKind::Terminal || P().stopped || P().mouse == on) return;
  P().mouse = on;
  SendMouseMode(on);
}

char32_t Cp437ToUnicode(std::uint8_t ch) { return kCp437[ch]; }

std::string Cp437ToUtf8(std::uint8_t ch) {
  char32_t u = kCp437[ch];
  std::string s;
  if (u < 0x80) {
    s += static_cast<char>(u);
  } else if (u < 0x800) {
    s += static_cast<char>(0xC0 | (u >> 6));
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (u >> 12));
    s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  }
  return s;
}

int Cp437FromUnicode(char32_t u) {
  if (u >= 0x20 && u < 0x7F) return static_cast<int>(u);
  for (int i = 0; i < 256; ++i)
    if (kCp437[i] == u) return i;
  return -1;
}

std::string ScreenText() {
  std::string out;
  int rows = VideoRows();
  for (int r = 1; r <= rows; ++r) {
    std::string line;
    std::size_t keep = 0;
    for (int c = 1; c <= kScreenCols; ++c) {
      std::uint8_t ch = CellChar(GetCell(c, r));
      if (ch == 0 || ch == ' ') {
        line += ' ';
      } else {
        line += Cp437ToUtf8(ch);
        keep = line.size();
      }
    }
    line.resize(keep);
    out += line;
    out += '\n';
  }
  return out;
}

std::string ScreenRowBytes(int row) {
  std::string s(kScreenCols, ' ');
  for (int c = 1; c <= kScreenCols; ++c) s[static_cast<std::size_t>(c - 1)] = static_cast<char>(CellChar(GetCell(c, row)));
  return s;
}

}  // namespace platform
