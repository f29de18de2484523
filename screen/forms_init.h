// Start-up and exit of the forms module.
#pragma once

namespace screen {

// Chains the exit procedure, empties READ's function-key procedures and the
// GET levels (level 1 current), sets GetsToSayAfterRead and InputColor, the
// country's letters (SetCountry(CountryCode)) and the video and cursor
// set-up. Error 217 "For GET table [SAYGET4]" when memory is short.
void SayGet4Init();
// Clears the GETs of every level and puts the start-up cursor back.
void SayGet4Exit();

}  // namespace screen
