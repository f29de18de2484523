// Helpers of the memo tests: a temporary directory, whole-file bytes, and a
// work area built by hand around a memo file (no table file needed).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "base/hooks.h"
#include "engine/memo_file.h"
#include "engine/memo_lines.h"
#include "engine/work_area.h"
#include "table_test_util.h"

namespace memo_test {

using table_test::ReadBytes;
using table_test::WriteBytes;

// A memo file image: the header block (NextFree 1) followed by data.
inline std::string MemoImage(const std::string& afterHeader) {
  std::string bytes(512, '\0');
  bytes[0] = 1;
  return bytes + afterHeader;
}

// The lines of the line table, 1 to LineCount.
inline std::vector<std::string> TableLines() {
  std::vector<std::string> lines;
  for (std::uint32_t n = 1; n <= engine::LineCount; ++n)
    lines.emplace_back(engine::MemoLine(static_cast<std::uint16_t>(n)));
  return lines;
}

inline void SetTableLines(const std::vector<std::string>& lines) {
  engine::AllocMemoLines();
  for (std::size_t i = 0; i < lines.size(); ++i)
    engine::StoreMemoLine(lines[i], static_cast<std::uint16_t>(i + 1));
  engine::LineCount = static_cast<std::uint16_t>(lines.size());
}

// Fixture: a temporary directory and a hand-made work area n whose table is
// dir/NOTES.DBF, its memo file opened from dir/NOTES.DBT.
class MemoFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetErrors(false);
    engine::MaxLines = 1024;
    engine::WordWrapOn = false;
  }
  void TearDown() override {
    for (int n = 1; n < static_cast<int>(engine::Areas.size()); ++n) CloseHandMade(static_cast<std::uint8_t>(n));
    engine::FreeMemoLines(true);
  }

  // Area n holds table name (in dir) with the memo file contents given.
  engine::WorkArea& HandMade(std::uint8_t n, const std::string& name, const std::string& memoBytes) {
    WriteBytes(dir + "/" + name + ".DBT", memoBytes);
    auto* area = new engine::WorkArea;
    area->Path = dir + "/" + name + ".DBF";
    area->HasMemo = true;
    area->RecNo = 7;
    engine::Areas[n] = area;
    base::CurrentArea = n;
    base::ErrorCode = 0;
    engine::OpenMemoFile(dir + "/" + name);
    EXPECT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    return *area;
  }
  void CloseHandMade(std::uint8_t n) {
    if (!engine::Areas[n]) return;
    base::CurrentArea = n;
    engine::CloseMemoFile();
    delete engine::Areas[n];
    engine::Areas[n] = nullptr;
  }
  std::string MemoPath(const std::string& name = "NOTES") { return dir + "/" + name + ".DBT"; }

  testsupport::TempDir tmp{"engine-"};
  std::string dir = tmp.path;
};

}  // namespace memo_test
