// Module start-up and the exit chain: newest module first, each once, at a
// normal end, at a halt during start-up, and when an exit procedure halts.
#include "base/exit_chain.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/base_support.h"
#include "base/errors.h"
#include "base/hooks.h"
#include "platform/presenter.h"
#include "platform/process.h"
#include "tests/support/temp_dir.h"

namespace {

std::string gLogPath;

void Log(const std::string& what) {
  std::ofstream out(gLogPath, std::ios::app);
  out << what << ' ';
}

// Three modules written the way every module registers its exit procedure.
void (*gSavedA)() = nullptr;
void (*gSavedB)() = nullptr;
void (*gSavedC)() = nullptr;
bool gBHalts = false;

void ExitA() {
  base::ExitProc = gSavedA;
  Log("A");
}
void ExitB() {
  base::ExitProc = gSavedB;
  Log("B");
  if (gBHalts) base::SetBaseError(101, "closing [ExitB]");  // errors shown: halts
}
void ExitC() {
  base::ExitProc = gSavedC;
  Log("C");
}
void InitA() { gSavedA = base::ExitProc; base::ExitProc = ExitA; }
void InitB() { gSavedB = base::ExitProc; base::ExitProc = ExitB; }
void InitC() { gSavedC = base::ExitProc; base::ExitProc = ExitC; }

// Registered before the base module: runs after its exit procedure.
void (*gSavedLast)() = nullptr;
void TickHandler() {}
void (*const kStartupTick)() = +[] {};
void ExitAfterBase() {
  base::ExitProc = gSavedLast;
  Log(base::TimerTickVector == kStartupTick ? "tick-restored" : "tick-changed");
}

class ExitChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLogPath = tmp_.Path("log.txt");
    base::ExitProc = nullptr;
    gBHalts = false;
  }
  void TearDown() override {
    base::ExitProc = nullptr;
  }
  std::string ReadLog() {
    std::ifstream in(gLogPath);
    std::string s;
    std::getline(in, s);
    return s;
  }

  // The start-up of a program: base first, then the modules.
  static void StartUp() {
    platform::StartPresenter(platform::PresenterKind::Headless);
    base::TimerTickVector = kStartupTick;
    gSavedLast = base::ExitProc;
    base::ExitProc = ExitAfterBase;
    base::BaseSupportInit();
    InitA();
    InitB();
  }
  testsupport::TempDir tmp_{"exitchain-"};
};

TEST_F(ExitChainTest, RunnerCallsTheHeadUntilTheChainIsEmpty) {
  InitA();
  InitB();
  InitC();
  base::RunExitChain();
  EXPECT_EQ(ReadLog(), "C B A ");
  EXPECT_EQ(base::ExitProc, nullptr);
  base::RunExitChain();  // a second run finds nothing
  EXPECT_EQ(ReadLog(), "C B A ");
}

TEST_F(ExitChainTest, ModuleInitialisedTwiceRunsItsExitOnceAndTheChainEnds) {
  InitA();
  InitA();  // the chain now points back at ExitA
  base::RunExitChain();
  EXPECT_EQ(ReadLog(), "A ");
  EXPECT_EQ(base::ExitProc, nullptr);
}

TEST_F(ExitChainTest, NormalEndRunsEveryExitNewestFirstThenRestoresTheTickVector) {
  auto child = [] {
    StartUp();
    base::BaseSupportInit();  // a second call changes nothing in the chain
    InitC();
    base::TimerTickVector = TickHandler;  // something hooks the tick during the run
    base::EndProgram(0);
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadLog(), "C B A tick-restored ");
}

TEST_F(ExitChainTest, HaltDuringStartUpOfALaterModuleRunsTheModulesSoFar) {
  auto child = [] {
    StartUp();
    base::SetBaseError(217, "[InitC]");  // module C fails before it registers
    InitC();
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(217), "");
  EXPECT_EQ(ReadLog(), "B A tick-restored ");
}

TEST_F(ExitChainTest, HaltInsideAnExitProcedureGoesOnWithTheChainOnce) {
  auto child = [] {
    StartUp();
    InitC();
    gBHalts = true;
    base::SetBaseError(222, "[SET_INDEX_TO]");
  };
  // The newest halt gives the status.
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(101), "");
  EXPECT_EQ(ReadLog(), "C B A tick-restored ");
}

TEST_F(ExitChainTest, ReturnFromMainRunsTheChainToo) {
  auto child = [] {
    StartUp();
    std::exit(0);
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadLog(), "B A tick-restored ");
}

TEST_F(ExitChainTest, SignalBeforeAnythingIsShownRunsTheChain) {
  auto child = [] {
    base::BaseSupportInit();  // no presenter yet: nothing has been shown
    InitA();
    std::raise(SIGTERM);
    platform::PollSignals();  // the next safe point (a file write, a key wait)
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(128 + SIGTERM), "");
  EXPECT_EQ(ReadLog(), "A ");
}

TEST(BaseSupportInit, EmptiesTheSlotTablesAndListsTheErrorDisplay) {
  base::IndexHooks.IndexActive = +[] { return true; };
  base::TableHooks.RecNo = +[] { return std::int32_t{7}; };
  base::TableHooks.ShowErrorAndHalt = nullptr;
  base::MemoFieldHook = +[](std::int32_t&, const std::string&) {};
  base::EditMemoProc = +[](const std::string&) {};
  base::HelpProc = +[](std::uint8_t&) {};
  base::CurrentArea = 9;
  base::ExitProc = nullptr;
  base::BaseSupportInit();
  EXPECT_EQ(base::IndexHooks.IndexActive, nullptr);
  EXPECT_EQ(base::TableHooks.RecNo, nullptr);
  EXPECT_EQ(base::TableHooks.ShowErrorAndHalt, &base::ShowErrorAndHalt);
  EXPECT_EQ(base::MemoFieldHook, nullptr);
  EXPECT_EQ(base::EditMemoProc, nullptr);
  EXPECT_EQ(base::HelpProc, nullptr);
  EXPECT_EQ(base::CurrentArea, 1);
  EXPECT_EQ(base::ExitProc, &base::BaseSupportExit);
  base::RunExitChain();
  EXPECT_EQ(base::ExitProc, nullptr);
}

}  // namespace
