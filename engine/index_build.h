// Index building: the keys of every record sorted (in memory pages that spill
// into the sort file when the workspace is exceeded) and written as a
// balanced tree. The new tree goes to a temporary file beside the index and
// replaces the index only when it is complete and on disk.
#pragma once
#include <string>

#include "base/hooks.h"

namespace engine {

// The name of the sort file the build spills into, in the current directory.
extern const char* const kSortFileName;

// True from the start of a build to its end (the progress scale counts every
// second call while it is set).
extern bool IndexBuildInProgress;

// Creates the index file for the current area's table and opens it as order 1.
void INDEX_ON(base::KeyMakerProc keyMaker, const std::string& name);
// Creates the index file (options in the name); it is not left open.
void MakeIndex(base::KeyMakerProc keyMaker, const std::string& name);
// Rebuilds every open index of the current area.
void REINDEX();

// Closes and erases the sort file and the new tree's temporary file that an
// interrupted build left (exit procedure).
void EraseLeftoverBuildFiles();

}  // namespace engine
