// Screen pages: the real screen (page 0) and up to ten virtual pages with a
// cursor record each; rectangle save and restore on the current page; the
// cursor routines; and PromptAt, a one-line prompt that reads one key and
// leaves the screen as it was. The programs never select a virtual page.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/video.h"

namespace base {

constexpr int kVirtualPages = 10;

struct PageCursorRecord {
  std::uint8_t col = 0, row = 0, start = 0, end = 0;
};

// 0 = the real screen; 1 to 10 a virtual page (any other value: no page, so
// nothing is written and reads give blanks).
extern std::uint8_t CurrentPage;
// Cursor records of pages 1 to 10 (index 0 is page 1).
extern PageCursorRecord PageCursors[kVirtualPages];
// This module's own error word: 0 none, 11 PromptAt refused.
extern std::uint16_t PageError;
// The real screen's cursor lines as ResetPages found them.
extern std::uint8_t StartupCursorStart, StartupCursorEnd;

// Copies rows y1 to y2, columns x1 to x2 of the current page into buf, row by
// row (buf is resized to the rectangle), and back. Nothing when y2 < y1 or
// x2 < x1; RestoreRect restores no more cells than buf holds.
void SaveRect(int x1, int y1, int x2, int y2, std::vector<platform::Cell>& buf);
void RestoreRect(int x1, int y1, int x2, int y2, const std::vector<platform::Cell>& buf);

// Real screen: the cursor goes to column x, row y of the current text window.
// Virtual page: x and y are stored in the page's record.
void PageGotoXY(int x, int y);
// Real screen: the absolute cursor column and row and the cursor's start and
// end lines (low 4 bits each). Virtual page: from the page's record.
void GetPageCursor(int& x, int& y, int& start, int& end);
void SetPageCursor(int start, int end);
// Block: lines 0 to 13 on monochrome, 0 to 7 on colour. Underline: 12 to 13,
// 6 to 7.
void BlockCursor();
void UnderlineCursor();

// Shows text (cut to 80 characters) at column x, row y in MakeAttr(fg, bg),
// reads one key or mouse code (ReadKeyMouse) into key and restores the cells.
// Refused with PageError 11 unless the real screen is current.
void PromptAt(int x, int y, int fg, int bg, std::string_view text, std::uint8_t& key);

// Clears the page records, makes the real screen current, reads its cursor.
void ResetPages();
// The module's start-up: ResetPages, PageError := 0.
void VirtualScreensInit();

}  // namespace base
