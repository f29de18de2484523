// The file layer: paths with '/', existing names found whatever their case,
// results as DOS error codes (0 success, the codes below otherwise). Handles
// are small integers; -1 is none.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The DOS error codes of the file layer.
constexpr int kDosFileNotFound = 2;
constexpr int kDosPathNotFound = 3;
constexpr int kDosTooManyFiles = 4;
constexpr int kDosAccessDenied = 5;
constexpr int kDosInvalidHandle = 6;
constexpr int kDosNoMemory = 8;
constexpr int kDosInvalidAccess = 12;
constexpr int kDosNotSameDevice = 17;
constexpr int kDosNoMoreFiles = 18;
constexpr int kDosSharingViolation = 32;
constexpr int kDosFileExists = 80;
constexpr int kDosReadPastEnd = 100;  // "Disk read error", also a failed read
constexpr int kDosWriteFault = 101;
constexpr int kDosNegativeSeek = 131;

// The path of an existing file or directory matching name: the name itself when
// it exists, else the first entry of its directory whose name equals it
// ignoring case (each directory component is matched the same way). A name
// with '\' separators is taken with '/'. Nothing found: the name as given
// (with '/'), so that a new file is created as the program spells it.
std::string ResolvePath(const std::string& name);

int DosErrorFromErrno(int err);

enum class OpenMode { Read, Write, ReadWrite };
int FileOpen(const std::string& name, OpenMode mode, int& handle);
int FileCreate(const std::string& name, int& handle);  // truncates or creates
// Creates a new file that must not exist yet (no link followed): 5 when a
// file, directory or link of that name is there.
int FileCreateNew(const std::string& name, int& handle);
int FileClose(int handle);
// Reads up to count bytes; got tells how many came (short at the end).
int FileRead(int handle, void* buf, std::size_t count, std::size_t& got);
// All or 101 (6 for a bad handle, 5 access denied). A safe point for signals
// once the bytes are written (PollSignals; nothing while they are held).
int FileWrite(int handle, const void* buf, std::size_t count);
int FileSeek(int handle, std::int64_t pos);  // a negative position: 131
// Positioned transfers: one system call each, the handle's position left as
// it was; codes as FileRead and FileWrite (131 for a negative position).
int FileReadAt(int handle, std::int64_t pos, void* buf, std::size_t count, std::size_t& got);
int FileWriteAt(int handle, std::int64_t pos, const void* buf, std::size_t count);
// FileReadAt for walks through a file: a read that starts where the handle's
// last read ended, or ends where it began, reads a block of kReadAheadBytes
// ahead (or behind) once, and the reads after it inside the block come from
// memory. A write to the file through any handle of this process goes into
// the block too (a failed one drops it), a truncation or close drops it, so
// a read never gives bytes the file does not hold. A failing block read
// falls back to the read asked for, whose result is the one reported.
constexpr std::size_t kReadAheadBytes = 65536;
int FileReadAhead(int handle, std::int64_t pos, void* buf, std::size_t count, std::size_t& got);
int FileTell(int handle, std::int64_t& pos);
int FileSize(int handle, std::int64_t& size);
int FileTruncate(int handle, std::int64_t size);
int FileCommit(int handle);  // fsync
// An advisory lock held by one open of a file at a time (a table open for
// writing), released when that handle is closed. 0, or 32 (sharing
// violation) when another open, in this program or another, holds it; a file
// system without such locks gives 0.
int FileLockExclusive(int handle);
// Commits the directory that holds path (a rename in it is then on disk).
int FileCommitDirectory(const std::string& path);
// Gives the file of handle `to` the permission bits of the file of `from`.
int FileCopyPermissions(int from, int to);
// Gives the file of handle `to` the owner and group of the file of `from`:
// 0, or 5 when the system does not allow it (another user's file).
int FileCopyOwner(int from, int to);

// Where a save of name must write so that every name of the file sees the
// new text: the file a chain of symbolic links ends at (name itself, found
// as ResolvePath finds it, when it is no link); whether it exists, whether
// it may be written (it opens for writing and is not read-only), and its
// number of hard links. 0, or the DOS code (a link loop: 3).
struct SaveTarget {
  std::string path;
  bool exists = false;
  bool writable = false;
  std::uint64_t links = 0;
};
int FileSaveTarget(const std::string& name, SaveTarget& target);
int FileErase(const std::string& name);
int FileRename(const std::string& from, const std::string& to);  // replaces 'to'
// Renames the file from (found as ResolvePath finds it) to exactly the name
// to, replacing a file of that very name only: a file whose name differs
// from it in case alone is another file and stays.
int FileRenameExact(const std::string& from, const std::string& to);
bool FileExists(const std::string& name);
bool IsReadOnly(const std::string& name);
// Free bytes on the file system holding path (statvfs); -1 when unknown.
std::int64_t FreeSpace(const std::string& path);

// A new empty temporary file beside target (same directory), created safely
// (O_EXCL, never an existing file); its name is the target's stem, '-', six
// hex digits and ext (".$$$", say). Returns 0 and the handle, or the DOS code.
int CreateTempBeside(const std::string& target, const std::string& ext, std::string& name, int& handle);
// Erases the files CreateTempBeside(target, ext) made that are still there
// (left by a run that ended before it could remove them). Only for a file
// that no other program replaces at the same time.
void EraseTempsBeside(const std::string& target, const std::string& ext);

// The work file of an operation that rebuilds target (an index build, a memo
// pack): a new empty file beside it, created as CreateTempBeside does, named
// for the target's whole file name, '-', six hex digits and ".$$$"
// ("HIST.DBT-1a2b3c.$$$"). Work files of the same target that an interrupted
// run left behind are erased first: while the target's table is open for
// writing, no other program works on it.
int CreateWorkFile(const std::string& target, std::string& name, int& handle);

// A work file made by CreateWorkFile, closed and erased at the end of the
// scope unless Keep was called (it has been renamed over its target). Its
// name and handle live in the guard, or in variables the caller names (for a
// clean-up at exit that does not run the scope's end).
struct WorkFileGuard {
  WorkFileGuard() : name(ownName), handle(ownHandle) {}
  WorkFileGuard(std::string& nameVar, int& handleVar) : name(nameVar), handle(handleVar) {}
  ~WorkFileGuard() {
    if (handle >= 0) FileClose(handle);
    if (!kept && !name.empty()) FileErase(name);
    handle = -1;
    name.clear();
  }
  WorkFileGuard(const WorkFileGuard&) = delete;
  WorkFileGuard& operator=(const WorkFileGuard&) = delete;
  // 0 or the DOS code; on a failure the guard holds no file.
  int Create(const std::string& target) {
    int rc = CreateWorkFile(target, name, handle);
    if (rc != 0) {
      name.clear();
      handle = -1;
    }
    return rc;
  }
  void Keep() { kept = true; }

 private:
  std::string ownName;
  int ownHandle = -1;

 public:
  std::string& name;
  int& handle;

 private:
  bool kept = false;
};

// Directory search with DOS wildcards: '*' any run of characters, '?' one
// character or none where the name (or its part before the dot) has ended,
// letters whatever their case; a pattern ending in ".*" also matches names
// without a dot, so "*.*" matches every name. Names come in a fixed order
// (sorted ignoring case); "." and ".." are never reported. A pattern without
// a name part means "*.*".
struct SearchRec {
  std::string name;       // the entry's name as it is on disk
  std::int64_t size = 0;
  bool directory = false;
  std::vector<std::string> pending;  // internal: names still to report
  std::string dir;                   // internal
};
int FindFirst(const std::string& pattern, bool withDirectories, SearchRec& rec);  // 0 or 18 (no more files) / 3
int FindNext(SearchRec& rec);
bool MatchesDosWildcard(const std::string& pattern, const std::string& name);

// Reads a whole file (for small text files); 0 or the DOS code.
int ReadWholeFile(const std::string& name, std::string& data);

// Reads and writes done so far (FileRead, FileWrite): tells a loop that works
// on files from one that only waits.
std::uint64_t FileOperations();

// A test's fault point: when set, called before every write, truncation and
// rename, so that a test can stop the program at that instant and look at
// what a crash there leaves.
extern void (*BeforeFileChange)();

// Simulated file faults for tests; one at a time, it stays until changed.
// While one is set, the reads (FileRead, FileReadAt, FileReadAhead) or the
// writes (FileWrite, FileWriteAt, FileTruncate) of every open file whose
// name matches `name` fail with `code`, from the `fromCall`-th such call on
// (counted from when the fault was set; 1 is the first), and leave the file
// untouched. The name is matched against the last part of the path the file
// was opened or created with, ignoring case, with DOS wildcards ("*.$$$"
// matches every work file). Clear with ClearFileFault; FileFaultCalls tells
// how many matching calls came since the fault was set (failed or not), so
// that a test can run every step of an operation once.
enum class FileAccess { Read, Write };
void SimulateFileFault(const std::string& name, FileAccess access, int fromCall, int code);
void ClearFileFault();
int FileFaultCalls();

}  // namespace platform
