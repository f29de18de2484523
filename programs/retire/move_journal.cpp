/*
 * Keeps a batch of record moves in a small text file: a fixed first line, the history count, one
 * line per move with its record number and key in hexadecimal, and an end line with the number of
 * moves. Reading accepts the file whole or not at all, so a file cut short is reported as
 * corrupted instead of yielding part of a batch. A missing file has its own return code, which
 * lets a caller tell it from a damaged one.
 */
#include "programs/retire/move_journal.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "base/error_codes.h"
#include "base/national.h"
#include "base/str_utils.h"
#include "platform/files.h"
#include "programs/common/state_file.h"

namespace programs {

namespace {

constexpr std::string_view kFirstLine = "retire-to-history moves";
// Far more than a batch ever holds; a longer file is not one.
constexpr std::int64_t kMostBytes = 4 * 1024 * 1024;

bool Number(std::string_view s, std::int32_t& n) {
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // from_chars stops quietly at the first other character and accepts a minus sign, so "12x" and
  // "-1" are refused here; a number too large comes back as an error in ec.
  return ec == std::errc() && end == s.data() + s.size() && n >= 0;
}

// The next CR LF line of text from pos; false at the end or for a line not
// so ended.
bool NextLine(std::string_view text, std::size_t& pos, std::string_view& line) {
  std::size_t end = text.find("\r\n", pos);
  if (end == std::string_view::npos) return false;
  line = text.substr(pos, end - pos);
  pos = end + 2;
  return true;
}

bool Parse(std::string_view text, MoveBatch& batch) {
  std::size_t pos = 0;
  std::string_view line;
  if (!NextLine(text, pos, line) || line != kFirstLine) return false;
  // The prefix is tested first because substr(8) throws on a line shorter than that.
  if (!NextLine(text, pos, line) || line.substr(0, 8) != "history " || !Number(line.substr(8), batch.HistoryCount))
    return false;
  for (;;) {
    if (!NextLine(text, pos, line)) return false;
    if (line.substr(0, 4) == "end ") {
      std::int32_t n = 0;
      // The count must agree and nothing may follow: "end 2" after a single move is refused.
      return Number(line.substr(4), n) && static_cast<std::size_t>(n) == batch.Moves.size() && pos == text.size();
    }
    std::size_t blank = line.find(' ');
    MoveEntry e;
    // Zero is a valid count but not a valid record number, hence the extra test.
    if (blank == std::string_view::npos || !Number(line.substr(0, blank), e.Record) || e.Record < 1 ||
        !base::BytesOfHex(line.substr(blank + 1), e.Key))
      return false;
    batch.Moves.push_back(std::move(e));
  }
}

}  // namespace

std::string MoveJournalName(const std::string& tablePath) {
  return platform::ResolvePath(base::ForceExtInCase(tablePath, "RET"));
}

int ReadMoveJournal(const std::string& name, MoveBatch& batch) {
  batch = MoveBatch{};
  if (!platform::FileExists(name)) return platform::kDosFileNotFound;
  int handle = -1;
  int rc = platform::FileOpen(name, platform::OpenMode::Read, handle);
  if (rc != 0) return rc;
  std::int64_t size = 0;
  rc = platform::FileSize(handle, size);
  std::string text;
  // Checked before the buffer takes the file's size, so an oversized file costs no memory.
  if (rc == 0 && size > kMostBytes) rc = base::kErrCorrupted;
  if (rc == 0) {
    text.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    rc = platform::FileReadAt(handle, 0, text.data(), text.size(), got);
    if (rc == 0 && got != text.size()) rc = base::kErrCorrupted;
  }
  platform::FileClose(handle);
  if (rc != 0) return rc;
  if (!Parse(text, batch)) {
    // Parse fills the batch as it goes, so the moves read before the bad line are dropped.
    batch = MoveBatch{};
    return base::kErrCorrupted;
  }
  return 0;
}

int WriteMoveJournal(const std::string& name, const MoveBatch& batch) {
  std::vector<std::string> lines{std::string(kFirstLine), "history " + std::to_string(batch.HistoryCount)};
  for (const MoveEntry& e : batch.Moves) lines.push_back(std::to_string(e.Record) + " " + base::HexText(e.Key));
  lines.push_back("end " + std::to_string(batch.Moves.size()));
  return ReplaceStateFile(name, lines);
}

int RemoveMoveJournal(const std::string& name) { return RemoveStateFile(name); }

}  // namespace programs
