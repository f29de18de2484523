// Helpers of the table engine's tests: a temporary directory per test, whole
// file bytes, tables made through the engine, and a fixture that starts the
// engine with errors not shown and closes every area afterwards.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/hooks.h"
#include "base/national.h"
#include "base/pstring.h"
#include "base/real48.h"
#include "engine/dbf_file.h"
#include "engine/navigation.h"
#include "engine/record_image.h"
#include "engine/record_update.h"
#include "engine/table_copy.h"
#include "engine/table_use.h"
#include "engine/work_area.h"
#include "tests/support/error_state.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace table_test {

using testsupport::ReadBytes;
using testsupport::WriteBytes;

inline std::vector<engine::FieldDescriptor> Fields(
    std::initializer_list<std::tuple<const char*, char, int, int>> list) {
  std::vector<engine::FieldDescriptor> out;
  for (const auto& [name, type, len, dec] : list) {
    engine::FieldDescriptor f;
    f.Name = name;
    f.Type = type;
    f.Len = static_cast<std::uint8_t>(len);
    f.Dec = static_cast<std::uint8_t>(dec);
    out.push_back(f);
  }
  return out;
}

// Creates the table path with fields; true when no error stood.
inline bool Create(const std::string& path, std::vector<engine::FieldDescriptor> fields) {
  engine::WorkArea scratch;
  engine::CreateDbf(scratch, path, static_cast<std::uint8_t>(fields.size()), fields);
  return base::ErrorCode == 0;
}

// A string image field: sets a PString-shaped field at address p.
inline void SetText(void* p, std::string_view s) {
  auto* b = static_cast<std::uint8_t*>(p);
  b[0] = static_cast<std::uint8_t>(s.size());
  std::memcpy(b + 1, s.data(), s.size());
}
inline std::string GetText(const void* p) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  return std::string(reinterpret_cast<const char*>(b + 1), b[0]);
}
inline void SetInt(void* p, std::int32_t v) { std::memcpy(p, &v, 4); }
inline std::int32_t GetInt(const void* p) {
  std::int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void SetReal(void* p, double v) {
  base::Real48 r(v);
  std::memcpy(p, r.bytes, 6);
}
inline double GetReal(const void* p) {
  base::Real48 r;
  std::memcpy(r.bytes, p, 6);
  return r.ToDouble();
}

// Field text of record n of the current table as stored.
inline std::string Stored(std::uint8_t field, std::int32_t n) { return engine::Peek(field, n); }

// The engine started as every test of it starts: errors not shown, area 1,
// the settings at their plain values, no index or memo module.
inline void StartEngine() {
  engine::TableEngineInit();
  testsupport::ResetErrors(false);
  base::CurrentArea = 1;
  base::DateFormat = 0;
  base::CenturyOn = false;
  engine::DeletedOn = false;
  engine::TalkOn = false;
  engine::FlushOn = false;
  engine::SafetyOn = false;
  engine::RecountOnOpen = false;
  engine::FileOpenMode = platform::OpenMode::ReadWrite;
  base::IndexUnitPresent = false;
  base::IndexHooks = base::IndexHooksTable();
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { StartEngine(); }
  void TearDown() override {
    base::IndexUnitPresent = false;
    base::IndexHooks = base::IndexHooksTable();
    engine::MemoHooks = engine::MemoHooksTable();
    for (int i = 1; i <= engine::kCopyArea; ++i) {
      base::CurrentArea = static_cast<std::uint8_t>(i);
      engine::CloseArea();
    }
    base::CurrentArea = 1;
    engine::DeletedOn = false;
    engine::FileOpenMode = platform::OpenMode::ReadWrite;
  }
  std::string Path(const std::string& name) const { return dir + "/" + name; }

  // A table NAME C(10), AMOUNT N(8,2), QTY N(5,0) with the given rows
  // (deleted flag, name, amount, qty), appended through the engine.
  struct Row {
    bool deleted;
    std::string name;
    double amount;
    std::int32_t qty;
  };
  static constexpr std::uint16_t kSmallImage = 1 + 11 + 6 + 4;
  void MakeSmall(const std::string& name, const std::vector<Row>& rows) {
    ASSERT_TRUE(Create(Path(name), Fields({{"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 8, 2}, {"QTY", 'N', 5, 0}})));
    std::uint8_t saved = base::CurrentArea;
    base::CurrentArea = 33;
    engine::USE(Path(name), nullptr, 0);
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    for (const Row& r : rows) {
      std::uint8_t* img = static_cast<std::uint8_t*>(engine::FieldAddress(0));
      img[0] = r.deleted ? 1 : 0;
      SetText(engine::FieldAddress(1), r.name);
      SetReal(engine::FieldAddress(2), r.amount);
      SetInt(engine::FieldAddress(3), r.qty);
      engine::Append();
      ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    }
    engine::USE("", nullptr, 0);
    base::CurrentArea = saved;
  }
  // Opens name in the current area with an engine-owned image.
  void Open(const std::string& name) {
    engine::USE(Path(name), nullptr, 0);
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  }
  std::string Name() { return GetText(engine::FieldAddress(1)); }

  testsupport::TempDir tmp{"engine-"};
  std::string dir = tmp.path;
};

}  // namespace table_test
