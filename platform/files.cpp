// The file layer over POSIX: case-insensitive lookup, DOS error codes.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/presenter.h"
#include "platform/process.h"

namespace platform {

void (*BeforeFileChange)() = nullptr;

namespace {

// Calls refused by a simulated fault return before they are counted; a read served from a block in
// memory counts like one from disk.
std::uint64_t g_fileOperations = 0;

// Counts a read or write. Every 16th one also lets the screen be shown (at
// most every 50 ms), so batch work over files keeps the terminal up to date
// without a clock read on every record.
void CountOperation() {
  // The low four bits are zero at 16, 32, 48 and so on.
  if ((++g_fileOperations & 15) == 0) PresentThrottled();
}

// What the layer keeps per handle for positioned reads: the file's identity
// (found once), the last read's range, and the block read ahead.
struct HandleState {
  bool idKnown = false;
  dev_t dev = 0;
  ino_t ino = 0;
  // -1 matches no request, since positions are checked to be 0 or more before they are compared;
  // the first read of a handle thus never looks like a step of a walk.
  std::int64_t lastStart = -1;
  std::int64_t lastEnd = -1;
  bool hasBlock = false;
  std::int64_t blockStart = 0;
  std::vector<char> block;  // the bytes the file held there (short at its end)
  std::string name;         // the last part of the path it was opened with
};
std::vector<HandleState> g_handles;  // by handle
// Must equal the number of entries with hasBlock set: FileReadAhead raises it, DropBlock lowers
// it. While it is zero, AfterWrite returns at once.
int g_blocks = 0;                    // handles holding a block

// Makes the entry if the table is too short. The pointer is good only until the table grows again,
// so it must not be kept across a call for a larger handle.
HandleState* StateOf(int handle) {
  if (handle < 0) return nullptr;
  auto i = static_cast<std::size_t>(handle);
  if (i >= g_handles.size()) g_handles.resize(i + 1);
  return &g_handles[i];
}

void DropBlock(HandleState& h) {
  if (!h.hasBlock) return;
  h.hasBlock = false;
  h.block.clear();  // the room stays for the next block of the handle
  --g_blocks;
}

// A new, closed or reused handle starts with nothing remembered.
void ForgetHandle(int handle) {
  if (handle < 0 || static_cast<std::size_t>(handle) >= g_handles.size()) return;
  HandleState& h = g_handles[static_cast<std::size_t>(handle)];
  // The block goes through DropBlock first: overwriting the entry alone would leave g_blocks too
  // high.
  DropBlock(h);
  h = HandleState{};
}

// The test's simulated fault (SimulateFileFault).
struct FileFault {
  bool on = false;
  std::string name;
  FileAccess access = FileAccess::Write;
  int fromCall = 1;
  int code = 0;
  int calls = 0;
};
FileFault g_fault;

// A new handle of the file at path: remembered with its name.
int Opened(int fd, const std::string& path) {
  // The system hands out closed descriptor numbers again, so what an earlier file left under this
  // number must go before the new name is stored.
  ForgetHandle(fd);
  std::size_t slash = path.rfind('/');
  StateOf(fd)->name = slash == std::string::npos ? path : path.substr(slash + 1);
  return fd;
}

// The fault's code for this call on handle, or 0.
int SimulatedFault(int handle, FileAccess access) {
  if (!g_fault.on || access != g_fault.access) return 0;
  if (handle < 0 || static_cast<std::size_t>(handle) >= g_handles.size()) return 0;
  if (!MatchesDosWildcard(g_fault.name, g_handles[static_cast<std::size_t>(handle)].name)) return 0;
  // Only calls that passed the access and name tests are counted. With fromCall 3 the first two
  // give 0, the third and those after it give the code.
  return ++g_fault.calls >= g_fault.fromCall ? g_fault.code : 0;
}

// Device and inode together identify a file, so two handles opened separately on the same file
// compare equal. The pair is kept because a handle refers to the same file until it is closed.
bool IdentityOf(int handle, HandleState& h) {
  if (!h.idKnown) {
    struct stat st {};
    if (::fstat(handle, &st) != 0) return false;
    h.dev = st.st_dev;
    h.ino = st.st_ino;
    h.idKnown = true;
  }
  return true;
}

// Keeps every block of the file written through handle true to the file:
// the bytes of a write that succeeded go into the blocks it overlaps; after
// a failed write, a write at an unknown position or a truncation (pos -1)
// the blocks of the file are dropped.
void AfterWrite(int handle, std::int64_t pos, const void* buf, std::size_t count, bool ok) {
  // A write of no bytes leaves the blocks as they are. FileTruncate has no bytes to pass and gives
  // a count of 1 to get past this test.
  if (g_blocks == 0 || count == 0) return;
  HandleState* w = StateOf(handle);
  bool known = w && IdentityOf(handle, *w);
  for (HandleState& h : g_handles) {
    if (!h.hasBlock) continue;
    if (known && !(h.idKnown && h.dev == w->dev && h.ino == w->ino)) continue;
    auto end = static_cast<std::int64_t>(h.blockStart + static_cast<std::int64_t>(h.block.size()));
    auto wend = pos + static_cast<std::int64_t>(count);
    if (!ok || pos < 0) {
      DropBlock(h);
      continue;
    }
    // The overlap of the write and the block. A block of 500 bytes at 1000 ends at 1500; a write
    // of 200 bytes at 1400 ends at 1600, so from is 1400 and to is 1500, and 100 bytes go in at
    // offset 400 of the block.
    std::int64_t from = std::max(pos, h.blockStart), to = std::min(wend, end);
    if (from < to)
      std::memcpy(h.block.data() + (from - h.blockStart), static_cast<const char*>(buf) + (from - pos),
                  static_cast<std::size_t>(to - from));
  }
}

// Reads count bytes (fewer at the end of the file) at pos, or at the
// handle's position when pos is negative.
int ReadAll(int handle, std::int64_t pos, char* p, std::size_t count, std::size_t& got) {
  got = 0;
  // One system call may bring fewer bytes than asked for, so the loop goes on until count is
  // reached or a read gives zero, the end of the file. After an error got still tells how many
  // bytes came before it.
  while (got < count) {
    ssize_t n = pos < 0 ? ::read(handle, p + got, count - got)
                        : ::pread(handle, p + got, count - got, static_cast<off_t>(pos + static_cast<std::int64_t>(got)));
    if (n < 0) {
      if (errno == EINTR) continue;
      // DosErrorFromErrno turns EIO into the write fault, so a failed read gets its own code here.
      return errno == EIO ? kDosReadPastEnd : DosErrorFromErrno(errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

void FileChangeProbe() {
  if (BeforeFileChange != nullptr) BeforeFileChange();
}

int WriteRefused(int handle);

// Writes all count bytes at pos, or at the handle's position when pos is
// negative; 0 or the DOS code.
int WriteAll(int handle, std::int64_t pos, const char* p, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = pos < 0 ? ::write(handle, p + done, count - done)
                        : ::pwrite(handle, p + done, count - done, static_cast<off_t>(pos + static_cast<std::int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      // EBADF comes both for a handle that is not open and for one opened read-only; WriteRefused
      // tells them apart. Failures other than a refused access, a full disk among them, become
      // 101.
      return errno == EBADF                      ? WriteRefused(handle)
             : errno == EACCES || errno == EPERM ? kDosAccessDenied
                                                 : kDosWriteFault;
    }
    // Without this a write that takes no bytes would repeat for ever.
    if (n == 0) return kDosWriteFault;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// Folds A to Z only, whatever the locale; other bytes, such as those of accented letters, must
// match exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool LessNoCase(const std::string& a, const std::string& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    char x = Lower(a[i]), y = Lower(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Names equal but for case are ordered by their bytes, capitals first, so the order is the same
  // whatever order the directory gives them in.
  return a < b;
}

std::string Slashes(const std::string& name) {
  std::string s = name;
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The names in a directory, "." and ".." left out, in a fixed order.
bool ListDirectory(const std::string& dir, std::vector<std::string>& names) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return false;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    names.push_back(n);
  }
  ::closedir(d);
  // readdir promises no order. Sorting makes ResolvePath choose the same entry each time when
  // several differ only in case, and gives FindFirst its order.
  std::sort(names.begin(), names.end(), LessNoCase);
  return true;
}

// Splits a path into its directory part (with the trailing '/', or empty) and
// its last component.
void SplitPath(const std::string& path, std::string& dir, std::string& base) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir.clear();
    base = path;
  } else {
    dir = path.substr(0, slash + 1);
    base = path.substr(slash + 1);
  }
}

std::string DirForOpen(const std::string& dir) { return dir.empty() ? std::string(".") : dir; }

// ENOENT means "path not found" (3) when the directory itself is missing.
// A write refused by the handle: 5 (access denied) when it is open but not
// for writing (a table opened read-only), 6 when it is no open handle at all.
int WriteRefused(int handle) {
  // F_GETFL fails on a handle that is not open, which leaves flags at -1 and leads to code 6.
  int flags = ::fcntl(handle, F_GETFL);
  if (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) return kDosAccessDenied;
  return kDosInvalidHandle;
}

// Takes the errno of a failed call on path. For "data/x.dbf", ENOENT gives 3 when "data" is
// missing or no directory, and 2 when it is there. A path without a directory part gives 2.
int OpenError(int err, const std::string& path) {
  if (err == ENOENT) {
    std::string dir, base;
    SplitPath(path, dir, base);
    if (!dir.empty() && !IsDirectory(dir)) return kDosPathNotFound;
    return kDosFileNotFound;
  }
  return DosErrorFromErrno(err);
}


}  // namespace

// Rebuilds the path one component at a time in out, taking the exact spelling where it exists and
// else searching the directory reached so far. With "data/HIST.DBF" on disk, "DATA\hist.dbf" first
// becomes "DATA/hist.dbf", then "data/" and at last "data/HIST.DBF". The callers rely on it to
// reach an existing file instead of making a second one that differs only in case.
std::string ResolvePath(const std::string& name) {
  std::string path = Slashes(name);
  if (path.empty() || Exists(path)) return path;
  std::string out;
  std::size_t pos = 0;
  if (path[0] == '/') {
    out = "/";
    pos = 1;
  }
  while (pos <= path.size()) {
    std::size_t next = path.find('/', pos);
    bool last = next == std::string::npos;
    std::string comp = path.substr(pos, last ? std::string::npos : next - pos);
    std::string candidate = out + comp;
    // An empty component comes from a leading, doubled or trailing '/'; it is kept as it stands,
    // like "." and "..", and not searched for.
    if (comp.empty() || comp == "." || comp == ".." || Exists(candidate)) {
      out = candidate;
    } else {
      std::vector<std::string> names;
      std::string found;
      if (ListDirectory(DirForOpen(out), names)) {
        for (const std::string& n : names)
          if (EqualNoCase(n, comp)) {
            found = n;
            break;
          }
      }
      // The components found so far keep their spelling on disk; from the first one missing,
      // nothing below it can exist, so the search stops.
      if (found.empty()) return out + path.substr(pos);  // the rest as given
      out += found;
    }
    if (last) break;
    out += '/';
    pos = next + 1;
  }
  return out;
}

int DosErrorFromErrno(int err) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case ENOTEMPTY:
    case EBUSY: return kDosAccessDenied;
    case EBADF: return kDosInvalidHandle;
    case ENOMEM: return kDosNoMemory;
    case EINVAL: return kDosInvalidAccess;
    case EXDEV: return kDosNotSameDevice;
    case EEXIST: return kDosFileExists;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
    case EPIPE:
    case EIO: return kDosWriteFault;
    // An errno without an entry still gives a failure code, so it cannot pass for success.
    default: return kDosAccessDenied;
  }
}

int FileOpen(const std::string& name, OpenMode mode, int& handle) {
  handle = -1;
  std::string path = ResolvePath(name);
  int flags = mode == OpenMode::Read ? O_RDONLY : mode == OpenMode::Write ? O_WRONLY : O_RDWR;
  int fd;
  do fd = ::open(path.c_str(), flags | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return OpenError(errno, path);
  // A directory can be opened for reading, so the open alone does not refuse it; the handle is
  // closed again before the caller sees it.
  if (IsDirectory(path)) {
    ::close(fd);
    return kDosAccessDenied;
  }
  handle = Opened(fd, path);
  return 0;
}

int FileCreate(const std::string& name, int& handle) {
  handle = -1;
  // When a file of this name exists in another case, its path comes back and that file is emptied,
  // so no second one appears beside it.
  std::string path = ResolvePath(name);
  int fd;
  do fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return OpenError(errno, path);
  handle = Opened(fd, path);
  return 0;
}

int FileCreateNew(const std::string& name, int& handle) {
  handle = -1;
  // Resolving first extends the test to other spellings: with "new.dbf" on disk, "NEW.DBF" leads
  // to that file, and O_EXCL then refuses it.
  std::string path = ResolvePath(name);
  int fd;
  do fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == EEXIST ? kDosAccessDenied : OpenError(errno, path);
  handle = Opened(fd, path);
  return 0;
}

int FileClose(int handle) {
  if (handle < 0) return kDosInvalidHandle;
  // Done before the close, while the number still belongs to this file, and kept even when the
  // close reports an error.
  ForgetHandle(handle);
  if (::close(handle) != 0 && errno != EINTR) return DosErrorFromErrno(errno);
  return 0;
}

int FileRead(int handle, void* buf, std::size_t count, std::size_t& got) {
  got = 0;
  if (handle < 0) return kDosInvalidHandle;
  if (int fault = SimulatedFault(handle, FileAccess::Read)) return fault;
  CountOperation();
  return ReadAll(handle, -1, static_cast<char*>(buf), count, got);
}

int FileWrite(int handle, const void* buf, std::size_t count) {
  if (handle < 0) return kDosInvalidHandle;
  // Comes before the simulated fault and the write, so the hook sees the file as it was before
  // this call.
  FileChangeProbe();
  if (int fault = SimulatedFault(handle, FileAccess::Write)) return fault;
  CountOperation();
  int result = WriteAll(handle, -1, static_cast<const char*>(buf), count);
  // The position of a sequential write is not known here, so the blocks of the file are dropped
  // rather than patched.
  AfterWrite(handle, -1, buf, count, false);
  // A safe point: the write is complete (a held section waits).
  PollSignals();
  return result;
}

namespace {

int ReadAt(int handle, std::int64_t pos, void* buf, std::size_t count, std::size_t& got) {
  CountOperation();
  return ReadAll(handle, pos, static_cast<char*>(buf), count, got);
}

}  // namespace

int FileReadAt(int handle, std::int64_t pos, void* buf, std::size_t count, std::size_t& got) {
  got = 0;
  if (handle < 0) return kDosInvalidHandle;
  if (pos < 0) return kDosNegativeSeek;
  if (int fault = SimulatedFault(handle, FileAccess::Read)) return fault;
  return ReadAt(handle, pos, buf, count, got);
}

int FileWriteAt(int handle, std::int64_t pos, const void* buf, std::size_t count) {
  if (handle < 0) return kDosInvalidHandle;
  if (pos < 0) return kDosNegativeSeek;
  FileChangeProbe();
  if (int fault = SimulatedFault(handle, FileAccess::Write)) return fault;
  CountOperation();
  int result = WriteAll(handle, pos, static_cast<const char*>(buf), count);
  // The blocks are patched only when all bytes were written; after a failure it is unknown how
  // many reached the file, so they are dropped.
  AfterWrite(handle, pos, buf, count, result == 0);
  // A safe point: the write is complete (a held section waits).
  PollSignals();
  return result;
}

// Serves a request from the handle's block when it lies wholly inside, else from the file. The
// block is filled only once a request touches the last one, so scattered reads do not fetch bytes
// they will not use. The handle's own position is not moved, as the transfers are positioned.
int FileReadAhead(int handle, std::int64_t pos, void* buf, std::size_t count, std::size_t& got) {
  got = 0;
  if (handle < 0) return kDosInvalidHandle;
  if (pos < 0) return kDosNegativeSeek;
  if (int fault = SimulatedFault(handle, FileAccess::Read)) return fault;
  HandleState& h = *StateOf(handle);
  auto end = pos + static_cast<std::int64_t>(count);
  // Tested again after the block is filled. A request that runs past the block's end fails the
  // test and goes to the file, which gives the short count at its end.
  auto inBlock = [&] {
    return h.hasBlock && pos >= h.blockStart && end <= h.blockStart + static_cast<std::int64_t>(h.block.size());
  };
  bool forward = pos == h.lastEnd, backward = end == h.lastStart;
  // A request larger than a block could not be served from one, so it goes straight to the file.
  if (!inBlock() && (forward || backward) && count <= kReadAheadBytes) {
    DropBlock(h);
    // Forward, the block begins at the request; backward, it ends where the request ends. After a
    // read at 100000, a read of 99900 to 100000 fetches from 34464, so the steps before it are in
    // memory too. Near the start of the file the block begins at 0.
    std::int64_t start = forward ? pos : std::max<std::int64_t>(0, end - static_cast<std::int64_t>(kReadAheadBytes));
    h.block.resize(kReadAheadBytes);
    std::size_t n = 0;
    if (IdentityOf(handle, h) && ReadAll(handle, start, h.block.data(), h.block.size(), n) == 0) {
      // Cut to the bytes that came, so that inBlock does not accept the unused room past the end
      // of the file.
      h.block.resize(n);
      h.blockStart = start;
      h.hasBlock = true;
      ++g_blocks;
    } else {
      h.block.clear();
    }
  }
  // The range asked for is kept, not the bytes received, and before the outcome is known; a walk
  // is thus recognised from the requests alone.
  h.lastStart = pos;
  h.lastEnd = end;
  if (inBlock()) {
    CountOperation();
    got = count;
    std::memcpy(buf, h.block.data() + (pos - h.blockStart), count);
    return 0;
  }
  return ReadAt(handle, pos, buf, count, got);
}

int FileSeek(int handle, std::int64_t pos) {
  if (handle < 0) return kDosInvalidHandle;
  if (pos < 0) return kDosNegativeSeek;
  if (::lseek(handle, static_cast<off_t>(pos), SEEK_SET) < 0) return DosErrorFromErrno(errno);
  return 0;
}

int FileTell(int handle, std::int64_t& pos) {
  pos = 0;
  if (handle < 0) return kDosInvalidHandle;
  off_t p = ::lseek(handle, 0, SEEK_CUR);
  if (p < 0) return DosErrorFromErrno(errno);
  pos = p;
  return 0;
}

int FileSize(int handle, std::int64_t& size) {
  size = 0;
  if (handle < 0) return kDosInvalidHandle;
  struct stat st {};
  if (::fstat(handle, &st) != 0) return DosErrorFromErrno(errno);
  size = st.st_size;
  return 0;
}

int FileTruncate(int handle, std::int64_t size) {
  if (handle < 0) return kDosInvalidHandle;
  if (size < 0) return kDosNegativeSeek;
  int rc = 0;
  FileChangeProbe();
  if (int fault = SimulatedFault(handle, FileAccess::Write)) return fault;
  // ftruncate may give EINVAL for a handle not open for writing, which therefore counts as access
  // denied.
  if (::ftruncate(handle, static_cast<off_t>(size)) != 0)
    rc = errno == EBADF ? WriteRefused(handle) : errno == EINVAL ? kDosAccessDenied : kDosWriteFault;
  // Done after a failure as well; dropping a block costs one more read, while keeping one could
  // give bytes that were cut off.
  AfterWrite(handle, -1, nullptr, 1, false);
  return rc;
}

int FileCommit(int handle) {
  if (handle < 0) return kDosInvalidHandle;
  if (::fsync(handle) != 0) {
    if (errno == EINVAL || errno == EROFS) return 0;  // nothing to flush (a device or pipe)
    return errno == EBADF ? kDosInvalidHandle : kDosWriteFault;
  }
  return 0;
}

int FileLockExclusive(int handle) {
  if (handle < 0) return kDosInvalidHandle;
  for (;;) {
    // LOCK_NB makes a lock held elsewhere come back at once as EWOULDBLOCK instead of waiting for
    // its holder.
    if (::flock(handle, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return kDosSharingViolation;
    return errno == EBADF ? kDosInvalidHandle : 0;  // no locks on this file system
  }
}

int FileCommitDirectory(const std::string& path) {
  std::string dir, base;
  // Only the directory part is used, so path itself need not exist any more, as after a rename.
  SplitPath(ResolvePath(path), dir, base);
  int fd;
  do fd = ::open(DirForOpen(dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return DosErrorFromErrno(errno);
  int rc = 0;
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) rc = kDosWriteFault;
  ::close(fd);
  return rc;
}

int FileCopyPermissions(int from, int to) {
  struct stat st {};
  if (::fstat(from, &st) != 0) return DosErrorFromErrno(errno);
  // The mask leaves out the file type bits: a mode of 0100644 gives 0644.
  if (::fchmod(to, st.st_mode & 07777) != 0) return DosErrorFromErrno(errno);
  return 0;
}

int FileCopyOwner(int from, int to) {
  struct stat src {}, dst {};
  if (::fstat(from, &src) != 0 || ::fstat(to, &dst) != 0) return DosErrorFromErrno(errno);
  if (src.st_uid == dst.st_uid && src.st_gid == dst.st_gid) return 0;
  if (::fchown(to, src.st_uid, src.st_gid) != 0) return kDosAccessDenied;
  return 0;
}

int FileSaveTarget(const std::string& name, SaveTarget& target) {
  target = SaveTarget{};
  std::string path = ResolvePath(name);
  // A chain of links is followed to its end; a loop is refused.
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    if (hops >= 40) return kDosPathNotFound;
    std::string link(4096, '\0');
    ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return DosErrorFromErrno(errno);
    link.resize(static_cast<std::size_t>(n));
    std::string dir, base;
    SplitPath(path, dir, base);
    path = !link.empty() && link[0] == '/' ? link : dir + link;
  }
  target.path = path;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  if (S_ISDIR(st.st_mode)) return kDosAccessDenied;
  target.exists = true;
  target.links = static_cast<std::uint64_t>(st.st_nlink);
  // A device or a pipe is not replaced by a file.
  if (!S_ISREG(st.st_mode)) return 0;
  int fd;
  do fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  while (fd < 0 && errno == EINTR);
  if (fd >= 0) ::close(fd);
  target.writable = fd >= 0 && !IsReadOnly(path);
  return 0;
}

int FileErase(const std::string& name) {
  std::string path = ResolvePath(name);
  if (IsDirectory(path)) return kDosAccessDenied;
  if (::unlink(path.c_str()) != 0) return OpenError(errno, path);
  return 0;
}

int FileRename(const std::string& from, const std::string& to) {
  FileChangeProbe();
  std::string src = ResolvePath(from);
  // Tested first so that a missing source is judged by its own directory; errors of the rename
  // below are judged by the target's.
  if (!Exists(src)) return OpenError(ENOENT, src);
  std::string dst = ResolvePath(to);
  struct stat a {}, b {};
  // A change of case only: the new spelling, not the old file's.
  if (::stat(src.c_str(), &a) == 0 && ::stat(dst.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
    dst = Slashes(to);
  if (::rename(src.c_str(), dst.c_str()) != 0) return OpenError(errno, dst);
  return 0;
}

int FileRenameExact(const std::string& from, const std::string& to) {
  FileChangeProbe();
  std::string src = ResolvePath(from);
  if (!Exists(src)) return OpenError(ENOENT, src);
  std::string dst = Slashes(to);
  if (::rename(src.c_str(), dst.c_str()) != 0) return OpenError(errno, dst);
  return 0;
}

bool FileExists(const std::string& name) {
  std::string path = ResolvePath(name);
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsReadOnly(const std::string& name) {
  std::string path = ResolvePath(name);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  // The bits are tested as well as access, because access lets a privileged user write a file that
  // has no write bit. A missing file counts as not read-only.
  return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

std::int64_t FreeSpace(const std::string& path) {
  std::string p = ResolvePath(path.empty() ? std::string(".") : path);
  // Climbs to the nearest directory that exists, so a file still to be created can be asked about.
  // "new/sub/x" goes to "new/sub", then "new", then "."; an absolute path ends at "/".
  while (!Exists(p)) {
    std::string dir, base;
    SplitPath(p, dir, base);
    if (dir.empty()) {
      p = ".";
      break;
    }
    if (dir == "/") {
      p = "/";
      break;
    }
    p = dir.substr(0, dir.size() - 1);
  }
  struct statvfs vs {};
  if (::statvfs(p.c_str(), &vs) != 0) return -1;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize.
  return static_cast<std::int64_t>(vs.f_bavail) * static_cast<std::int64_t>(vs.f_frsize);
}

namespace {

// A new file dir + stem + '-' + six hex digits + ext, created safely.
int CreateTagged(const std::string& dir, const std::string& stem, const std::string& ext, std::string& name,
                 int& handle) {
  handle = -1;
  name.clear();
  // Shared by all calls in the process, so that calls close together still mix a different number
  // into their tags.
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  std::mt19937 gen(rd() ^ static_cast<unsigned>(::getpid()) ^
                   static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    char tag[16];
    // The mask keeps 24 bits, which fill six hex digits; smaller values get leading zeros, so the
    // length is the one IsTag expects.
    std::snprintf(tag, sizeof tag, "%06x", static_cast<unsigned>((gen() ^ (counter++ * 2654435761u)) & 0xFFFFFFu));
    std::string path = dir + stem + "-" + tag + ext;
    // O_EXCL makes the test for an existing name and the creation one step, so two programs that
    // draw the same tag cannot get the same file.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      handle = Opened(fd, path);
      name = path;
      return 0;
    }
    // A taken name or an interrupted call uses up one of the 100 attempts and draws a new tag;
    // other errors would come again and end the loop.
    if (errno == EEXIST || errno == EINTR) continue;
    return OpenError(errno, path);
  }
  return kDosAccessDenied;
}

// Accepts lower-case digits only, the form in which CreateTagged writes them; the two must stay in
// step, or left-over work files are not found.
bool IsTag(const std::string& s) {
  if (s.size() != 6) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The directory and the stem CreateTempBeside names target's files by.
void TempStemOf(const std::string& target, std::string& dir, std::string& stem) {
  std::string base;
  SplitPath(ResolvePath(target), dir, base);
  std::size_t dot = base.rfind('.');
  stem = dot == std::string::npos ? base : base.substr(0, dot);
  if (stem.empty()) stem = "TMP";
}

// Erases every file of dir named stem, '-', a six-digit tag and ext.
void EraseTagged(const std::string& dir, const std::string& stem, const std::string& ext) {
  std::vector<std::string> names;
  const std::size_t tagAt = stem.size() + 1;
  if (!ListDirectory(DirForOpen(dir), names)) return;
  for (const std::string& n : names) {
    if (n.size() == tagAt + 6 + ext.size() && n.compare(0, stem.size(), stem) == 0 && n[stem.size()] == '-' &&
        IsTag(n.substr(tagAt, 6)) && n.compare(tagAt + 6, ext.size(), ext) == 0)
      ::unlink((dir + n).c_str());
  }
}

}  // namespace

int CreateTempBeside(const std::string& target, const std::string& ext, std::string& name, int& handle) {
  std::string dir, stem;
  TempStemOf(target, dir, stem);
  return CreateTagged(dir, stem, ext, name, handle);
}

void EraseTempsBeside(const std::string& target, const std::string& ext) {
  std::string dir, stem;
  TempStemOf(target, dir, stem);
  EraseTagged(dir, stem, ext);
}

int CreateWorkFile(const std::string& target, std::string& name, int& handle) {
  std::string dir, base;
  SplitPath(ResolvePath(target), dir, base);
  if (base.empty()) base = "TMP";
  const std::string ext = ".$$$";
  EraseTagged(dir, base, ext);
  return CreateTagged(dir, base, ext, name, handle);
}

// Tells whether the whole name fits the pattern, in time proportional to the product of their
// lengths, however many '*' there are. The call to itself drops the final ".*", so it ends after
// at most half the pattern's length.
bool MatchesDosWildcard(const std::string& pattern, const std::string& name) {
  // A pattern ending in ".*" also matches a name without a dot ("*.*" every
  // name, "FILE.*" also "FILE").
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos && MatchesDosWildcard(pattern.substr(0, pattern.size() - 2), name))
    return true;
  // '*' any run of characters; '?' one character, or none where the name or
  // the part before its dot has ended (as DOS matched "A?.DBF" with "A.DBF");
  // letters whatever their case. Matched from the ends backwards.
  const std::size_t pl = pattern.size(), nl = name.size();
  // next[n] tells whether the pattern after the current character matches the name from n on; cur
  // is the same row with that character included.
  std::vector<char> next(nl + 1, 0), cur(nl + 1, 0);
  next[nl] = 1;  // the empty pattern matches the empty rest
  for (std::size_t p = pl; p-- > 0;) {
    char pc = pattern[p];
    // Runs downwards because '*' looks at cur[n + 1], which must already belong to this row.
    for (std::size_t n = nl + 1; n-- > 0;) {
      bool m;
      // '*' either ends here, leaving the rest to next[n], or takes one more character and stays.
      // For '?' in "A?.DBF" against "A.DBF", n is 1 and name[1] is the dot, so it may take nothing
      // and next[1] decides.
      if (pc == '*') m = next[n] || (n < nl && cur[n + 1]);
      else if (pc == '?') m = (n < nl && next[n + 1]) || ((n == nl || name[n] == '.') && next[n]);
      else m = n < nl && Lower(pc) == Lower(name[n]) && next[n + 1];
      cur[n] = m ? 1 : 0;
    }
    std::swap(next, cur);
  }
  return next[0] != 0;
}

// Takes all matching names at once and leaves them in rec.pending for FindNext, so files created
// during the search are not reported. Wildcards work in the last component only; the directory
// part is resolved as a plain name.
int FindFirst(const std::string& pattern, bool withDirectories, SearchRec& rec) {
  rec = SearchRec{};
  std::string pat = Slashes(pattern);
  std::string dir, mask;
  SplitPath(pat, dir, mask);
  if (mask.empty()) mask = "*.*";
  if (!dir.empty()) {
    dir = ResolvePath(dir);
    if (!IsDirectory(dir)) return kDosPathNotFound;
    if (dir.back() != '/') dir += '/';
  }
  std::vector<std::string> names;
  if (!ListDirectory(DirForOpen(dir), names)) return kDosPathNotFound;
  for (const std::string& n : names) {
    if (!MatchesDosWildcard(mask, n)) continue;
    if (!withDirectories && IsDirectory(dir + n)) continue;
    rec.pending.push_back(n);
  }
  std::reverse(rec.pending.begin(), rec.pending.end());  // taken from the back
  rec.dir = dir;
  // Gives the first name, or 18 when nothing matched.
  return FindNext(rec);
}

int FindNext(SearchRec& rec) {
  while (!rec.pending.empty()) {
    std::string n = rec.pending.back();
    rec.pending.pop_back();
    struct stat st {};
    // Sizes are read now and not when the list was made, so they are current at the time of the
    // report.
    if (::stat((rec.dir + n).c_str(), &st) != 0) continue;  // gone meanwhile
    rec.name = n;
    rec.size = st.st_size;
    rec.directory = S_ISDIR(st.st_mode);
    return 0;
  }
  rec.name.clear();
  rec.size = 0;
  rec.directory = false;
  return kDosNoMoreFiles;
}

std::uint64_t FileOperations() { return g_fileOperations; }

void SimulateFileFault(const std::string& name, FileAccess access, int fromCall, int code) {
  // The count of calls starts again at 0 with each new fault.
  g_fault = FileFault{true, name, access, fromCall, code, 0};
}

// Resets the count too, so FileFaultCalls must be read before this.
void ClearFileFault() { g_fault = FileFault{}; }

int FileFaultCalls() { return g_fault.calls; }

// Reads through FileRead, so simulated faults and the operation count apply. After a read error
// data holds what came before it, and the code tells that it is incomplete.
int ReadWholeFile(const std::string& name, std::string& data) {
  data.clear();
  int h = -1;
  int rc = FileOpen(name, OpenMode::Read, h);
  if (rc != 0) return rc;
  char buf[65536];
  for (;;) {
    std::size_t got = 0;
    rc = FileRead(h, buf, sizeof buf, got);
    if (rc != 0) break;
    // A short read does not end the loop; only a read of zero bytes marks the end of the file.
    if (got == 0) break;
    data.append(buf, got);
  }
  FileClose(h);
  return rc;
}

}  // namespace platform
