// Packs a large table with its progress lines on, for the terminal test of
// the screen during batch work:
//   pack_demo DIR N   writes DIR/BIG.DBF with N records (the first one
//                     deleted, so every other record moves), packs it with
//                     the "% complete." line shown, then waits for a key.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/base_support.h"
#include "base/byte_order.h"
#include "base/errors.h"
#include "base/exit_chain.h"
#include "base/key_input.h"
#include "engine/record_update.h"
#include "engine/table_use.h"
#include "engine/work_area.h"
#include "platform/presenter.h"
#include "platform/textwin.h"

namespace {

constexpr int kNameLen = 20;

// A dBASE table of one character field NAME, written in one go.
bool WriteTable(const std::string& path, long count) {
  const unsigned headerLen = 32 + 32 + 1, recLen = 1 + kNameLen;
  std::vector<unsigned char> header(headerLen, 0);
  header[0] = 0x03;
  header[1] = 93;
  header[2] = 12;
  header[3] = 31;
  base::PutLe32(&header[4], static_cast<std::uint32_t>(count));
  base::PutLe16(&header[8], static_cast<std::uint16_t>(headerLen));
  base::PutLe16(&header[10], static_cast<std::uint16_t>(recLen));
  std::memcpy(&header[32], "NAME", 4);
  header[32 + 11] = 'C';
  header[32 + 16] = kNameLen;
  header[headerLen - 1] = 0x0D;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::fwrite(header.data(), 1, header.size(), f);
  char rec[1 + kNameLen + 1];
  for (long n = 1; n <= count; ++n) {
    std::snprintf(rec, sizeof rec, "%c%-20ld", n == 1 ? '*' : ' ', n);
    std::fwrite(rec, 1, recLen, f);
  }
  std::fputc(0x1A, f);
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pack_demo DIR N\n");
    return 1;
  }
  const std::string path = std::string(argv[1]) + "/BIG.DBF";
  const long count = std::atol(argv[2]);
  if (count < 1 || !WriteTable(path, count)) {
    std::fprintf(stderr, "pack_demo: cannot write %s\n", path.c_str());
    return 1;
  }
  platform::StartPresenter();
  base::BaseSupportInit();
  engine::TableEngineInit();
  base::ShowErrors = true;
  engine::SafetyOn = false;
  engine::TalkOn = true;

  platform::ClrScr();
  platform::WriteLn("pack_demo packing " + std::to_string(count) + " records");
  platform::WriteLn();
  unsigned char image[1 + kNameLen + 1];
  engine::USE(path, image, sizeof image);
  engine::Pack();
  platform::WriteLn("pack_demo packed");
  base::WaitKey("Press a key to end.");
  engine::CloseDatabases();
  base::EndProgram(0);
}
