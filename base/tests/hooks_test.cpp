/*
 * Checks calls through function pointers that may be null: CallSlot skips a null slot, while
 * CallSlotOr falls back on a plain value or on a routine run with the same arguments.
 */
#include "base/hooks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

int calls = 0;
std::int32_t Seven() { return 7; }
void Double(std::int32_t& n) { n *= 2; }
void Count() { ++calls; }

TEST(Hooks, AFilledSlotIsCalledAndAnEmptyOneGivesItsFallback) {
  std::int32_t (*count)() = Seven;
  EXPECT_EQ(base::CallSlotOr(count, 0), 7);
  count = nullptr;
  EXPECT_EQ(base::CallSlotOr(count, 0), 0);

  std::string (*name)() = nullptr;
  EXPECT_EQ(base::CallSlotOr(name, std::string("none")), "none");
}

TEST(Hooks, ArgumentsReachTheSlotOrTheFallbackRoutineByReference) {
  void (*twice)(std::int32_t&) = Double;
  std::int32_t n = 3;
  base::CallSlot(twice, n);
  EXPECT_EQ(n, 6);
  twice = nullptr;
  base::CallSlot(twice, n);  // nothing
  EXPECT_EQ(n, 6);
  base::CallSlotOr(twice, [](std::int32_t& m) { m = -1; }, n);
  EXPECT_EQ(n, -1);
}

TEST(Hooks, AnEmptyProcedureSlotDoesNothing) {
  // The counter is shared by the file, so it starts from zero here; just the call made while hook
  // holds Count adds to it.
  calls = 0;
  void (*hook)() = Count;
  base::CallSlot(hook);
  hook = nullptr;
  base::CallSlot(hook);
  EXPECT_EQ(calls, 1);
}

}  // namespace
