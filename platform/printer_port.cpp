#include "platform/printer_port.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files.h"

namespace platform {

namespace {

struct Port {
  int fd = -1;
  pid_t pid = 0;           // spooler process, 0 for a file sink
  bool commandFailed = false;  // a spooler that could not run is not retried
  PrinterFault fault = PrinterFault::None;
};

Port ports[kPrinterPorts];

constexpr std::uint8_t kReady = kPrnNotBusy | kPrnSelected;
constexpr std::uint8_t kBroken = kPrnIoError;

bool ValidPort(int port) { return port >= 0 && port < kPrinterPorts; }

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

void WaitFor(pid_t pid) {
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void CloseSink(Port& p) {
  if (p.fd >= 0) close(p.fd);
  p.fd = -1;
  if (p.pid > 0) WaitFor(p.pid);
  p.pid = 0;
}

// Starts the spooler with a pipe on its standard input. Returns false when the
// command is empty or cannot be run (exec failures come back through a pipe
// that closes on a successful exec).
bool StartSpooler(Port& p, const std::string& commandLine) {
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
  pid_t pid = fork();
  if (pid < 0) {
    close(data[0]);
    close(data[1]);
    close(report[0]);
    close(report[1]);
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
    if (devnull >= 0) {
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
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
    WaitFor(pid);
    return false;
  }
  p.fd = data[1];
  p.pid = pid;
  return true;
}

// Opens the port's sink when it is not open; false when it cannot be.
bool EnsureOpen(int port) {
  Port& p = ports[port];
  if (p.fd >= 0) {
    if (p.pid > 0) {
      // A spooler that has ended takes no more bytes.
      int status = 0;
      pid_t r = waitpid(p.pid, &status, WNOHANG);
      if (r == p.pid) {
        p.pid = 0;
        CloseSink(p);
        p.commandFailed = true;
        return false;
      }
    }
    return true;
  }
  if (p.commandFailed) return false;
  std::string setting = PrinterSinkSetting(port);
  if (setting.empty()) return false;
  if (setting[0] == '|') {
    if (StartSpooler(p, setting.substr(1))) return true;
    p.commandFailed = true;
    return false;
  }
  std::string path = ResolvePath(setting);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  p.fd = fd;
  return true;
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
  if (ports[port].fault != PrinterFault::None) return FaultStatus(ports[port].fault, false);
  return EnsureOpen(port) ? kReady : kBroken;
}

std::uint8_t PrinterPortWrite(int port, std::uint8_t byte) {
  if (!ValidPort(port)) return kBroken;
  Port& p = ports[port];
  if (p.fault != PrinterFault::None) return FaultStatus(p.fault, true);
  if (!EnsureOpen(port)) return kBroken;
  ssize_t n;
  do {
    n = write(p.fd, &byte, 1);
  } while (n < 0 && errno == EINTR);
  if (n == 1) return kReady;
  // A sink that fails a write is closed: a file is opened again at the next
  // use, a spooler is not.
  bool command = p.pid > 0;
  CloseSink(p);
  if (command) p.commandFailed = true;
  return kBroken;
}

void ClosePrinterPort(int port) {
  if (!ValidPort(port)) return;
  CloseSink(ports[port]);
  ports[port].commandFailed = false;
}

void ClosePrinterPorts() {
  for (int i = 0; i < kPrinterPorts; ++i) ClosePrinterPort(i);
}

bool PrinterPortOpen(int port) { return ValidPort(port) && ports[port].fd >= 0; }

void SimulatePrinterFault(int port, PrinterFault fault) {
  if (ValidPort(port)) ports[port].fault = fault;
}

PrinterFault SimulatedPrinterFault(int port) {
  return ValidPort(port) ? ports[port].fault : PrinterFault::None;
}

}  // namespace platform
