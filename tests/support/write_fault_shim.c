/* A preloaded library for the kill tests of the programs: it counts the
   program's changes to regular files (write, pwrite, ftruncate, rename; a
   file opened for appending, as the printer's is, is not counted) and
   at the one numbered WRITE_FAULT_AT acts as WRITE_FAULT_ACTION says:
     kill    the program is killed (SIGKILL) before that change is made;
     term    SIGTERM is sent to the program, and the change is made;
     enospc  that change and every later one fail with ENOSPC (a full disk).
   With WRITE_FAULT_COUNT naming a file, the number of changes counted so far
   is kept in it, so that a whole run tells how many there are. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static long counted;
static long faultAt = -1;
static int action; /* 1 kill, 2 term, 3 enospc */
static int countFd = -2;
static ssize_t (*realWrite)(int, const void*, size_t);
static ssize_t (*realPwrite)(int, const void*, size_t, off_t);
static ssize_t (*realPwrite64)(int, const void*, size_t, off_t);
static int (*realFtruncate)(int, off_t);
static int (*realRename)(const char*, const char*);

static void Setup(void) {
  if (countFd != -2) return;
  countFd = -1;
  realWrite = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  realPwrite = (ssize_t(*)(int, const void*, size_t, off_t))dlsym(RTLD_NEXT, "pwrite");
  realPwrite64 = (ssize_t(*)(int, const void*, size_t, off_t))dlsym(RTLD_NEXT, "pwrite64");
  realFtruncate = (int (*)(int, off_t))dlsym(RTLD_NEXT, "ftruncate");
  realRename = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  const char* at = getenv("WRITE_FAULT_AT");
  const char* what = getenv("WRITE_FAULT_ACTION");
  if (at != NULL && what != NULL) {
    faultAt = atol(at);
    action = strcmp(what, "kill") == 0 ? 1 : strcmp(what, "term") == 0 ? 2 : strcmp(what, "enospc") == 0 ? 3 : 0;
  }
  const char* count = getenv("WRITE_FAULT_COUNT");
  if (count != NULL && *count != '\0') countFd = open(count, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

/* Files opened for appending (the printer's file) are not counted. */
static int RegularFile(int fd) {
  struct stat st;
  if (fd == countFd || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_APPEND) == 0;
}

/* One change more: 0 to make it, -1 to fail it with ENOSPC. */
static int Change(void) {
  Setup();
  ++counted;
  if (countFd >= 0) {
    char text[32];
    int n = snprintf(text, sizeof text, "%ld\n", counted);
    if (realFtruncate(countFd, 0) == 0 && realPwrite(countFd, text, (size_t)n, 0) < 0) countFd = -1;
  }
  if (faultAt < 0 || counted < faultAt) return 0;
  if (action == 1 && counted == faultAt) raise(SIGKILL);
  if (action == 2 && counted == faultAt) kill(getpid(), SIGTERM);
  if (action == 3) {
    errno = ENOSPC;
    return -1;
  }
  return 0;
}

ssize_t write(int fd, const void* buf, size_t count) {
  Setup();
  if (RegularFile(fd) && Change() != 0) return -1;
  return realWrite(fd, buf, count);
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t pos) {
  Setup();
  if (RegularFile(fd) && Change() != 0) return -1;
  return realPwrite(fd, buf, count, pos);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off_t pos) {
  Setup();
  if (RegularFile(fd) && Change() != 0) return -1;
  return realPwrite64(fd, buf, count, pos);
}

int ftruncate(int fd, off_t size) {
  Setup();
  if (RegularFile(fd) && Change() != 0) return -1;
  return realFtruncate(fd, size);
}

int rename(const char* from, const char* to) {
  Setup();
  if (Change() != 0) return -1;
  return realRename(from, to);
}
