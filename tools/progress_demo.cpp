// The progress window over a walk of a big table, for the terminal tests:
//   progress_demo RECORDS [MS]
// writes WALK.DBF with RECORDS records in the current directory, then walks
// it under a "Please wait" notice and the scaled progress window, resting MS
// milliseconds (default 20) after every 1000 records so that the bar can be
// watched. At the end of the walk "Walk done" stands on row 1 with the bar
// still up; a key closes the window, the next ends the program.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/base_support.h"
#include "base/direct_video.h"
#include "base/exit_chain.h"
#include "base/key_input.h"
#include "base/video_writes.h"
#include "engine/dbf_file.h"
#include "engine/navigation.h"
#include "engine/record_image.h"
#include "engine/record_update.h"
#include "engine/table_use.h"
#include "engine/work_area.h"
#include "platform/clock.h"
#include "platform/presenter.h"
#include "screen/message_box.h"
#include "screen/progress.h"
#include "screen/windows.h"

namespace {

void WriteTable(const std::string& name, long records) {
  std::vector<engine::FieldDescriptor> fields(2);
  fields[0].Name = "NAME";
  fields[0].Type = 'C';
  fields[0].Len = 10;
  fields[1].Name = "QTY";
  fields[1].Type = 'N';
  fields[1].Len = 8;
  engine::WorkArea scratch;
  engine::CreateDbf(scratch, name, 2, fields);
  engine::USE(name, nullptr, 0);
  for (long k = 1; k <= records; ++k) {
    const std::string text = "asset" + std::to_string(k);
    auto* p = static_cast<std::uint8_t*>(engine::FieldAddress(1));
    p[0] = static_cast<std::uint8_t>(text.size());
    std::memcpy(p + 1, text.data(), text.size());
    const std::int32_t qty = static_cast<std::int32_t>(k);
    std::memcpy(engine::FieldAddress(2), &qty, sizeof qty);
    engine::Append();
  }
  engine::USE("", nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  platform::StartPresenter();
  base::DirectVideoInit();
  base::BaseSupportInit();
  engine::TableEngineInit();
  screen::ScreenKitInit();
  screen::MessageBoxesInit();
  const long records = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
  const int rest = argc > 2 ? std::atoi(argv[2]) : 20;

  for (int row = 1; row <= base::LastScreenRow(); ++row) base::FastWrite(std::string(80, '.'), row, 1, 0x07);
  base::FastWrite("Writing the table", 1, 1, 0x07);
  platform::Present();
  WriteTable("WALK.DBF", records);

  engine::USE("WALK.DBF", nullptr, 0);
  screen::SetMsgBoxStyle(4, 1, "");
  screen::MessageBox("Please wait: walking " + std::to_string(records) + " records", screen::kMsgNoWaitNoCursor);
  screen::SetProgressWindow(10, 14, 70, 16, 2, "WITHSCALE");
  screen::SetProgressColors(15, 1, 14, 1);
  screen::StartProgress();
  long walked = 0;
  engine::GoTop();
  while (!engine::dEOF()) {
    ++walked;
    if (walked % 1000 == 0 && rest > 0) platform::SleepMs(rest);
    engine::SKIP(1);
  }
  base::FastWrite("Walk done: " + std::to_string(walked) + " records", 1, 1, 0x07);
  base::GetKey();
  screen::EndProgress();
  screen::CloseMsgBox();
  base::FastWrite("Window closed                 ", 1, 1, 0x07);
  base::GetKey();
  engine::USE("", nullptr, 0);
  base::EndProgram(0);
}
