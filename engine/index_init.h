// The index module's start-up: empties its areas and settings, fills the
// IndexHooks slots through which the table engine calls it, and chains its
// exit procedure, which closes every index and erases what an interrupted
// build left. Runs after the table engine's initialisation.
#pragma once

namespace engine {

void Index4Init();
void Index4Exit();

}  // namespace engine
