// A program killed (SIGKILL) in the middle of a run of appends leaves a table
// that counts every record it appended and reads each of them back whole.
// The test runs itself as the appending child (the child mode
// AppendUntilKilled, in the directory DEPR_APPEND_CHILD_DIR names) and kills
// it once it has appended a few hundred records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/tests/table_test_util.h"
#include "tests/support/child_mode.h"

namespace {

using namespace table_test;

constexpr std::int32_t kReady = 500;
constexpr std::int32_t kMaxRecords = 3000000;

std::string Label(std::int32_t n) { return "rec" + std::to_string(n); }

class AppendKillTest : public EngineTest {};

// Appends records to DEPR_APPEND_CHILD_DIR/run.dbf until it is killed; says
// "ready" in a file there after kReady of them. 1 when anything fails.
DEPR_CHILD_MODE(AppendUntilKilled) {
  const char* where = std::getenv("DEPR_APPEND_CHILD_DIR");
  if (where == nullptr) return 1;
  StartEngine();
  std::string table = std::string(where) + "/run.dbf";
  if (!Create(table, Fields({{"LABEL", 'C', 10, 0}, {"AMOUNT", 'N', 12, 2}, {"NUM", 'N', 8, 0}}))) return 1;
  engine::USE(table, nullptr, 0);
  if (base::ErrorCode != 0) return 1;
  for (std::int32_t n = 1; n <= kMaxRecords; ++n) {
    SetText(engine::FieldAddress(1), Label(n));
    SetReal(engine::FieldAddress(2), n + 0.25);
    SetInt(engine::FieldAddress(3), n);
    engine::Append();
    if (base::ErrorCode != 0) return 1;
    if (n == kReady) std::ofstream(std::string(where) + "/ready") << "ready\n";
  }
  return 0;
}

TEST_F(AppendKillTest, KilledAppendsAreAllCounted) {
  const std::string script = Path("run.sh");
  std::ofstream(script) << testsupport::ChildModeCommand("AppendUntilKilled", {{"DEPR_APPEND_CHILD_DIR", dir}})
                        << " > '" << dir << "/child.log' 2>&1 &\n"
                        << "pid=$!\n"
                        << "while [ ! -e '" << dir << "/ready' ] && kill -0 $pid 2>/dev/null; do sleep 0.01; done\n"
                        << "kill -9 $pid 2>/dev/null\n"
                        << "wait $pid\n"
                        << "echo $? > '" << dir << "/status'\n";
  ASSERT_EQ(std::system(("sh '" + script + "'").c_str()), 0);
  ASSERT_TRUE(std::filesystem::exists(Path("ready"))) << ReadBytes(Path("child.log"));
  std::string status = ReadBytes(Path("status"));
  EXPECT_TRUE(status == "137\n" || status == "0\n") << status;

  engine::USE(Path("run.dbf"), nullptr, 0);
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  std::int32_t count = engine::RecCount();
  EXPECT_GE(count, kReady);
  RecordProperty("records", count);
  std::int64_t size = static_cast<std::int64_t>(std::filesystem::file_size(Path("run.dbf")));
  const std::int64_t headerLen = 32 * 4 + 1, recLen = 1 + 10 + 12 + 8;
  // Every record counted is in the file; at most the one being written is not counted.
  EXPECT_GE(size, headerLen + count * recLen);
  EXPECT_LE(size, headerLen + (count + 1) * recLen + 1);
  for (std::int32_t n = 1; n <= count; ++n) {
    engine::GO(n);
    ASSERT_EQ(base::ErrorCode, 0) << n;
    ASSERT_EQ(Name(), Label(n) + std::string(10 - Label(n).size(), ' ')) << n;
    ASSERT_EQ(GetInt(engine::FieldAddress(3)), n);
    ASSERT_NEAR(GetReal(engine::FieldAddress(2)), n + 0.25, 1e-6);
  }
}

}  // namespace
