// The memo module's start-up: fills the engine's memo slots and the forms
// module's memo-field slot. Runs after the table engine's initialisation.
#pragma once

namespace engine {

void MemoInit();

}  // namespace engine
