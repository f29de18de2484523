// The printer page buffer: a page of PageWidth x PageLines characters composed
// in memory in any order (AtPrint), then printed in one go through the printer
// device (base/printer.h). Printer control sequences can be put inside the
// text between two ControlDelimiter characters: they take no column on the
// page and are sent just before the character of the column where they stand.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

// An embedded control sequence: sent just before the character at (Col, Row).
struct PrintControl {
  int Col = 0;
  int Row = 0;
  std::string Text;
};

// The size of the next page made: a page that exists keeps the size it was
// made with until it is freed, whatever is assigned here meanwhile.
extern std::uint16_t PageWidth;     // characters per row, default 80
extern std::uint16_t PageLines;     // rows per page, default 66
extern std::uint16_t ControlCount;  // controls of the page
constexpr char ControlDelimiter = '\0';

// FreePage, then the new size.
void SetPageSize(std::uint16_t width, std::uint16_t lines);

// Puts text on the page at column col and row row (from 1), creating a blank
// page first when there is none. Characters outside the page are dropped;
// blanks overwrite too. A control sequence inside the text lands before the
// page character that follows it. No memory for the page: error 217
// "[AtPrint]" (nothing of the call is stored); for a control: 217
// "[AtPrint/AtPrintControl]".
void AtPrint(int col, int row, std::string_view text);

// With a page: prints it (FlushPage) and frees it; no form feed is sent, the
// page's rows fill the sheet. Without a page: sends a form feed, asking
// "Abort, Retry, or Ignore?" on the top row while the printer is not available.
void EJECT();

// Prints the page with PrinterOn set for the duration: every row, blank ones
// included, trailing blanks cut, CR LF after each; a row with controls is
// printed to the full page width.
void FlushPage();

// Frees the page and its controls; the next AtPrint starts a blank page.
void FreePage();

}  // namespace base
