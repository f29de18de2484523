// The document's files: loading a text file as the document or reading one in
// at the cursor as a new block, saving under the current name or a new one,
// writing the marked block, and the prompts for names, the default
// directory and the default extension.
//
// Lines are read with CR LF, LF or CR ends and written with CR LF, without
// their trailing blanks. A save writes the whole text to a new file beside
// the target and only when that file is complete and on disk is the old file
// kept as .BAK (unless NOBACKUP) and the new one renamed into its place, so a
// failed save leaves the old file as it was, and the document stays in the
// editor, still marked modified.
#pragma once
#include <cstdint>
#include <string>

namespace editor {

extern std::string LastBlockFile;  // the last file a block was written to

// Loads the text file FileName into the document (true when it was read).
bool LoadDocument();
// Saves the document to FileName (false: nothing was written, or the user
// cancelled the name prompt; SaveCancelled tells which).
bool SaveDocument();
extern bool SaveCancelled;

// Empties the document and reads name into it.
void LoadFile(const std::string& name);
// Inserts the file's text at the cursor as the new block.
void ReadTextFile(const std::string& name);
// "Load File:" (readBlock false) or "Load Block:".
void LoadFileDialog(bool readBlock);
// Kind 0 the block, 1 save as, 2 save: true when written or nothing to do.
bool WriteDocument(std::uint8_t kind);
// The save-name prompt; result empty when cancelled.
void AskFileName(std::string& result, const std::string& defaultName, std::uint8_t kind);
// An existing file, or a name under which a file can be created.
bool ValidDosName(const std::string& name);
void AskDefaultDirectory();
void AskDefaultExtension();

// The name with the extension BAK.
std::string BackupName(const std::string& name);
// The name with DefaultExtension when its last part has no extension.
std::string WithDefaultExtension(const std::string& name);
// The name with the current directory in front when it has no directory
// from the root.
std::string FullPathOf(const std::string& name);

// The current directory at the start of the edit, put back at its end.
void KeepCurrentDirectory();
void RestoreCurrentDirectory();

}  // namespace editor
