// The memo file (.DBT) of a table: 512-byte blocks, block 0 the header, each
// memo a run of lines ended by one 1Ah starting at the first byte of a block.
// One MemoFileRec per work area whose table has a memo file; every operation
// without a file argument acts on the current work area.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

constexpr std::int64_t kMemoBlockSize = 512;
constexpr std::int32_t kMemoBlockLimit = 4194304;  // block * 512 must stay a 32-bit value
constexpr std::int64_t kNewMemoFileSize = 513;

struct MemoFileRec {
  int Handle = -1;   // open read/write
  std::string Name;  // full path with extension DBT
};

// The module's error routine (the contract of base::SetBaseError).
void SetMemoError(int code, std::string_view text);

// The memo file of work area n (nullptr when it has none), and of the current one.
MemoFileRec* AreaMemo(std::uint8_t area);
MemoFileRec* CurrentMemo();

// name with its extension replaced by DBT in the letter case of name's own
// extension (upper case when it has none).
std::string MemoNameFor(const std::string& name);
// The current table's name with extension DBT.
std::string MemoFileName();

void OpenMemoFile(const std::string& tableName);
void CloseMemoFile();
void CreateMemoFile(const std::string& tableName);
// The whole of a new, empty memo file: block 0 naming block 1 as the next
// free one, then the end mark.
void NewMemoFileImage(std::uint8_t* out /* kNewMemoFileSize */);
// True, after error 1019, when the current area has no memo file.
bool CheckMemoField(const std::string& routine);

// The number of blocks the memo last read by ReadMemo spans (0: none read).
extern std::int32_t BlocksRead;

// Loads the memo at block into the MemoLineTable; false after an error.
bool ReadMemo(std::int32_t block);
// Writes the MemoLineTable as a new memo at the end of the file; its block,
// or 0 (nothing to write, or an error).
std::int32_t WriteMemo();
// Pads the file to a block boundary and positions at its end; the position,
// or -1 after an error.
std::int64_t SeekMemoEnd();
void UpdateMemoHeader();

// The same on a given memo file (recNo names the record in error 1003).
bool ReadMemoFrom(MemoFileRec& memo, std::int32_t block, std::int32_t recNo);
std::int32_t WriteMemoTo(MemoFileRec& memo);
std::int64_t SeekMemoEndOf(MemoFileRec& memo);
// updates: the number of header updates this one stands for (the block
// count of the last note read is added to the word at 32 once for each).
void UpdateMemoHeaderOf(MemoFileRec& memo, std::uint32_t updates = 1);

// Ends the program as a failed file operation of the run-time library does.
[[noreturn]] void MemoRunError(int code);

}  // namespace engine
