#include "platform/printer_port.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process.h"

namespace platform {

namespace {

// A spooler process: its pid, the file that collects its error output, and
// what the failure report names.
struct Spooler {
  pid_t pid = 0;
  int errFd = -1;
  int port = 0;
  std::string program;
  bool cutShort = false;  // its input was closed after a failed write
};

struct Port {
  int fd = -1;
  Spooler spooler;  // pid 0 for a file sink
  PrinterFault fault = PrinterFault::None;
  // The port's trouble: its cause as shown ("LPT1: ..."), empty when none;
  // for a file sink whose write failed, the errno and the file, so that a
  // status query can see whether the cause is gone.
  std::string trouble;
  int troubleErrno = 0;
  std::string troubleFile;
};

struct PortState {
  Port ports[kPrinterPorts];
  // Spoolers whose input is closed and that have not ended yet.
  std::vector<Spooler> finishing;
  std::vector<std::string> failures;
  long failuresNoted = 0;       // every failure ever noted, taken or not
  std::string lastFailure;
  int spoolerWaitMs = 10000;
  std::uint64_t transfers = 0;
};

// Made on first use, so that it works from any static initialiser too, and
// never destroyed: the end of the program uses it after main returns.
PortState& S() {
  static PortState& s = *new PortState;
  return s;
}

constexpr std::size_t kMaxFailures = 20;
constexpr std::size_t kMaxErrorText = 400;
constexpr int kEndGraceMs = 500;  // after SIGTERM, before SIGKILL

constexpr std::uint8_t kReady = kPrnNotBusy | kPrnSelected;
constexpr std::uint8_t kBroken = kPrnIoError;

bool ValidPort(int port) { return port >= 0 && port < kPrinterPorts; }

std::string PortName(int port) { return "LPT" + std::to_string(port + 1); }

// The system's text for an errno, as a cause after "LPT1: " ("no space left
// on device").
std::string ErrnoText(int err) {
  std::string text = std::strerror(err);
  if (text.size() > 1 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'a' && text[1] <= 'z')
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

void SetTrouble(Port& p, int port, const std::string& cause, int err = 0, const std::string& file = std::string()) {
  p.trouble = PortName(port) + ": " + cause;
  p.troubleErrno = err;
  p.troubleFile = file;
}

void ClearTrouble(Port& p) {
  p.trouble.clear();
  p.troubleErrno = 0;
  p.troubleFile.clear();
}

// Whether the port is still in trouble; a cause that is gone (a full file
// system with room again, a file below the size limit again) clears it.
bool InTrouble(Port& p) {
  if (p.trouble.empty()) return false;
  struct stat st {};
  if (p.troubleFile.empty() || stat(p.troubleFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
  bool gone = false;
  if (p.troubleErrno == ENOSPC) {
    struct statvfs fs {};
    gone = statvfs(p.troubleFile.c_str(), &fs) == 0 && fs.f_bavail > 0;
  } else if (p.troubleErrno == EFBIG) {
    struct rlimit limit {};
    gone = getrlimit(RLIMIT_FSIZE, &limit) == 0 &&
           (limit.rlim_cur == RLIM_INFINITY || static_cast<rlim_t>(st.st_size) < limit.rlim_cur);
  }
  if (gone) ClearTrouble(p);
  return !gone;
}

constexpr const char* kSpoolerStopped = "the print spooler stopped";

std::vector<std::string> SplitOnBlanks(const std::string& s) {
  std::vector<std::string> words;
  std::string w;
  for (char c : s) {
    if (c == ' ' || c == '\t') {
      if (!w.empty()) words.push_back(std::move(w));
      w.clear();
    } else {
      w.push_back(c);
    }
  }
  if (!w.empty()) words.push_back(std::move(w));
  return words;
}

void AddFailure(std::string text) {
  ++S().failuresNoted;
  S().lastFailure = text;
  if (S().failures.size() < kMaxFailures) {
    S().failures.push_back(std::move(text));
  } else if (S().failures.size() == kMaxFailures) {
    S().failures.push_back("further printing failures were not listed");
  }
}

// What the spooler wrote on its error output, on one line, cut to a length
// that fits a report.
std::string ErrorOutput(int fd) {
  if (fd < 0) return std::string();
  std::string text;
  char buf[256];
  if (lseek(fd, 0, SEEK_SET) == 0) {
    ssize_t n;
    while (text.size() < kMaxErrorText && ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))) {
      if (n > 0) text.append(buf, static_cast<std::size_t>(n));
    }
  }
  if (text.size() > kMaxErrorText) text.resize(kMaxErrorText);
  std::string line;
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '\n' || c == '\r' || c == '\t') {
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else if (u >= 32 && u != 127) {
      line += c;
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// Notes how an ended spooler went: a non-zero status, a signal, error output
// or input it never took are printing failures.
void Reaped(Spooler& s, int status, const char* how = nullptr) {
  std::string what;
  if (how != nullptr) {
    what = how;
  } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    what = "ended with status " + std::to_string(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    what = "was ended by signal " + std::to_string(WTERMSIG(status));
  } else if (s.cutShort) {
    what = "stopped taking the printout";
  }
  std::string errors = ErrorOutput(s.errFd);
  if (!errors.empty()) what += (what.empty() ? "reported: " : "; it reported: ") + errors;
  if (!what.empty())
    AddFailure(PortName(s.port) + ": the print spooler \"" + s.program + "\" " + what + "; the printout may be lost");
  if (s.errFd >= 0) close(s.errFd);
  s.errFd = -1;
  s.pid = 0;
}

// Reaps the finishing spoolers that have ended (how as for Reaped).
void ReapFinished(const char* how = nullptr) {
  for (std::size_t i = 0; i < S().finishing.size();) {
    int status = 0;
    pid_t r = waitpid(S().finishing[i].pid, &status, WNOHANG);
    if (r == S().finishing[i].pid || (r < 0 && errno == ECHILD)) {
      Reaped(S().finishing[i], r < 0 ? 0 : status, how);
      S().finishing.erase(S().finishing.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// Waits up to ms milliseconds for the finishing spoolers to end; a signal
// that comes meanwhile ends the wait. Those still running then are ended
// (SIGTERM, then SIGKILL) and noted as failures.
void WaitForFinishing(int ms) {
  const int signalsBefore = SignalCount();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  ReapFinished();
  while (!S().finishing.empty() && SignalCount() == signalsBefore && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ReapFinished();
  }
  for (Spooler& s : S().finishing) kill(s.pid, SIGTERM);
  const auto grace = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEndGraceMs);
  for (;;) {
    ReapFinished("did not finish and was ended");
    if (S().finishing.empty()) break;
    if (std::chrono::steady_clock::now() >= grace)
      for (Spooler& s : S().finishing) kill(s.pid, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Closes a port's sink. A spooler's input is closed; it finishes on its own.
void CloseSink(Port& p, bool cutShort) {
  if (p.fd >= 0) close(p.fd);
  p.fd = -1;
  if (p.spooler.pid > 0) {
    p.spooler.cutShort = cutShort;
    S().finishing.push_back(p.spooler);
  }
  p.spooler = Spooler();
  ReapFinished();
}

// The program a spooler command line runs can be started: found as execvp
// finds it, a file that may be executed.
bool CanRun(const std::string& program) {
  auto runnable = [](const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
  };
  if (program.find('/') != std::string::npos) return runnable(program);
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/bin:/usr/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (dir.empty()) dir = ".";
    if (runnable(dir + "/" + program)) return true;
    start = end + 1;
  }
  return false;
}

// A file sink could be opened for appending: the file is there and may be
// written, or its directory is there and a file may be made in it. Nothing
// is created.
bool CanAppend(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return !S_ISDIR(st.st_mode) && access(path.c_str(), W_OK) == 0;
  std::size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(dir.c_str(), W_OK | X_OK) == 0;
}

// A file for the spooler's error output (no name: it goes with its handle).
int ErrorFile() {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = dir + "/spooler-XXXXXX";
  fd = mkstemp(name.data());
  if (fd < 0) return -1;
  unlink(name.c_str());
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

// Starts the spooler with a pipe on its standard input. Returns false when the
// command is empty or cannot be run (exec failures come back through a pipe
// that closes on a successful exec).
bool StartSpooler(Port& p, int port, const std::string& commandLine) {
  std::vector<std::string> words = SplitOnBlanks(commandLine);
  if (words.empty()) return false;
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  // A spooler that goes away makes writes fail with EPIPE; the signal must
  // not end the program (the process module ignores it too).
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGPIPE, &ign, nullptr);
  }

  int data[2], report[2];
  if (pipe2(data, O_CLOEXEC) != 0) return false;
  if (pipe2(report, O_CLOEXEC) != 0) {
    close(data[0]);
    close(data[1]);
    return false;
  }
  int errFd = ErrorFile();
  pid_t pid = fork();
  if (pid < 0) {
    close(data[0]);
    close(data[1]);
    close(report[0]);
    close(report[1]);
    if (errFd >= 0) close(errFd);
    return false;
  }
  if (pid == 0) {
    // The child: only async-signal-safe calls until exec.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    dup2(data[0], 0);
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 1);
    if (errFd >= 0) dup2(errFd, 2);
    else if (devnull >= 0) dup2(devnull, 2);
    execvp(argv[0], argv.data());
    int err = errno;
    ssize_t ignored = write(report[1], &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  close(data[0]);
  close(report[1]);
  int err = 0;
  ssize_t got;
  do {
    got = read(report[0], &err, sizeof err);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got > 0) {
    close(data[1]);
    if (errFd >= 0) close(errFd);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return false;
  }
  p.fd = data[1];
  p.spooler.pid = pid;
  p.spooler.errFd = errFd;
  p.spooler.port = port;
  p.spooler.program = words[0];
  p.spooler.cutShort = false;
  return true;
}

// A spooler that has ended takes no more bytes: its sink is closed, noted as
// a failure (it ended before its input was closed), and the port is in
// trouble.
void CheckSpoolerRunning(Port& p, int port) {
  if (p.fd < 0 || p.spooler.pid <= 0) return;
  int status = 0;
  if (waitpid(p.spooler.pid, &status, WNOHANG) != p.spooler.pid) return;
  close(p.fd);
  p.fd = -1;
  Spooler s = p.spooler;
  p.spooler = Spooler();
  s.cutShort = true;
  Reaped(s, status);
  SetTrouble(p, port, kSpoolerStopped);
}

// Opens the port's sink when it is not open; false when it cannot be or the
// port is in trouble.
bool EnsureOpen(int port) {
  Port& p = S().ports[port];
  CheckSpoolerRunning(p, port);
  if (InTrouble(p)) return false;
  if (p.fd >= 0) return true;
  std::string setting = PrinterSinkSetting(port);
  if (setting.empty()) return false;
  if (setting[0] == '|') return StartSpooler(p, port, setting.substr(1));
  int fd = open(setting.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  p.fd = fd;
  return true;
}

// Whether the sink could take bytes now, without creating a file or
// starting a spooler.
bool SinkReady(int port) {
  Port& p = S().ports[port];
  CheckSpoolerRunning(p, port);
  if (InTrouble(p)) return false;
  if (p.fd >= 0) return true;
  std::string setting = PrinterSinkSetting(port);
  if (setting.empty()) return false;
  if (setting[0] == '|') {
    std::vector<std::string> words = SplitOnBlanks(setting.substr(1));
    return !words.empty() && CanRun(words[0]);
  }
  return CanAppend(setting);
}

std::uint8_t FaultStatus(PrinterFault f, bool afterWrite) {
  switch (f) {
    case PrinterFault::Busy: return afterWrite ? (kPrnSelected | kPrnTimeOut) : kPrnSelected;
    case PrinterFault::PaperOut: {
      std::uint8_t s = kPrnPaperOut | kPrnSelected | kPrnIoError;
      return afterWrite ? static_cast<std::uint8_t>(s | kPrnTimeOut) : s;
    }
    case PrinterFault::TimeOut: return afterWrite ? kPrnTimeOut : 0;
    case PrinterFault::None: break;
  }
  return kReady;
}

}  // namespace

std::string PrinterSinkSetting(int port) {
  if (!ValidPort(port)) return std::string();
  const char* names[kPrinterPorts] = {"LPT1", "LPT2", "LPT3"};
  const char* v = std::getenv(names[port]);
  if (v != nullptr && *v != '\0') return v;
  return port == 0 ? kDefaultLpt1File : std::string();
}

std::uint8_t PrinterPortStatus(int port) {
  if (!ValidPort(port)) return kBroken;
  if (S().ports[port].fault != PrinterFault::None) return FaultStatus(S().ports[port].fault, false);
  ReapFinished();
  return SinkReady(port) ? kReady : kBroken;
}

std::uint8_t PrinterPortWrite(int port, std::uint8_t byte) {
  std::size_t taken = 0;
  return PrinterPortWriteBlock(port, &byte, 1, taken);
}

std::uint8_t PrinterPortWriteBlock(int port, const void* bytes, std::size_t count, std::size_t& taken) {
  taken = 0;
  if (!ValidPort(port)) return kBroken;
  Port& p = S().ports[port];
  if (p.fault != PrinterFault::None) return FaultStatus(p.fault, true);
  if (!EnsureOpen(port)) return kBroken;
  const char* from = static_cast<const char*>(bytes);
  while (taken < count) {
    ++S().transfers;
    ssize_t n = write(p.fd, from + taken, count - taken);
    if (n > 0) {
      taken += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The sink is closed and the port stays in trouble until the cause is
    // gone: the bytes after the refused one are not sent anywhere else.
    const int err = n < 0 ? errno : EIO;
    if (p.spooler.pid > 0) {
      SetTrouble(p, port, kSpoolerStopped);
    } else {
      SetTrouble(p, port, ErrnoText(err), err, PrinterSinkSetting(port));
    }
    CloseSink(p, true);
    return kBroken;
  }
  return kReady;
}

std::string PrinterPortTrouble(int port) { return ValidPort(port) ? S().ports[port].trouble : std::string(); }

std::uint64_t PrinterPortTransfers() { return S().transfers; }

void ClosePrinterPort(int port) {
  if (!ValidPort(port)) return;
  ClearTrouble(S().ports[port]);
  CloseSink(S().ports[port], false);
  // While the program ends, the wait comes after the terminal is back
  // (FinishPrinterSpoolers).
  if (!Ending()) WaitForFinishing(S().spoolerWaitMs);
}

void ClosePrinterPorts() {
  for (int i = 0; i < kPrinterPorts; ++i) {
    ClearTrouble(S().ports[i]);
    CloseSink(S().ports[i], false);
  }
  if (!Ending()) WaitForFinishing(S().spoolerWaitMs);
}

bool PrinterPortOpen(int port) { return ValidPort(port) && S().ports[port].fd >= 0; }

int PrinterSpoolerPid(int port) { return ValidPort(port) ? static_cast<int>(S().ports[port].spooler.pid) : 0; }

void SetSpoolerWait(int ms) { S().spoolerWaitMs = ms < 0 ? 0 : ms; }
int SpoolerWait() { return S().spoolerWaitMs; }

std::vector<std::string> TakePrinterFailures() {
  ReapFinished();
  std::vector<std::string> out;
  out.swap(S().failures);
  return out;
}

long PrinterFailuresNoted() {
  ReapFinished();
  return S().failuresNoted;
}

std::string LastPrinterFailure() { return S().lastFailure; }

void FinishPrinterSpoolers() {
  for (int i = 0; i < kPrinterPorts; ++i) {
    ClearTrouble(S().ports[i]);
    CloseSink(S().ports[i], false);
  }
  if (!S().finishing.empty()) {
    // A moment for a spooler that is about to end, then a word on what the
    // program waits for.
    const auto soon = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (!S().finishing.empty() && std::chrono::steady_clock::now() < soon) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ReapFinished();
    }
    if (!S().finishing.empty()) {
      std::string note = "Waiting for the print spooler to finish (at most " +
                         std::to_string((S().spoolerWaitMs + 999) / 1000) + " s; Ctrl-C stops the wait)...\n";
      ssize_t ignored = write(STDERR_FILENO, note.data(), note.size());
      (void)ignored;
      WaitForFinishing(S().spoolerWaitMs);
    }
  }
  for (const std::string& f : TakePrinterFailures()) {
    std::string line = "Printing failed: " + f + "\n";
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
  }
}

void SimulatePrinterFault(int port, PrinterFault fault) {
  if (ValidPort(port)) S().ports[port].fault = fault;
}

PrinterFault SimulatedPrinterFault(int port) {
  return ValidPort(port) ? S().ports[port].fault : PrinterFault::None;
}

}  // namespace platform
