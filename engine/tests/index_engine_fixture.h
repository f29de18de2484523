// The fixture of the index module's tests under the real table engine: the
// table engine and the index module started in the test's own directory,
// every area closed afterwards.
#pragma once
#include "engine/index_init.h"
#include "engine/tests/index_test_util.h"
#include "engine/tests/table_test_util.h"

namespace index_test {

class IndexEngineTest : public table_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    engine::Index4Init();
  }
  void TearDown() override {
    for (int i = 1; i <= engine::kSearchedAreas; ++i) {
      base::CurrentArea = static_cast<std::uint8_t>(i);
      engine::CloseArea();
    }
    engine::Index4Exit();
    std::filesystem::current_path(oldCwd);
    EngineTest::TearDown();
  }
  // The current record's name without trailing blanks.
  std::string Name() {
    std::string s = EngineTest::Name();
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  std::filesystem::path oldCwd;
};

}  // namespace index_test
