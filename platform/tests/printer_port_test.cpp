#include "platform/printer_port.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class PrinterPort : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/printerportXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    for (const char* v : {"LPT1", "LPT2", "LPT3"}) unsetenv(v);
    platform::ClosePrinterPorts();
  }
  void TearDown() override {
    for (int p = 0; p < platform::kPrinterPorts; ++p) platform::SimulatePrinterFault(p, platform::PrinterFault::None);
    platform::ClosePrinterPorts();
    for (const char* v : {"LPT1", "LPT2", "LPT3"}) unsetenv(v);
    fs::remove_all(dir_);
  }
  void Send(int port, const std::string& bytes) {
    for (char c : bytes) ASSERT_EQ(platform::PrinterPortWrite(port, static_cast<std::uint8_t>(c)), 0x90);
  }
  std::string dir_;
};

TEST_F(PrinterPort, FileSinkOpensAtFirstUseAndAppends) {
  std::string path = dir_ + "/out.prn";
  {
    std::ofstream old(path, std::ios::binary);
    old << "before\r\n";
  }
  setenv("LPT1", path.c_str(), 1);
  EXPECT_FALSE(platform::PrinterPortOpen(0));
  EXPECT_EQ(platform::PrinterPortStatus(0), 0x90);
  EXPECT_TRUE(platform::PrinterPortOpen(0));
  Send(0, std::string("AB\0\xFF\f", 5));
  platform::ClosePrinterPort(0);
  EXPECT_FALSE(platform::PrinterPortOpen(0));
  EXPECT_EQ(ReadFile(path), std::string("before\r\nAB\0\xFF\f", 13));
}

TEST_F(PrinterPort, Lpt1WithoutASettingWritesLpt1PrnInTheCurrentDirectory) {
  fs::path saved = fs::current_path();
  fs::current_path(dir_);
  EXPECT_EQ(platform::PrinterSinkSetting(0), "LPT1.PRN");
  EXPECT_FALSE(fs::exists(dir_ + "/LPT1.PRN"));  // nothing before the first use
  Send(0, "x");
  platform::ClosePrinterPorts();
  fs::current_path(saved);
  EXPECT_EQ(ReadFile(dir_ + "/LPT1.PRN"), "x");
}

TEST_F(PrinterPort, PortsWithoutAPrinterReadAsIoError) {
  EXPECT_EQ(platform::PrinterSinkSetting(1), "");
  EXPECT_EQ(platform::PrinterPortStatus(1), 0x08);
  EXPECT_EQ(platform::PrinterPortWrite(2, 'x'), 0x08);
  EXPECT_EQ(platform::PrinterPortStatus(3), 0x08);
  EXPECT_EQ(platform::PrinterPortStatus(-1), 0x08);
}

TEST_F(PrinterPort, SinkThatCannotBeOpenedReadsAsIoErrorAndRecovers) {
  std::string path = dir_ + "/later/out.prn";
  setenv("LPT2", path.c_str(), 1);
  EXPECT_EQ(platform::PrinterPortStatus(1), 0x08);
  EXPECT_EQ(platform::PrinterPortWrite(1, 'x'), 0x08);
  // A file sink is tried again at the next use.
  fs::create_directory(dir_ + "/later");
  EXPECT_EQ(platform::PrinterPortWrite(1, 'y'), 0x90);
  platform::ClosePrinterPorts();
  EXPECT_EQ(ReadFile(path), "y");
}

TEST_F(PrinterPort, SpoolerCommandGetsTheBytesOnItsInputWithoutAShell) {
  std::string path = dir_ + "/spooled;$(x).txt";  // no shell: taken literally
  std::string command = "|tee " + path;
  setenv("LPT3", command.c_str(), 1);
  Send(2, "page 1\r\n\f");
  platform::ClosePrinterPort(2);  // closes the pipe and waits for tee
  EXPECT_EQ(ReadFile(path), "page 1\r\n\f");
}

TEST_F(PrinterPort, SpoolerThatCannotRunReadsAsIoError) {
  setenv("LPT1", "|/nonexistent/spooler -x", 1);
  EXPECT_EQ(platform::PrinterPortStatus(0), 0x08);
  EXPECT_EQ(platform::PrinterPortWrite(0, 'x'), 0x08);
  setenv("LPT2", "|   ", 1);
  EXPECT_EQ(platform::PrinterPortStatus(1), 0x08);
}

TEST_F(PrinterPort, SpoolerThatEndsEarlyBecomesAWriteFault) {
  setenv("LPT1", "|true", 1);
  std::uint8_t status = 0x90;
  // The spooler ends at once; writes fail once it is gone (never a SIGPIPE).
  for (int i = 0; i < 100000 && status == 0x90; ++i) status = platform::PrinterPortWrite(0, 'x');
  EXPECT_EQ(status, 0x08);
  EXPECT_EQ(platform::PrinterPortStatus(0), 0x08);
}

TEST_F(PrinterPort, SimulatedFaultsReportTheirStatusAndTakeNoByte) {
  std::string path = dir_ + "/out.prn";
  setenv("LPT1", path.c_str(), 1);
  const struct { platform::PrinterFault fault; int status, afterWrite; } cases[] = {
      {platform::PrinterFault::Busy, 0x10, 0x11},
      {platform::PrinterFault::PaperOut, 0x38, 0x39},
      {platform::PrinterFault::TimeOut, 0x00, 0x01},
  };
  for (const auto& c : cases) {
    platform::SimulatePrinterFault(0, c.fault);
    EXPECT_EQ(platform::SimulatedPrinterFault(0), c.fault);
    EXPECT_EQ(platform::PrinterPortStatus(0), c.status);
    EXPECT_EQ(platform::PrinterPortWrite(0, 'x'), c.afterWrite);
  }
  EXPECT_FALSE(platform::PrinterPortOpen(0));
  platform::SimulatePrinterFault(0, platform::PrinterFault::None);
  Send(0, "ok");
  platform::ClosePrinterPorts();
  EXPECT_EQ(ReadFile(path), "ok");
}

}  // namespace
