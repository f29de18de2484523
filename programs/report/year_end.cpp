#include "programs/report/year_end.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/error_codes.h"
#include "base/errors.h"
#include "base/exit_chain.h"
#include "base/str_utils.h"
#include "engine/navigation.h"
#include "engine/record_update.h"
#include "engine/work_area.h"
#include "platform/files.h"
#include "platform/textwin.h"
#include "programs/common/company_startup.h"
#include "programs/common/state_file.h"
#include "programs/report/report_selection.h"

namespace programs {
namespace {

// Records rolled over between two writes of the year-end file.
constexpr std::size_t kBatch = 512;
// The year-end file is read with at most this many lines of at most this
// length; a longer one is no year-end file.
constexpr std::size_t kMaxLines = 65536;
constexpr std::size_t kMaxLine = 200;

// One year-end report of the year: its range and the records it covered, in
// key order from the first (fromKey, of whose records those in fromRecs) to
// the last (toKey, those in toRecs); done when it reached the table's end.
struct Coverage {
  bool ranged = false;
  std::string account, start, end;  // the range as the report compares it
  bool begun = false;
  std::string fromKey, toKey;
  std::set<std::int32_t> fromRecs, toRecs;
  bool done = false;
};

// A record of the batch: its number, key and the amounts before the roll-over.
struct Pending {
  std::int32_t recNo = 0;
  std::string key;
  base::Real48 ytd, lastYear;
  bool roll = true;  // false: covered by an earlier report, only passed
};

bool gActive = false;
std::string gFileName;
std::vector<Coverage> gDone;    // the earlier reports of this year
Coverage gRun;                  // this one
std::vector<Pending> gPending;  // read from the file: a batch left unfinished
std::vector<Pending> gBatch;    // visited since the last write
long gRolled = 0, gPassed = 0;
bool gResumed = false;
std::string gNote;
void (*gSavedExit)() = nullptr;

std::string RealHex(const base::Real48& r) { return base::HexText(std::string_view(reinterpret_cast<const char*>(r.bytes), 6)); }

bool RealFromHex(std::string_view text, base::Real48& r) {
  std::string bytes;
  if (!base::BytesOfHex(text, bytes) || bytes.size() != 6) return false;
  std::memcpy(r.bytes, bytes.data(), 6);
  return true;
}

bool SameReal(const base::Real48& a, const base::Real48& b) { return std::memcmp(a.bytes, b.bytes, 6) == 0; }

bool RecNoOf(std::string_view text, std::int32_t& n) {
  if (text.empty() || text.size() > 10) return false;
  long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < 1 || v > 0x7FFFFFFF) return false;
  n = static_cast<std::int32_t>(v);
  return true;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t j = line.find(' ', i);
    if (j == std::string::npos) j = line.size();
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j + 1;
  }
  return words;
}

// The year-end file's lines:
//   YEAR <fiscal-year end>
//   per report: RUN ALL | RUN RANGE <account> <start> <end>, FROM <key>,
//   IN <record> for each of fromRecs, TO <key>, IN <record> for each of
//   toRecs (or NONE for a report that covered nothing yet), then DONE or OPEN
//   PENDING <record> <key> <year-to-date> <last year's> for each record of an
//   unfinished batch of the last report
// (texts in hexadecimal, amounts as their six bytes).
void PutCoverage(const Coverage& c, std::vector<std::string>& lines) {
  lines.push_back(c.ranged ? "RUN RANGE " + base::HexText(c.account) + " " + base::HexText(c.start) + " " + base::HexText(c.end) : "RUN ALL");
  if (!c.begun) {
    lines.push_back("NONE");
    lines.push_back(c.done ? "DONE" : "OPEN");
    return;
  }
  lines.push_back("FROM " + base::HexText(c.fromKey));
  for (std::int32_t n : c.fromRecs) lines.push_back("IN " + std::to_string(n));
  lines.push_back("TO " + base::HexText(c.toKey));
  for (std::int32_t n : c.toRecs) lines.push_back("IN " + std::to_string(n));
  lines.push_back(c.done ? "DONE" : "OPEN");
}

std::vector<std::string> StateLines(const std::vector<Pending>& batch) {
  std::vector<std::string> lines{"YEAR " + base::HexText(ReportYearEnd)};
  for (const Coverage& c : gDone) PutCoverage(c, lines);
  // The run's own entry, also before its first batch is done: the batch
  // below is its.
  if (gRun.begun || !batch.empty()) PutCoverage(gRun, lines);
  for (const Pending& p : batch) {
    lines.push_back("PENDING " + std::to_string(p.recNo) + " " + base::HexText(p.key) + " " + RealHex(p.ytd) + " " +
                    RealHex(p.lastYear));
  }
  return lines;
}

// Reads the lines back; false when they are not a year-end file's.
bool ParseState(const std::vector<std::string>& lines, std::string& year, std::vector<Coverage>& runs,
                std::vector<Pending>& pending) {
  std::size_t i = 0;
  auto words = [&lines](std::size_t at) { return at < lines.size() ? Words(lines[at]) : std::vector<std::string>(); };
  std::vector<std::string> w = words(i++);
  if (w.size() != 2 || w[0] != "YEAR" || !base::BytesOfHex(w[1], year)) return false;
  auto readRecs = [&](std::set<std::int32_t>& recs) {
    for (;;) {
      std::vector<std::string> r = words(i);
      if (r.size() != 2 || r[0] != "IN") return true;
      std::int32_t n = 0;
      if (!RecNoOf(r[1], n)) return false;
      recs.insert(n);
      ++i;
    }
  };
  while (i < lines.size()) {
    w = words(i++);
    if (!w.empty() && w[0] == "PENDING") {
      Pending p;
      if (w.size() != 5 || !RecNoOf(w[1], p.recNo) || !base::BytesOfHex(w[2], p.key) || !RealFromHex(w[3], p.ytd) ||
          !RealFromHex(w[4], p.lastYear))
        return false;
      pending.push_back(p);
      continue;
    }
    if (!pending.empty()) return false;  // the batch comes last
    Coverage c;
    c.begun = true;
    if (w.size() == 2 && w[0] == "RUN" && w[1] == "ALL") {
      c.ranged = false;
    } else if (w.size() == 5 && w[0] == "RUN" && w[1] == "RANGE") {
      c.ranged = true;
      if (!base::BytesOfHex(w[2], c.account) || !base::BytesOfHex(w[3], c.start) || !base::BytesOfHex(w[4], c.end)) return false;
    } else {
      return false;
    }
    w = words(i++);
    if (w.size() == 1 && w[0] == "NONE") {
      c.begun = false;
    } else {
      if (w.size() != 2 || w[0] != "FROM" || !base::BytesOfHex(w[1], c.fromKey) || !readRecs(c.fromRecs)) return false;
      w = words(i++);
      if (w.size() != 2 || w[0] != "TO" || !base::BytesOfHex(w[1], c.toKey) || !readRecs(c.toRecs)) return false;
    }
    w = words(i++);
    if (w.size() != 1 || (w[0] != "DONE" && w[0] != "OPEN")) return false;
    c.done = w[0] == "DONE";
    runs.push_back(c);
  }
  return true;
}

// The end of the program with a line saying why, before anything more is changed.
[[noreturn]] void Stop(const std::string& what, int code) {
  platform::WriteLn();
  platform::WriteLn(what + " (" + std::to_string(code) + ": " + std::string(base::ErrorText(code)) + ")");
  base::EndProgram(code);
}

void WriteState(const std::vector<Pending>& batch) {
  int rc = ReplaceStateFile(gFileName, StateLines(batch));
  if (rc != 0) Stop("The year-end roll-over stopped: " + gFileName + " cannot be written", rc);
}

bool InRange(const Coverage& c, const AssetRecord& a) {
  if (!c.ranged) return true;
  const std::string number = a.AssetNumber.str();
  return a.AssetAccount.str() == c.account && c.start <= number && number <= c.end;
}

bool Covers(const Coverage& c, const AssetRecord& a, std::int32_t recNo) {
  if (!c.begun || !InRange(c, a)) return false;
  const std::string key = AssetKeyOf(a);
  if (key < c.fromKey || (key == c.fromKey && c.fromRecs.count(recNo) == 0)) return false;
  if (c.done) return true;
  return key < c.toKey || (key == c.toKey && c.toRecs.count(recNo) != 0);
}

// The run's coverage grows by a record it visited (in key order).
void Extend(Coverage& c, const std::string& key, std::int32_t recNo) {
  if (!c.begun) {
    c.begun = true;
    c.fromKey = key;
  }
  if (key == c.fromKey) c.fromRecs.insert(recNo);
  if (key != c.toKey) {
    c.toKey = key;
    c.toRecs.clear();
  }
  c.toRecs.insert(recNo);
}

void RollOver(AssetRecord& a) {
  a.LastYrsDepreciation = a.YTDDepreciation;
  a.YTDDepreciation = 0.0;
  engine::Replace();
}

void CommitTable() {
  engine::WorkArea* area = engine::CurrentWorkArea();
  if (area != nullptr && area->File >= 0) platform::FileCommit(area->File);
}

// Finishes an unfinished batch of an earlier run: a record that still holds
// its old amounts is rolled over; the batch then counts as covered by the
// run that wrote it.
void FinishPending(Coverage* owner) {
  if (gPending.empty()) return;
  engine::Select(1);
  for (const Pending& p : gPending) {
    if (p.recNo > engine::RecCount()) continue;
    engine::GO(p.recNo);
    // Another record by now (the table was packed since), or one marked
    // deleted: not the batch's any more.
    if (AssetKeyOf(Asset) != p.key || !engine::RecordVisible()) continue;
    if (SameReal(Asset.YTDDepreciation, p.ytd) && SameReal(Asset.LastYrsDepreciation, p.lastYear)) RollOver(Asset);
    if (owner != nullptr) Extend(*owner, p.key, p.recNo);
  }
  CommitTable();
  gPending.clear();
  engine::GoTop();
}

// Writes the batch: the file names it first, then its records are rolled
// over and the table is committed; the table is back on the record it stood on.
void WriteBatch() {
  if (gBatch.empty()) return;
  bool anyRoll = false;
  for (const Pending& p : gBatch) anyRoll = anyRoll || p.roll;
  if (anyRoll) {
    std::vector<Pending> rolls;
    for (const Pending& p : gBatch)
      if (p.roll) rolls.push_back(p);
    WriteState(rolls);
    const std::int32_t here = engine::RecNo();
    const bool atEnd = engine::dEOF();
    for (const Pending& p : gBatch) {
      if (!p.roll) continue;
      engine::GO(p.recNo);
      RollOver(Asset);
    }
    CommitTable();
    if (!atEnd) engine::GO(here);
  }
  for (const Pending& p : gBatch) Extend(gRun, p.key, p.recNo);
  gBatch.clear();
}

void YearEndExit() {
  base::ExitProc = gSavedExit;
  if (gNote.empty()) return;
  platform::GotoXY(1, 1);
  platform::WriteLn(gNote);
}

}  // namespace

void StartYearEnd() {
  gActive = AsOfDate == ReportYearEnd;
  if (!gActive) return;
  gFileName = (ReportOnHistory ? HistoryBase : AssetBase) + kYearEndSuffix;
  std::vector<std::string> lines;
  int rc = ReadStateFile(gFileName, lines, kMaxLine + 1, kMaxLines + 1);
  if (rc == 0 && lines.size() > kMaxLines) rc = base::kErrCorrupted;
  for (const std::string& line : lines)
    if (rc == 0 && line.size() > kMaxLine) rc = base::kErrCorrupted;
  gRun.ranged = engine::CurrentWorkArea() != nullptr && engine::CurrentWorkArea()->Filter == RangeFilter;
  if (gRun.ranged) {
    gRun.account = RangeAccount;
    gRun.start = StartNumber;
    gRun.end = EndNumber;
  }
  if (rc == platform::kDosFileNotFound) return;
  std::string year;
  std::vector<Coverage> runs;
  if (rc == 0 && !ParseState(lines, year, runs, gPending)) rc = base::kErrCorrupted;
  if (rc != 0) Stop(gFileName + " cannot be read: the year-end roll-over is not done", rc);
  // A batch left unfinished belongs to the last report, which was cut short.
  const bool hadPending = !gPending.empty();
  FinishPending(runs.empty() ? nullptr : &runs.back());
  if (year == ReportYearEnd) gDone = runs;  // an earlier year's file is replaced
  if (hadPending) WriteState({});
  gResumed = !gDone.empty();
  if (gResumed) {
    platform::GotoXY(1, 20);
    platform::Write(base::CenterStr("The year ending " + ReportYearEnd +
                                        " was rolled over before: no asset is rolled over twice",
                                    80, ' '));
  }
}

bool YearEndRun() { return gActive; }

bool RolledOverBefore() {
  if (!gActive) return false;
  const std::int32_t recNo = engine::RecNo();
  for (const Coverage& c : gDone)
    if (Covers(c, Asset, recNo)) return true;
  return false;
}

double YearToDateBeforeRollOver() {
  return RolledOverBefore() ? static_cast<double>(Asset.LastYrsDepreciation)
                            : static_cast<double>(Asset.YTDDepreciation);
}

void RollOverCurrent() {
  if (!gActive) return;
  Pending p;
  p.recNo = engine::RecNo();
  p.key = AssetKeyOf(Asset);
  p.ytd = Asset.YTDDepreciation;
  p.lastYear = Asset.LastYrsDepreciation;
  p.roll = !RolledOverBefore();
  if (p.roll) ++gRolled;
  else ++gPassed;
  gBatch.push_back(p);
  if (gBatch.size() >= kBatch) WriteBatch();
}

void FinishYearEnd(bool atEnd) {
  if (!gActive) return;
  WriteBatch();
  gRun.done = atEnd;
  // A run that rolled nothing over visited only what earlier ones covered.
  if (gRolled > 0) WriteState({});
  if (gPassed > 0 && gRolled == 0) {
    gNote = "The year ending " + ReportYearEnd + " was already closed: nothing was rolled over again";
  } else if (gPassed > 0) {
    gNote = "Year-end roll-over of " + ReportYearEnd + " taken up: " + std::to_string(gRolled) +
            " rolled over, " + std::to_string(gPassed) + " done before";
  }
  if (!gNote.empty()) {
    gSavedExit = base::ExitProc;
    base::ExitProc = YearEndExit;
  }
}

}  // namespace programs
