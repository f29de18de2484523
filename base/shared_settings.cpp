/*
 * Constant initialisers give these settings their defaults before any dynamic initialisation can
 * read them.
 */
#include "base/shared_settings.h"

namespace base {

bool DbaseCoords = false;
std::uint8_t SayColor = 0x07;
std::uint8_t InputColor = 0;
bool InsertMode = false;
bool EscapeOn = false;
std::uint8_t MessageRow = 1;

bool BoxClearOn = true;
std::uint8_t ExplodeMode = 2;
std::uint8_t ExplodeDelay = 20;

}  // namespace base
