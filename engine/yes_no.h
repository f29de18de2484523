// The engine's questions at the keyboard (Pack, CopyTo): the question is
// written at the cursor and keys are read through the base key reader until
// one is Y or N in either case.
#pragma once
#include <string>

namespace engine {

// True for Y, false for N; other keys (extended keys whole) are dropped.
bool AskYesNo(const std::string& question);

}  // namespace engine
