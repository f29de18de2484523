// The input queue and the terminal decoder.
#include "platform/keyboard.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/presenter.h"
#include "platform/process.h"

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

// A lone Esc is told from the start of a sequence by this pause.
constexpr int kEscTimeoutMs = 50;
// The slice a key wait sleeps before it looks again.
constexpr int kWaitSliceMs = 10;

// An event keeps the modifiers it came with, because CurrentShiftState must speak of the key last
// taken by the program, not of one still waiting in the queue.
struct Decoded {
  InputEvent ev;
  ShiftState shift;
};

struct KeyboardState {
  std::deque<Decoded> queue;
  std::string pending;  // terminal bytes of a sequence not yet complete
  SteadyClock::time_point pendingSince;
  ShiftState shift;
  // Buttons held now: 1 left, 2 right, 4 middle. A report names one button, so EmitMouse builds
  // the full set here.
  std::uint8_t mouseButtons = 0;
  bool scriptLoaded = false;
  // Starts at a count that FileOperations will not reach in practice, so the first PauseWhenIdle
  // does not pause.
  std::uint64_t filesAtLastPoll = ~std::uint64_t{0};
  int idlePauses = 0;
};

// Made on first use, so that it works from any static initialiser too, and
// never destroyed: exit procedures may still read keys after main returns.
KeyboardState& K() {
  static KeyboardState& k = *new KeyboardState;
  return k;
}

// A key word has the scan code in the high byte and the character in the low one: Enter is 0x1C0D,
// and F1, which has no character, is 0x3B00.
std::uint16_t Word(int scan, int ch) { return static_cast<std::uint16_t>((scan << 8) | (ch & 0xFF)); }

// Scan codes of the US keyboard for the printable ASCII characters 32..126.
constexpr std::uint8_t kAsciiScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  //  !"#$%&'()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 0-9:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // @A-O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // P-Z[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // `a-o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // p-z{|}~
};

void Emit(std::vector<Decoded>& out, std::uint16_t word, ShiftState sh = {}) {
  Decoded d;
  d.ev.keyWord = word;
  d.shift = sh;
  out.push_back(d);
}

// A plain byte below 128 as a key.
void EmitAscii(std::vector<Decoded>& out, std::uint8_t b) {
  ShiftState ctrl;
  ctrl.ctrl = true;
  switch (b) {
    case 0: Emit(out, Word(0x03, 0), ctrl); return;  // Ctrl-@
    case 8:
    case 127: Emit(out, Word(0x0E, 8)); return;  // Backspace
    case 9: Emit(out, Word(0x0F, 9)); return;
    case 13: Emit(out, Word(0x1C, 13)); return;  // Enter (10 is Ctrl-J, below)
    case 27: Emit(out, Word(0x01, 27)); return;
    case 28: Emit(out, Word(0x2B, 28), ctrl); return;
    case 29: Emit(out, Word(0x1B, 29), ctrl); return;
    case 30: Emit(out, Word(0x07, 30), ctrl); return;
    case 31: Emit(out, Word(0x0C, 31), ctrl); return;
    default: break;
  }
  // What is left below 27 is Ctrl with a letter, which takes the letter's scan code: byte 3 looks
  // up index 67, the place of 'c', and gives 0x2E03.
  if (b < 27) {
    Emit(out, Word(kAsciiScan['a' + b - 1 - 32], b), ctrl);
    return;
  }
  Emit(out, Word(kAsciiScan[b - 32], b));
}

// The order counts: EmitKey and the decoders reckon with distances from kF1, kF3, kF11 and kHome,
// and the scan code tables in EmitKey follow kHome to kDel. A key put in between shifts them.
enum Key { kNone, kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
           kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kIns, kDel };

// The terminal sends one more than the modifier bits: 6 is 5 + 1, so Shift and Ctrl. A value below
// 2 means none.
ShiftState FromModifier(int m) {
  ShiftState s;
  if (m < 2) return s;
  int bits = m - 1;
  s.shift = (bits & 1) != 0;
  s.alt = (bits & 2) != 0;
  s.ctrl = (bits & 4) != 0;
  return s;
}

void EmitKey(std::vector<Decoded>& out, Key k, ShiftState s) {
  if (k >= kF1 && k <= kF10) {
    int n = k - kF1;
    // One scan code holds one modifier, so Alt goes before Ctrl and Ctrl before Shift; the full
    // set still travels in s. Ctrl-F3 has n = 2 and gives 96, word 0x6000.
    int scan = s.alt ? 104 + n : s.ctrl ? 94 + n : s.shift ? 84 + n : 59 + n;
    Emit(out, Word(scan, 0), s);
    return;
  }
  if (k == kF11 || k == kF12) {
    int n = k - kF11;
    int scan = s.alt ? 139 + n : s.ctrl ? 137 + n : s.shift ? 135 + n : 133 + n;
    Emit(out, Word(scan, 0), s);
    return;
  }
  //                       Home Up  PgUp Left Right End Down PgDn Ins Del
  static const int plain[] = {71, 72, 73, 75, 77, 79, 80, 81, 82, 83};
  static const int ctrl[] = {119, 141, 132, 115, 116, 117, 145, 118, 146, 147};
  static const int alt[] = {151, 152, 153, 155, 157, 159, 160, 161, 162, 163};
  if (k >= kHome && k <= kDel) {
    int i = k - kHome;
    int scan = s.alt ? alt[i] : s.ctrl ? ctrl[i] : plain[i];
    Emit(out, Word(scan, 0), s);
  }
}

Key TildeKey(int n) {
  switch (n) {
    case 1: case 7: return kHome;
    case 2: return kIns;
    case 3: return kDel;
    case 4: case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11: return kF1;
    case 12: return kF2;
    case 13: return kF3;
    case 14: return kF4;
    case 15: return kF5;
    case 17: return kF6;
    case 18: return kF7;
    case 19: return kF8;
    case 20: return kF9;
    case 21: return kF10;
    case 23: return kF11;
    case 24: return kF12;
    default: return kNone;
  }
}

Key LetterKey(char c) {
  switch (c) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return kF1;
    case 'Q': return kF2;
    case 'R': return kF3;
    case 'S': return kF4;
    default: return kNone;
  }
}

// Alt with an ordinary key: its scan code and character 0.
bool EmitAlt(std::vector<Decoded>& out, std::uint8_t b) {
  ShiftState s;
  s.alt = true;
  // Stays 0 for a key without an Alt code. Digits do not use kAsciiScan, since Alt has its own
  // codes for them: Alt-1 is 120, while a plain 1 is 2.
  int scan = 0;
  if (b >= 'a' && b <= 'z') scan = kAsciiScan[b - 32];
  else if (b >= 'A' && b <= 'Z') scan = kAsciiScan[b - 32];
  else if (b >= '1' && b <= '9') scan = 120 + (b - '1');
  else if (b == '0') scan = 129;
  else if (b == '-') scan = 130;
  else if (b == '=') scan = 131;
  else if (b == '[' || b == ']' || b == ';' || b == '\'' || b == '`' || b == '\\' || b == ',' || b == '.' || b == '/')
    scan = kAsciiScan[b - 32];
  else if (b == 127 || b == 8) scan = 0x0E;
  else if (b == 13) scan = 0x1C;
  else if (b == 9) scan = 0xA5;
  if (scan == 0) return false;
  Emit(out, Word(scan, 0), s);
  return true;
}

// A character with modifiers as the xterm "modifyOtherKeys" and "CSI u"
// forms report it.
void EmitModifiedChar(std::vector<Decoded>& out, int code, int mod) {
  ShiftState s = FromModifier(mod);
  if (code < 0 || code > 0x10FFFF) return;
  // Alt is tried first and wins over Ctrl. A character without an Alt code goes on below and comes
  // out without its Alt.
  if (s.alt && code < 128 && EmitAlt(out, static_cast<std::uint8_t>(code))) return;
  if (s.ctrl && ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z'))) {
    std::size_t before = out.size();
    EmitAscii(out, static_cast<std::uint8_t>((code & 0x1F)));
    // EmitAscii knows of Ctrl alone; the terminal's full modifiers replace that, so Ctrl-Shift-C
    // keeps its Shift. The character is 99 & 0x1F = 3 for 'c'.
    out[before].shift = s;
    return;
  }
  if (code < 128) {
    EmitAscii(out, static_cast<std::uint8_t>(code));
  } else {
    int b = Cp437FromUnicode(static_cast<char32_t>(code));
    if (b >= 0) Emit(out, Word(0, b));
  }
}

void EmitMouse(std::vector<Decoded>& out, int b, int x, int y, bool release) {
  if (b & 64) return;  // the wheel has no counterpart
  bool motion = (b & 32) != 0;
  int button = b & 3;
  // The report numbers the buttons left, middle, right; the event's bits have the right one before
  // the middle. Button 3 means none and gives no bit.
  std::uint8_t bit = button == 0 ? 1 : button == 1 ? 4 : button == 2 ? 2 : 0;
  if (release) {
    // A release that names its button clears that bit alone; one without a button cannot say
    // which, so all are taken as up.
    if (bit != 0) K().mouseButtons = static_cast<std::uint8_t>(K().mouseButtons & ~bit);
    else K().mouseButtons = 0;
  } else if (!motion) {
    K().mouseButtons = static_cast<std::uint8_t>(K().mouseButtons | bit);
  } else if (button == 3) {
    K().mouseButtons = 0;
  }
  Decoded d;
  d.ev.mouse = true;
  d.ev.col = x;
  d.ev.row = y;
  d.ev.buttons = K().mouseButtons;
  d.shift.shift = (b & 4) != 0;
  d.shift.alt = (b & 8) != 0;
  d.shift.ctrl = (b & 16) != 0;
  out.push_back(d);
}

// Decodes a control sequence "ESC [ ..." at s[i]; returns the bytes used, or 0
// when the sequence is not complete yet.
std::size_t DecodeCsi(std::string_view s, std::size_t i, std::vector<Decoded>& out) {
  // Every return of 0 comes before anything is added to out, so the same bytes can be decoded
  // again from the start once more have come.
  std::size_t j = i + 2;
  if (j >= s.size()) return 0;
  // The Linux console's F1-F5: ESC [ [ A..E.
  if (s[j] == '[') {
    if (j + 1 >= s.size()) return 0;
    char c = s[j + 1];
    if (c >= 'A' && c <= 'E') EmitKey(out, static_cast<Key>(kF1 + (c - 'A')), {});
    return j + 2 - i;
  }
  char priv = 0;
  if (s[j] == '<' || s[j] == '?' || s[j] == '>' || s[j] == '=') priv = s[j++];
  std::vector<int> params;
  int cur = -1;
  while (j < s.size()) {
    auto c = static_cast<unsigned char>(s[j]);
    if (c >= '0' && c <= '9') {
      cur = (cur < 0 ? 0 : cur) * 10 + (c - '0');
      // The cap keeps a long run of digits from overflowing int: the largest value before it is
      // 10000009.
      if (cur > 1000000) cur = 1000000;
    } else if (c == ';' || c == ':') {
      params.push_back(cur);
      cur = -1;
    } else {
      break;
    }
    ++j;
  }
  while (j < s.size() && static_cast<unsigned char>(s[j]) >= 0x20 && static_cast<unsigned char>(s[j]) <= 0x2F) ++j;
  if (j >= s.size()) return 0;
  // The last parameter has no separator after it. It goes in even when left out, so "ESC [ M" has
  // exactly one entry, -1, which the X10 test below looks for.
  params.push_back(cur);
  char fin = s[j];
  std::size_t used = j + 1 - i;
  auto P = [&](std::size_t k, int def) { return k < params.size() && params[k] >= 0 ? params[k] : def; };
  if (static_cast<unsigned char>(fin) < 0x40 || static_cast<unsigned char>(fin) > 0x7E) {
    // Not a sequence after all: Esc and '[' as typed.
    EmitAscii(out, 27);
    // Only the Esc is used up; '[' and what follows are decoded next as typed keys.
    return 1;
  }
  if (priv == '<') {
    if (fin == 'M' || fin == 'm') EmitMouse(out, P(0, 0), P(1, 1), P(2, 1), fin == 'm');
    return used;
  }
  if (priv != 0) return used;  // answers to queries: dropped
  // The old X10 mouse report: three bytes follow.
  if (fin == 'M' && params.size() == 1 && params[0] < 0) {
    // All three must be there before they are skipped, or the late ones would be read as typed
    // characters.
    if (j + 3 >= s.size()) return 0;
    return used + 3;
  }
  switch (fin) {
    case '~':
    case '^':
    case '$':
    case '@': {
      int n = P(0, 0);
      if (n == 27 && params.size() >= 3) {  // ESC [ 27 ; mod ; code ~
        EmitModifiedChar(out, P(2, 0), P(1, 1));
        return used;
      }
      ShiftState sh = FromModifier(P(1, 1));
      if (fin == '^') sh.ctrl = true;
      if (fin == '$') sh.shift = true;
      if (fin == '@') sh.ctrl = sh.shift = true;
      Key k = TildeKey(n);
      // rxvt's shifted F3..F10.
      if (k == kNone) {
        // The place in the list is the distance from F3: 25 is Shift-F3, 34 is Shift-F10.
        static const int rx[] = {25, 26, 28, 29, 31, 32, 33, 34};
        for (int q = 0; q < 8; ++q)
          if (n == rx[q]) {
            k = static_cast<Key>(kF3 + q);
            sh.shift = true;
          }
      }
      if (k != kNone) EmitKey(out, k, sh);
      return used;
    }
    case 'u':
      EmitModifiedChar(out, P(0, 0), P(1, 1));
      return used;
    case 'Z': {
      ShiftState sh;
      sh.shift = true;
      Emit(out, Word(0x0F, 0), sh);
      return used;
    }
    case 'a': case 'b': case 'c': case 'd': {  // rxvt: Shift with an arrow
      static const Key arrows[] = {kUp, kDown, kRight, kLeft};
      ShiftState sh;
      sh.shift = true;
      EmitKey(out, arrows[fin - 'a'], sh);
      return used;
    }
    default: {
      Key k = LetterKey(fin);
      // In "ESC [ 1 ; 5 A" the second parameter 5 is Ctrl, so this is Ctrl-Up, scan code 141;
      // without parameters it is the plain key.
      if (k != kNone) EmitKey(out, k, FromModifier(P(1, 1)));
      return used;  // focus reports and other sequences: dropped
    }
  }
}

// "ESC O x": the application-mode keys.
std::size_t DecodeSs3(std::string_view s, std::size_t i, std::vector<Decoded>& out) {
  std::size_t j = i + 2;
  int mod = 1;
  while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
    // The modifier may stand between O and the letter: "ESC O 5 P" is Ctrl-F1. Of several digits
    // the last counts.
    mod = s[j] - '0';
    ++j;
  }
  if (j >= s.size()) return 0;
  char c = s[j];
  std::size_t used = j + 1 - i;
  Key k = LetterKey(c);
  if (k != kNone) {
    EmitKey(out, k, FromModifier(mod));
  } else if (c >= 'a' && c <= 'd') {  // rxvt: Ctrl with an arrow
    static const Key arrows[] = {kUp, kDown, kRight, kLeft};
    ShiftState sh;
    sh.ctrl = true;
    EmitKey(out, arrows[c - 'a'], sh);
  } else if (c == 'M') {
    EmitAscii(out, 13);
  } else if (c >= 'j' && c <= 'y') {  // the keypad in application mode
    static const char pad[] = "*+,-./0123456789";
    EmitAscii(out, static_cast<std::uint8_t>(pad[c - 'j']));
  }
  return used;
}

// Decodes one UTF-8 character at s[i]; 0 when incomplete. A byte that does not
// start a valid sequence is taken as a code-page-437 byte itself.
std::size_t DecodeUtf8(std::string_view s, std::size_t i, bool final, std::vector<Decoded>& out) {
  auto b = static_cast<unsigned char>(s[i]);
  int len = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
  if (b >= 0xF5) len = 0;
  if (len == 0) {
    Emit(out, Word(0, b));
    return 1;
  }
  // The mask keeps the first byte's own bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
  // C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
  char32_t u = b & (0x3F >> (len - 1));
  for (int k = 1; k < len; ++k) {
    if (i + static_cast<std::size_t>(k) >= s.size()) {
      if (!final) return 0;
      Emit(out, Word(0, b));
      return 1;
    }
    auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((c & 0xC0) != 0x80) {
      Emit(out, Word(0, b));
      return 1;
    }
    u = (u << 6) | (c & 0x3F);
  }
  int cp = Cp437FromUnicode(u);
  if (cp >= 0) Emit(out, Word(cp < 128 && cp >= 32 ? kAsciiScan[cp - 32] : 0, cp));
  return static_cast<std::size_t>(len);
}

// With final set all bytes are used up and nothing is left over. Without it an unfinished sequence
// at the end goes to rest, to be given again in front of the next bytes; a null rest drops it.
std::vector<Decoded> Decode(std::string_view s, bool final, std::string* rest) {
  std::vector<Decoded> out;
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t used = 0;
    if (b == 27) {
      // An Esc at the end may be the key or the start of a sequence, and only time can tell, so it
      // is held back unless final.
      if (i + 1 >= s.size()) {
        if (final) used = (EmitAscii(out, 27), 1);
      } else {
        auto n = static_cast<unsigned char>(s[i + 1]);
        // A second Esc is left for the next round, because it may itself start a sequence. A byte
        // without an Alt code gives Esc and is then decoded by itself.
        if (n == '[') used = DecodeCsi(s, i, out);
        else if (n == 'O') used = DecodeSs3(s, i, out);
        else if (n == 27) used = (EmitAscii(out, 27), 1);
        else if (EmitAlt(out, n)) used = 2;
        else used = (EmitAscii(out, 27), 1);
        // At the time-out an unfinished "ESC [" or "ESC O" was Alt with the key.
        if (used == 0 && final) used = EmitAlt(out, n) ? 2u : (EmitAscii(out, 27), 1u);
      }
    } else if (b < 128) {
      EmitAscii(out, b);
      used = 1;
    } else {
      used = DecodeUtf8(s, i, final, out);
    }
    if (used == 0) break;  // the rest waits for more bytes
    i += used;
  }
  if (rest != nullptr) *rest = std::string(s.substr(i));
  return out;
}

void Enqueue(const std::vector<Decoded>& events) {
  for (const Decoded& d : events) K().queue.push_back(d);
}

bool TerminalInput() {
  // Asking starts the presenter when it is not running, as only then is it known whether a
  // terminal is there.
  if (!PresenterStarted()) StartPresenter();
  return CurrentPresenter() == PresenterKind::Terminal;
}

// Reads what the terminal has sent, waiting up to waitMs for something.
void Pump(int waitMs) {
  if (!TerminalInput()) return;
  auto now = SteadyClock::now();
  if (!K().pending.empty()) {
    auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - K().pendingSince).count();
    int left = kEscTimeoutMs - static_cast<int>(since);
    if (left < 0) left = 0;
    // The sleep ends when the Esc pause does: with 30 ms gone, a wait of 100 is cut to 20, and the
    // Esc is delivered on time.
    if (waitMs > left) waitMs = left;
  }
  pollfd pfd{TerminalInputFd(), POLLIN, 0};
  int r = ::poll(&pfd, 1, waitMs);
  if (r > 0) {
    char buf[512];
    // A hang-up without data makes poll return with no POLLIN; n = 0 then leads to the same end as
    // a read at end of file.
    ssize_t n = (pfd.revents & POLLIN) ? ::read(TerminalInputFd(), buf, sizeof buf) : 0;
    if (n > 0) {
      bool wasEmpty = K().pending.empty();
      K().pending.append(buf, static_cast<std::size_t>(n));
      std::string rest;
      Enqueue(Decode(K().pending, false, &rest));
      K().pending = rest;
      // Bytes that lengthen a sequence without finishing it do not restart the clock, so a slow
      // one cannot hold the keys back for longer than the pause.
      if (wasEmpty || rest.empty()) K().pendingSince = SteadyClock::now();
    } else if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
      // The terminal is gone: end as on a hang-up. While the program is
      // already ending, a key wait can never be answered: the exit chain
      // goes on without it.
      Halt(Ending() ? ExitCode() : 128 + SIGHUP);
    }
  }
  if (!K().pending.empty() && SteadyClock::now() - K().pendingSince >= std::chrono::milliseconds(kEscTimeoutMs)) {
    Enqueue(Decode(K().pending, true, nullptr));
    K().pending.clear();
  }
}

void DropMouseInFront() {
  while (!K().queue.empty() && K().queue.front().ev.mouse) K().queue.pop_front();
}

// Without a terminal no more input can be read, so waiting on would hang; the program ends with
// code 3 instead.
[[noreturn]] void ScriptExhausted() {
  std::fputs("key script exhausted\n", stderr);
  Halt(3);
}

// Waits for an event (keys only unless mouse), sleeping in short slices.
Decoded WaitFor(bool withMouse) {
  for (;;) {
    Present();
    Pump(0);
    if (!withMouse) DropMouseInFront();
    if (!K().queue.empty()) {
      Decoded d = K().queue.front();
      K().queue.pop_front();
      if (!d.ev.mouse) K().shift = d.shift;
      return d;
    }
    if (!TerminalInput()) ScriptExhausted();
    Pump(kWaitSliceMs);
  }
}

// A \p adds no byte: it notes the length of the output so far, where PushKeyScript cuts. Unknown
// escapes and a backslash at the end stay as written.
std::string UnescapeScript(std::string_view s, std::vector<std::size_t>& pauses) {
  std::string out;
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    switch (c) {
      case 'e': out += '\x1b'; break;
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      case 'p': pauses.push_back(out.size()); break;
      case 'x':
        if (i + 2 < s.size() + 0 && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
          out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
          i += 2;
        } else {
          out += "\\x";
        }
        break;
      default:
        out += '\\';
        out += c;
    }
  }
  return out;
}

}  // namespace

bool KeyAvailable() {
  Pump(0);
  DropMouseInFront();
  return !K().queue.empty();
}

bool PeekKeyWord(std::uint16_t& word) {
  if (!KeyAvailable()) return false;
  word = K().queue.front().ev.keyWord;
  return true;
}

std::uint16_t ReadKeyWord() { return WaitFor(false).ev.keyWord; }

void FlushKeys() {
  // What the terminal has already sent is read first, so that it is thrown away too. An unfinished
  // sequence stays in pending; if that were cleared, its later bytes would come as typed
  // characters.
  Pump(0);
  K().queue.clear();
}

bool KeysCanCome() { return TerminalInput() || KeyAvailable(); }

bool InputAvailable() {
  Pump(0);
  return !K().queue.empty();
}

bool PeekInput(InputEvent& ev) {
  if (!InputAvailable()) return false;
  ev = K().queue.front().ev;
  return true;
}

InputEvent ReadInput() { return WaitFor(true).ev; }

bool WaitInput(int ms) {
  Present();
  Pump(0);
  if (!K().queue.empty()) return true;
  if (!TerminalInput()) ScriptExhausted();
  // A negative time would make poll wait without end. False can come before ms is over, as when
  // only part of a sequence has arrived.
  Pump(ms < 0 ? 0 : ms);
  return !K().queue.empty();
}

void PauseWhenIdle(int ms) {
  const std::uint64_t files = FileOperations();
  // An unchanged count means no file work since the last call, so the program is only going round
  // waiting; a loop that reads or writes is not slowed down.
  const bool onlyWaiting = files == K().filesAtLastPoll;
  K().filesAtLastPoll = files;
  if (!onlyWaiting || ms <= 0) return;
  ++K().idlePauses;
  Present();
  if (TerminalInput()) Pump(ms);
  else SleepMs(ms);
}

int IdlePauses() { return K().idlePauses; }

// The event has no modifiers, so reading it sets CurrentShiftState to none held.
void PushKeyWord(std::uint16_t word) {
  Decoded d;
  d.ev.keyWord = word;
  K().queue.push_back(d);
}

void PushInput(const InputEvent& ev) {
  Decoded d;
  d.ev = ev;
  K().queue.push_back(d);
}

// The bytes are taken as complete: a sequence split over two calls comes out as separate keys.
void PushTerminalBytes(std::string_view bytes) { Enqueue(Decode(bytes, true, nullptr)); }

// Nothing is queued, but mouse reports in the bytes still change the held buttons that later mouse
// events carry.
std::vector<InputEvent> DecodeTerminalBytes(std::string_view bytes, bool escIsFinal, std::string* rest) {
  std::vector<InputEvent> out;
  for (const Decoded& d : Decode(bytes, escIsFinal, rest)) out.push_back(d.ev);
  return out;
}

void PushKeyScript(std::string_view script) {
  std::vector<std::size_t> pauses;
  std::string bytes = UnescapeScript(script, pauses);
  pauses.push_back(bytes.size());
  std::size_t from = 0;
  for (std::size_t p : pauses) {
    // Each piece is decoded as if time had passed after it: "\e[A" is Up, but "\e\p[A" is Esc, '['
    // and 'A'.
    if (p > from) PushTerminalBytes(std::string_view(bytes).substr(from, p - from));
    from = p;
  }
}

void LoadKeyScriptFromEnvironment() {
  if (K().scriptLoaded) return;
  K().scriptLoaded = true;
  if (const char* keys = std::getenv("DEPR_KEYS")) PushKeyScript(keys);
  if (const char* file = std::getenv("DEPR_KEYS_FILE")) {
    std::string data;
    // The file's bytes are taken as they are, with no backslash escapes, and follow the keys of
    // DEPR_KEYS.
    if (*file != '\0' && ReadWholeFile(file, data) == 0) PushTerminalBytes(data);
  }
}

ShiftState CurrentShiftState() { return K().shift; }

namespace {
// Holds what SetKeyboardFlags last stored; decoding keys does not change it.
std::uint8_t gKeyboardFlags = 0;
}
std::uint8_t KeyboardFlags() { return gKeyboardFlags; }
void SetKeyboardFlags(std::uint8_t flags) { gKeyboardFlags = flags; }

void EnableMouse(bool on) { SetTerminalMouseReporting(on); }

bool MouseAvailable() { return TerminalInput(); }

}  // namespace platform
