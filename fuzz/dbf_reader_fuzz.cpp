// Fuzz target of the table reader: any bytes as a .DBF file are opened,
// walked, read field by field, rewritten and packed. A damaged header must
// give an error code, never a crash, a hang or an access out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "base/base_support.h"
#include "base/errors.h"
#include "engine/navigation.h"
#include "engine/record_image.h"
#include "engine/record_update.h"
#include "engine/table_copy.h"
#include "engine/table_use.h"
#include "engine/work_area.h"

namespace {

std::filesystem::path dir;

void RemoveDir() {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

std::string TablePath() {
  static const std::string path = [] {
    dir = std::filesystem::temp_directory_path() / ("dbf-fuzz-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    std::atexit(RemoveDir);
    base::BaseSupportInit();
    engine::TableEngineInit();
    base::ShowErrors = false;
    return (dir / "FUZZ.DBF").string();
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = TablePath();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  base::CurrentArea = 1;
  engine::USE(path, nullptr, 0);
  if (base::ErrorCode != 0) return 0;
  engine::GoTop();
  for (int i = 0; i < 200 && !engine::dEOF(); ++i) {
    for (std::uint8_t f = 0; f <= engine::FieldCount(); ++f) engine::Peek(f, engine::RecNo());
    engine::SKIP(1);
  }
  engine::GoBottom();
  engine::SKIP(-1);
  engine::GO(1);
  if (engine::RecCount() > 0) {
    engine::Replace();
    engine::DeleteRec();
    engine::Append();
    engine::Pack();
  }
  engine::USE("", nullptr, 0);
  return 0;
}
