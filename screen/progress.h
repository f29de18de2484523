// The progress window: a framed bar that grows while a batch program walks a
// table, optionally over a percentage scale. The program sets the window once
// (SetProgressWindow, SetProgressColors), opens it for the table of the
// current work area (StartProgress) and closes it (EndProgress). In between
// the table engine calls the read-progress slot (base::ProgressHook) before
// every record it reads, and the index build after every node it writes; the
// window counts a step whenever the watched table's record number changed
// (every second call while an index is built) and draws the bar.
#pragma once
#include <cstdint>
#include <string_view>

namespace screen {

// Non-zero: the last SetProgressWindow asked for a scale ("WITHSCALE" in its
// title; the keyword's position).
extern std::uint8_t WithScale;
// Shows the scale whatever the title (default false).
extern bool ScaleAlways;
// The bar character; DDh (default, a left half block) grows the bar in half
// cells drawn with full blocks and one half block.
extern std::uint8_t ProgressFill;

// The frame (columns and rows from 1, inclusive; dBASE row, column, row,
// column from 0 in the dBASE coordinate mode), its style and title; X1 = 254
// changes only the title, the scale request and the style. Default (10, 12)
// to (70, 14), style 1, no title.
void SetProgressWindow(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t frameStyle,
                       std::string_view title);
// Frame, title and scale colours, and the bar's (default 7 on 0 both). In
// half-cell mode the bar's background is the frame's.
void SetProgressColors(std::uint8_t frameFg, std::uint8_t frameBg, std::uint8_t barFg, std::uint8_t barBg);

// Opens the window for the current work area's table and fills the
// read-progress slot; nothing happens for an area without a table or with
// fewer than 2 records.
void StartProgress();
// Puts back what the window covered and empties the slot.
void EndProgress();

}  // namespace screen
