// Rewriting the current area's memo file with only the memos its records
// reference, each record getting the block of its memo's new copy.
#pragma once

namespace engine {

// The pack builds the new file in a work file beside the memo file (extension
// ".$$$") and then brings it into place in steps during which every record's
// block stays valid in the file at the memo file's name: a failure or a kill
// at any point loses no memo and attaches none to the wrong record.
void PackMemoFile();

// Called after every step of the pack that changes a file (nullptr: none);
// tests use it to stop the pack or look at the files between steps.
extern void (*PackProbe)();

}  // namespace engine
