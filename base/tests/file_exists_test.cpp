/*
 * Tries base::FileExists on a real temporary directory that holds one empty file and one
 * subdirectory.
 */
#include "base/file_exists.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

TEST(FileExists, FindsFilesWhateverTheirCaseButNotDirectories) {
  testsupport::TempDir tmp("fileexists");
  const std::string& dir = tmp.path;
  std::FILE* f = std::fopen((dir + "/Data.DBF").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  ASSERT_TRUE(std::filesystem::create_directory(dir + "/SUB"));

  EXPECT_TRUE(base::FileExists(dir + "/Data.DBF"));
  EXPECT_TRUE(base::FileExists(dir + "/DATA.dbf"));
  // A wildcard counts as existing when a file fits it; Data.DBF is the one entry here that this
  // pattern can match.
  EXPECT_TRUE(base::FileExists(dir + "/*.DBF"));
  EXPECT_FALSE(base::FileExists(dir + "/SUB"));
  EXPECT_FALSE(base::FileExists(dir + "/missing.dbf"));
  EXPECT_FALSE(base::FileExists(""));
}

}  // namespace
