// Index orders: which indexes are open in which work area and which one
// controls the area; opening, switching and closing them. The module's
// start-up, exit procedure and slots are in engine/index_init.h.
#pragma once
#include <cstdint>
#include <string>

#include "base/hooks.h"

namespace engine {

// Opens the index as that order (1..16) of the current area; an empty name
// only closes the order. Options in the name: " NOCACHE", " SOUNDEX",
// " DESCENDING".
void SET_INDEX_TO(base::KeyMakerProc keyMaker, const std::string& name, int order);
// Makes that order the controlling one.
void SET_ORDER_TO(int order);
// The selected order, 0 when no index is open.
std::uint8_t CurrentOrder();
void IndexProgressOff();

// Closes one order (position in the area's arrangement) and all of an area.
void CloseIndex(int area, int order);
void CloseIndexes();  // of the current area

}  // namespace engine
