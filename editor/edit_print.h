// Printing the document or the block's lines on the printer port LPT1 to
// LPT3 (EditPrinterPort), with a top margin, a left margin and a form feed
// every PrintLinesPerPage document lines, and the printer settings form.
// The port is reached through its sink (platform/printer_port.h: LPT1=file
// or LPT1=|command), never through a file of the port's name. Esc while
// printing ends the page and stops; a byte the printer does not take asks
// "Printer not ready.;Retry or Abort?".
#pragma once
#include <string_view>

namespace editor {

// The block's lines when block is set, else the whole document.
void PrintDocument(bool block);
// Port, margins and page length in a small form.
void PrinterSettings();
// Writes text and CR LF to the printer, asking to retry while it fails;
// false after Abort.
bool PrintLineRetry(std::string_view text);

}  // namespace editor
