// The direct-video writers that the field tables and PromptAt use. They act on
// the current page: the real screen (the video buffer) or the cells of a
// virtual page (see base/virtual_screens.h). Columns and rows count from 1; a
// run past column 80 continues on the next row and stops at the page's end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/video.h"

namespace base {

// B000h on the monochrome display, else B800h; no retrace wait is ever needed.
extern std::uint16_t FastVideoSeg;
extern bool FastSnowWait;

// The page the writers act on. The real screen after DirectVideoInit.
void UseRealScreen();
void UseVirtualPage(platform::Cell* cells, std::size_t count);
bool OnRealScreen();

// s cut to 80 characters, at column x, row y, in MakeAttr(fg, bg).
void FastWriteStr(int x, int y, int fg, int bg, std::string_view s);
// Copies count cells from column x, row y on into buf (cells outside the page
// read as blanks 0720h), and back.
void CopyFromVideo(int x, int y, std::size_t count, platform::Cell* buf);
void CopyToVideo(int x, int y, std::size_t count, const platform::Cell* buf);

// Adapter queries: an EGA or VGA always answers; mode 7 on the monochrome
// display, else 3.
bool EgaVgaPresent();
std::uint8_t BiosVideoMode();

// The module's start-up: adapter segment, retrace decision, real screen current.
void DirectVideoInit();

}  // namespace base
