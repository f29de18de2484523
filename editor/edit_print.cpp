/*
 * Sends document lines to the printer port and edits the print settings. PrintDocument asks first,
 * checks the port and passes each line to PrintLineRetry, whose false result ends the job.
 * PrinterSettings borrows the screen library's form handling, so it saves the shared form and
 * window state and puts it back afterwards. Both work on the same settings, which take effect with
 * the next print.
 */
#include "editor/edit_print.h"

#include <string>

#include "base/key_input.h"
#include "base/number_text.h"
#include "base/printer.h"
#include "editor/edit_screen.h"
#include "editor/edit_state.h"
#include "engine/memo_lines.h"
#include "platform/printer_port.h"
#include "platform/textwin.h"
#include "screen/color_stack.h"
#include "screen/form_settings.h"
#include "screen/get_defs.h"
#include "screen/message_box.h"
#include "screen/read_gets.h"
#include "screen/windows.h"

namespace editor {

namespace {

// The port's number from 0 (LPT1).
int PortIndex() {
  // Only the first character counts: "2" gives 1, while an empty text or a digit outside 1 to 3
  // falls back to 0.
  int n = EditPrinterPort.empty() ? 1 : EditPrinterPort[0] - '0';
  return n >= 1 && n <= 3 ? n - 1 : 0;
}

}  // namespace

bool PrintLineRetry(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  // A line that failed part of the way is sent again from its first byte
  // the printer did not take.
  std::size_t sent = 0;
  // If "abc" with its CR LF makes 5 bytes and 2 are taken, the next try sends the 3 bytes from
  // offset 2, so nothing is printed twice.
  for (;;) {
    std::size_t taken = 0;
    const std::uint8_t status = platform::PrinterPortWriteBlock(PortIndex(), line.data() + sent, line.size() - sent, taken);
    sent += taken;
    if (platform::PrinterByteTaken(status)) return true;
    if (EditMessage("Printer not ready.;Retry or Abort?", "RA") == 'A') {
      platform::ClosePrinterPort(PortIndex());
      return false;
    }
  }
}

void PrintDocument(bool block) {
  std::uint8_t key = EditMessage(block ? "Print marked block? [Y/N]" : "Print document? [Y/N]", "YN\x1b");
  bool boxOpen = false;
  if (key == 'Y') {
    const int port = PortIndex();
    // LptReady counts ports from 1, the port functions from 0.
    if (!base::LptReady(static_cast<std::uint8_t>(port + 1))) {
      EditMessage("Printer not ready." + PressAnyKeyText, "");
    } else {
      const std::string margin(PrintLeftMargin, ' ');
      screen::MessageBox("Press ESCape to stop printing.", screen::kMsgNoWait);
      boxOpen = true;
      // Whole lines are printed; the block's columns play no part. If no block is on, the whole
      // document is printed even when one was asked for.
      std::uint32_t first = block && BlockOn ? BlkStartLine : 1;
      std::uint32_t last = block && BlockOn ? BlkEndLine : engine::LineCount;
      // Zero lines per page would divide by zero in the remainder below.
      const std::uint32_t perPage = PrintLinesPerPage > 0 ? PrintLinesPerPage : 1;
      bool ok = true;
      for (std::uint32_t i = 0; ok && i < PrintTopMargin; ++i) ok = PrintLineRetry("");
      for (std::uint32_t j = first; ok && j <= last; ++j) {
        if (base::KeyWaiting()) {
          std::uint8_t k = base::GetKey();
          if (k == 0 && base::KeyWaiting()) base::GetKey();
          // Esc moves the end to the current line, so this line is still printed and the form feed
          // below ejects its page.
          if (k == 27) last = j;
        }
        ok = PrintLineRetry(margin + LineText(static_cast<std::uint16_t>(j)));
        if (ok && (j % perPage == 0 || j == last)) {
          ok = PrintLineRetry("\f");
          for (std::uint32_t i = 0; ok && i < PrintTopMargin; ++i) ok = PrintLineRetry("");
        }
      }
      platform::ClosePrinterPort(port);
    }
  }
  if (boxOpen) screen::CloseMsgBox();
  DrawStatusLine();
  RedrawText();
}

void PrinterSettings() {
  const std::string left = screen::LeftDelimiter, right = screen::RightDelimiter;
  screen::LeftDelimiter.clear();
  screen::RightDelimiter.clear();
  // The port is a number field, so that the form itself refuses one
  // outside 1 to 3.
  std::uint8_t port = 1;
  if (!EditPrinterPort.empty() && EditPrinterPort[0] >= '1' && EditPrinterPort[0] <= '3')
    port = static_cast<std::uint8_t>(EditPrinterPort[0] - '0');
  // The form edits copies, so leaving it with Esc changes no setting.
  std::uint16_t top = PrintTopMargin, leftMargin = PrintLeftMargin, lines = PrintLinesPerPage;
  screen::MessageBox(std::string(30, ' ') + ";;;", screen::kMsgNoWait);
  int winX1 = platform::WindowLeft(), winY1 = platform::WindowTop();
  int winX2 = platform::WindowRight(), winY2 = platform::WindowBottom();
  // The form's positions count from the screen's corner, so the window is opened to the full
  // screen while it runs.
  platform::Window(1, 1, platform::kScreenCols, screen::ScreenRows());
  screen::PushColors();
  const ColorPair& c = CurrentColors.Pair[5];
  screen::SetColors(c.Fg, c.Bg, c.Fg, c.Bg);
  screen::SetInputColor(c.Fg, c.Bg);
  const bool escape = screen::EscapeOn;
  screen::EscapeOn = true;
  // Fields of a form that is already active are set aside on their own level; otherwise ReadGets
  // would take them in with these.
  const bool ownLevel = screen::GetCount() > 0;
  if (ownLevel) screen::PushGetLevel();
  const int row = screen::LastBoxRow;
  const std::string title = "Printer Settings";
  screen::Say(40 - static_cast<int>(title.size()) / 2, row, title);
  screen::SayGet(27, row + 1, "LPT Printer Port........: ", screen::GetVar(port), screen::GetByte, 1, 0);
  // Applies to the field just added, so it must directly follow the port's SayGet; the range after
  // the last field works the same way.
  screen::SetRange("1", "3");
  screen::SayGet(27, row + 2, "Top Margin (lines)......: ", screen::GetVar(top), screen::GetWord, 2, 0);
  screen::SayGet(27, row + 3, "Left Margin (characters): ", screen::GetVar(leftMargin), screen::GetWord, 2, 0);
  screen::SayGet(27, row + 4, "Lines per Page..........: ", screen::GetVar(lines), screen::GetWord, 2, 0);
  screen::SetRange("1", "99");
  screen::ReadGets();
  // Result 2 means the form was given up. Port and page length are checked once more before they
  // are stored.
  if (screen::ReadResult != 2) {
    if (port >= 1 && port <= 3) EditPrinterPort = std::string(1, static_cast<char>('0' + port));
    PrintTopMargin = top;
    PrintLeftMargin = leftMargin;
    if (lines >= 1 && lines <= 99) PrintLinesPerPage = lines;
  }
  if (ownLevel) screen::PopGetLevel();
  else screen::ClearGets();
  screen::PopColors();
  platform::Window(winX1, winY1, winX2, winY2);
  screen::EscapeOn = escape;
  screen::CloseMsgBox();
  screen::LeftDelimiter = left;
  screen::RightDelimiter = right;
  DrawStatusLine();
}

}  // namespace editor
