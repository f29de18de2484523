// Every period-end job as a user meets it, beside two honest peers, in one
// table: the program itself (started headless in the company's directory, its
// keys scripted), a bare C++ loop that does the same job with 64 KiB
// pread/pwrite blocks, and SQLite with the same data in a file database, the
// job in one transaction and a page cache that holds the whole database
// (loading it is not counted).
//
//   calc          depreciation-calc 1, period 12/31/26 (its closing
//                 one-second pause taken off); the peers compute each
//                 asset's straight-line amount and store it with the date
//   posting       depreciation-posting 1 after that calculation; the peers
//                 print a journal line per account and move each amount into
//                 the year's total and the book value
//   report        depreciation-report 1 on every asset before the year end;
//                 the peers read every asset, format its line and print the
//                 program's own printed bytes
//   retirement    retire-to-history 1 with every tenth asset due (every third
//                 with a note); the peers move the due assets with their
//                 notes to the history table and compact the asset table
//   browser copy  history-browser 1 started and ended at once (its index
//                 built already): the copy of the history table to chgdasst;
//                 the peers copy the table and its memo file
//   index         the asset index built at start-up (depreciation-calc with
//                 no index, ended at its last question); the peers read the
//                 keys, sort them and write the tree
//
// Each round starts on a fresh copy of the company; the table shows each
// time's median over the rounds, the ratios program / bare and program /
// SQLite, and the program's peak memory. 100,000 assets; 1,000,000 too with
// DEPR_BENCH_LARGE=1. DEPR_BENCH_ROUNDS sets the rounds (3).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "bench/asset_records.h"
#include "bench/bench_ratios.h"
#include "programs/common/records.h"

#ifdef DEPR_HAVE_SQLITE
#include <sqlite3.h>
// A job's SQLite peer, where SQLite is there.
#define SQLITE_PEER(...) __VA_ARGS__
#else
// The job's sqlite member is then an empty std::function, which main does not call because the
// call stands under the same #ifdef.
#define SQLITE_PEER(...) nullptr
#endif

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The root of the build tree, fixed at compile time; the programs and tools are started from below
// it.
const std::string kBin = DEPR_BINARY_DIR;
constexpr std::size_t kBlock = 65536;

// Milliseconds of a clock that never goes back. Its zero point is arbitrary, so only the
// difference of two calls has a meaning.
double Now() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// std::exit still runs the destructors of static objects, so a temporary work directory made by
// WorkDir is removed after a failure too.
[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "jobs_bench: %s\n", what.c_str());
  std::exit(1);
}

// Runs program (under the build tree) in dir with the keys; its time in ms,
// and its peak memory in KiB.
double RunProgram(const fs::path& dir, const std::string& program, const std::string& keys, long& peakKiB) {
  std::vector<std::string> env = {"DEPR_HEADLESS=1", "DEPR_TODAY=2026-12-27", "LPT1=" + (dir / "print.prn").string(),
                                  "DEPR_KEYS=" + keys};
  // The caller's own DEPR_ and LPT variables are left out, so a setting in the user's shell cannot
  // clash with the four given above. The rest of the environment is passed on.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DEPR_", 5) != 0 && std::strncmp(*e, "LPT", 3) != 0) env.emplace_back(*e);
  // These pointers lead into the strings of env, so env must not grow or change from here until
  // the program has been started. The null pointer at the end is how the child finds the end of
  // the list.
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string path = kBin + "/" + program;
  // The peak memory comes from time(1), a small process of its own: the
  // benchmark's own memory does not count.
  std::string timeTool = "/usr/bin/time", format = "%M", memory = (dir / "peak.txt").string();
  // time writes the peak resident size in KiB to peak.txt and runs the program with the single
  // argument 1. Writing to a file keeps the number apart from the program's own error output,
  // which is thrown away.
  char* argv[] = {timeTool.data(), const_cast<char*>("-f"), format.data(), const_cast<char*>("-o"), memory.data(),
                  path.data(), const_cast<char*>("1"), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string cwd = fs::current_path();
  // A spawned process inherits the current directory, so it is switched for the start and put back
  // right after. It belongs to the whole process, so a second thread using relative paths
  // meanwhile would be misled.
  fs::current_path(dir);
  // The clock starts before the spawn and stops after the wait, so the time includes starting
  // time(1) and the program as well as the job.
  double t0 = Now();
  pid_t pid;
  int rc = posix_spawn(&pid, timeTool.c_str(), &actions, nullptr, argv, envp.data());
  fs::current_path(cwd);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) Die("cannot start " + path);
  int status = 0;
  waitpid(pid, &status, 0);
  double ms = Now() - t0;
  // time passes on the exit status of the program it ran, so this check covers the program itself.
  // A failed run ends the whole benchmark, and no time is recorded for it.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Die(program + " failed in " + dir.string());
  std::ifstream in(memory);
  peakKiB = 0;
  in >> peakKiB;
  return ms;
}

// The command goes through the shell, so paths in it are wrapped by Q and output is redirected
// with the usual signs. A status other than 0 ends the benchmark.
void Tool(const std::string& cmd) {
  if (std::system(cmd.c_str()) != 0) Die(cmd);
}

// In single quotes the shell takes a path with spaces as one word.
std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

// ---- The asset record as the bare loops see it ----

struct Layout {
  // offset and len run parallel to programs::kAssetFields, so a Field value indexes both. Offsets
  // count from the start of the record.
  std::size_t headerLen = 0, recLen = 0, count = 0;
  std::size_t offset[std::size(programs::kAssetFields)] = {};
  std::size_t len[std::size(programs::kAssetFields)] = {};
};

// The order must be that of programs::kAssetFields, because the values index Layout's arrays and
// LoadDatabase casts a column's position to Field. A field added to the table needs its name here
// at the same place.
enum Field { kAccount, kAssetNo, kDescript, kSerial, kLocation, kOther, kTotUnits, kUnitsPer, kPurchDate, kPrice,
             kResidual, kBook, kLastDepr, kYtd, kLastYr, kNotes, kPeriodsLeft, kCurDate, kCurDepr, kUnitRate };

// Takes the record count from byte 4 of the dBASE header, the header's length from byte 8 and the
// record's length from byte 10, low byte first. The field widths come from the program's own table
// and not from the file's field descriptors, so the file must have been made with that table.
Layout ReadLayout(int fd) {
  std::uint8_t h[32];
  if (::pread(fd, h, 32, 0) != 32) Die("header");
  Layout l;
  l.count = base::GetLe32(h + 4);
  l.headerLen = base::GetLe16(h + 8);
  l.recLen = base::GetLe16(h + 10);
  // Byte 0 of a dBASE record is its deletion mark, so the first field starts at 1.
  std::size_t at = 1;
  for (std::size_t i = 0; i < std::size(programs::kAssetFields); ++i) {
    l.offset[i] = at;
    l.len[i] = programs::kAssetFields[i].Len;
    at += l.len[i];
  }
  return l;
}

// Fields stand side by side without a terminator, so the text is copied out first; otherwise
// strtod could read on into the next field. A field may be at most 31 characters wide. A blank one
// gives 0.
double Number(const char* rec, const Layout& l, Field f) {
  char buf[32];
  std::memcpy(buf, rec + l.offset[f], l.len[f]);
  buf[l.len[f]] = 0;
  return std::strtod(buf, nullptr);
}

void PutNumber(char* rec, const Layout& l, Field f, double v, int dec) {
  char buf[40];
  // The number is set flush right to the field's width: 12.5 with two decimals in a field of 8
  // becomes three spaces and 12.50. 1234567.5 would need ten characters, so that field is filled
  // with asterisks and its neighbours stay untouched.
  int n = std::snprintf(buf, sizeof buf, "%*.*f", static_cast<int>(l.len[f]), dec, v);
  if (n == static_cast<int>(l.len[f])) std::memcpy(rec + l.offset[f], buf, l.len[f]);
  else std::memset(rec + l.offset[f], '*', l.len[f]);
}

// Calls each(record) for every record of the table, block by block; with
// rewrite the block is written back after.
void ForEachBlock(int fd, const Layout& l, bool rewrite, const std::function<void(char*)>& each) {
  // Whole records only, so none is split between two reads: with 200-byte records a block holds
  // 327 of them, 65400 bytes. The header stores the length in 16 bits, so it is always below
  // kBlock and at least one record fits.
  const std::size_t per = kBlock / l.recLen;
  std::vector<char> block(per * l.recLen);
  for (std::size_t n = 0; n < l.count; n += per) {
    // The last block may hold fewer records; reading just those keeps the end mark after the table
    // out of the count of bytes expected.
    const std::size_t k = std::min(per, l.count - n), bytes = k * l.recLen;
    const off_t pos = static_cast<off_t>(l.headerLen + n * l.recLen);
    if (::pread(fd, block.data(), bytes, pos) != static_cast<ssize_t>(bytes)) Die("pread");
    // The pointer leads into the shared buffer and is good only during the call; a callback that
    // wants to keep a record must copy it.
    for (std::size_t i = 0; i < k; ++i) each(block.data() + i * l.recLen);
    if (rewrite && ::pwrite(fd, block.data(), bytes, pos) != static_cast<ssize_t>(bytes)) Die("pwrite");
  }
}

// Writes bytes to fd in 64 KiB pieces.
void WriteAllBlocks(int fd, const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size(); at += kBlock) {
    std::size_t n = std::min(kBlock, bytes.size() - at);
    if (::write(fd, bytes.data() + at, n) != static_cast<ssize_t>(n)) Die("write");
  }
}

// The amount for one period, never below 0 and never taking the book value under the residual.
// With price 1300, residual 100 and 12 periods left it is 100; if the book value is down to 150,
// only 50 remains. With no period left it is 0, which also avoids a division by zero.
// kStraightLine states the same rule in SQL.
double StraightLine(const char* rec, const Layout& l) {
  double price = Number(rec, l, kPrice), residual = Number(rec, l, kResidual), book = Number(rec, l, kBook);
  double left = Number(rec, l, kPeriodsLeft);
  if (left < 1) return 0;
  return std::max(0.0, std::min(book - residual, (price - residual) / left));
}

void BareCalc(const fs::path& dir) {
  int fd = ::open((dir / "ASSETS.DBF").c_str(), O_RDWR);
  Layout l = ReadLayout(fd);
  // Both fields are changed inside the block, which is then written back whole, so each block
  // costs one read and one write. The date is stored as year, month and day without separators.
  ForEachBlock(fd, l, true, [&](char* rec) {
    PutNumber(rec, l, kCurDepr, StraightLine(rec, l), 2);
    std::memcpy(rec + l.offset[kCurDate], "20261231", 8);
  });
  ::close(fd);
}

// Goes through the table twice. The first pass adds up the current amounts by account; the second
// sets those amounts to 0, so the totals and the journal have to be finished before it starts.
void BarePosting(const fs::path& dir) {
  int fd = ::open((dir / "ASSETS.DBF").c_str(), O_RDWR);
  Layout l = ReadLayout(fd);
  // The map keeps the accounts sorted, so the journal lines come out in account order.
  std::map<std::string, double> perAccount;
  ForEachBlock(fd, l, false, [&](char* rec) {
    perAccount[std::string(rec + l.offset[kAccount], 2)] += Number(rec, l, kCurDepr);
  });
  std::string journal;
  for (const auto& [account, sum] : perAccount) {
    char line[96];
    std::snprintf(line, sizeof line, "%-2s  Depreciation expense %14.2f\r\n", account.c_str(), sum);
    journal += line;
  }
  int out = ::open((dir / "journal.prn").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  WriteAllBlocks(out, journal);
  ::close(out);
  ForEachBlock(fd, l, true, [&](char* rec) {
    // The amount is read once before the fields change. With 50.00 to post, a year's total of
    // 100.00 becomes 150.00, a book value of 900.00 becomes 850.00, and the current amount ends at
    // 0.00.
    double amount = Number(rec, l, kCurDepr);
    PutNumber(rec, l, kYtd, Number(rec, l, kYtd) + amount, 2);
    PutNumber(rec, l, kBook, Number(rec, l, kBook) - amount, 2);
    std::memcpy(rec + l.offset[kLastDepr], rec + l.offset[kCurDate], 8);
    PutNumber(rec, l, kCurDepr, 0, 2);
  });
  ::close(fd);
}

void BareReport(const fs::path& dir, const std::string& printed) {
  int fd = ::open((dir / "ASSETS.DBF").c_str(), O_RDONLY);
  Layout l = ReadLayout(fd);
  std::string lines;
  ForEachBlock(fd, l, false, [&](char* rec) {
    char line[160];
    // The precisions such as %.6s bound each read, because the fields have no terminating zero and
    // would otherwise run into the next one.
    std::snprintf(line, sizeof line, "%.6s %.30s %.8s %12.2f %12.2f %12.2f %12.2f\r\n", rec + l.offset[kAssetNo],
                  rec + l.offset[kDescript], rec + l.offset[kPurchDate], Number(rec, l, kPrice),
                  Number(rec, l, kYtd), Number(rec, l, kLastYr), Number(rec, l, kBook));
    lines += line;
  });
  // The formatted lines stand for the work of making a report and are not written; this test also
  // uses them. A table without assets ends the benchmark here.
  if (lines.empty()) Die("report");
  // The printer gets the program's own bytes.
  int out = ::open((dir / "bare.prn").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  WriteAllBlocks(out, printed);
  ::close(out);
  ::close(fd);
}

// The note at block of a memo file (up to its end mark), read in pieces.
std::string ReadNote(int fd, std::int64_t block) {
  std::string note;
  char buf[4096];
  // Memo files are addressed in blocks of 512 bytes, so block 3 starts at byte 1536. A note of
  // 5000 bytes takes two reads. The end mark is not part of the result, and if the file ends
  // first, what was read so far is returned.
  for (off_t pos = static_cast<off_t>(block * 512);;) {
    ssize_t got = ::pread(fd, buf, sizeof buf, pos);
    if (got <= 0) return note;
    const void* mark = std::memchr(buf, 0x1A, static_cast<std::size_t>(got));
    std::size_t n = mark ? static_cast<std::size_t>(static_cast<const char*>(mark) - buf) : static_cast<std::size_t>(got);
    note.append(buf, n);
    if (mark) return note;
    pos += got;
  }
}

// One pass over the assets sorts records into those that stay and those that go. The first are
// written back over the front of the same file as it is read; the second are gathered in memory
// with their notes and added to the history files at the end. Records are copied byte for byte, so
// both tables must share one layout.
void BareRetirement(const fs::path& dir) {
  int assets = ::open((dir / "ASSETS.DBF").c_str(), O_RDWR);
  int assetNotes = ::open((dir / "ASSETS.DBT").c_str(), O_RDONLY);
  int history = ::open((dir / "HISTORY.DBF").c_str(), O_RDWR);
  int historyNotes = ::open((dir / "HISTORY.DBT").c_str(), O_RDWR);
  Layout l = ReadLayout(assets), h = ReadLayout(history);
  off_t notesEnd = ::lseek(historyNotes, 0, SEEK_END);
  // Rounds up to a whole block: a memo file of 1025 bytes has its next note at block 3, byte 1536.
  std::int64_t nextBlock = (notesEnd + 511) / 512;
  std::string moved, notes, kept;
  std::size_t keptCount = 0, movedCount = 0;
  off_t keptAt = static_cast<off_t>(l.headerLen);
  // Writing into the file being read does no harm: at most as many records have been kept as were
  // visited, and the block in hand is already in memory, so keptAt cannot overtake the reading
  // position.
  auto flushKept = [&]() {
    if (::pwrite(assets, kept.data(), kept.size(), keptAt) != static_cast<ssize_t>(kept.size())) Die("pwrite");
    keptAt += static_cast<off_t>(kept.size());
    kept.clear();
  };
  ForEachBlock(assets, l, false, [&](char* rec) {
    // A book value above 0 stays; 0 or less is retired. The SQL peer tests the exact opposite,
    // BOOKVALUE <= 0, so both move the same assets.
    if (Number(rec, l, kBook) > 0) {
      kept.append(rec, l.recLen);
      ++keptCount;
      if (kept.size() >= kBlock) flushKept();
      return;
    }
    std::string copy(rec, l.recLen);
    // The notes field holds the number of the note's first block as text; blank or 0 means that
    // there is no note, and then the field is copied as it is.
    long block = std::atol(std::string(rec + l.offset[kNotes], 10).c_str());
    if (block > 0) {
      std::string note = ReadNote(assetNotes, block) + "\x1A\x1A";
      // Padded with zeros to whole blocks, so the next note starts on a block boundary. A note of
      // 600 bytes with its two marks is 602 long, becomes 1024, and moves nextBlock on by 2.
      note.resize((note.size() + 511) / 512 * 512, '\0');
      char num[16];
      std::snprintf(num, sizeof num, "%10lld", static_cast<long long>(nextBlock));
      // The copy must point to the note's new place in the history's memo file; the old number
      // counts blocks of the other file.
      std::memcpy(copy.data() + l.offset[kNotes], num, 10);
      nextBlock += static_cast<std::int64_t>(note.size() / 512);
      notes += note;
    }
    moved += copy;
    ++movedCount;
  });
  // Writes the records left over since the last full block; it must come before the truncation,
  // because it moves keptAt to the new end of the table.
  flushKept();
  // Cuts off the stale records behind the kept ones, then puts the end-of-file mark after the last
  // of them.
  if (::ftruncate(assets, keptAt) != 0 || ::pwrite(assets, "\x1A", 1, keptAt) != 1) Die("truncate");
  std::uint8_t count[4];
  base::PutLe32(count, static_cast<std::uint32_t>(keptCount));
  // The count sits at byte 4 of the header, where ReadLayout reads it.
  if (::pwrite(assets, count, 4, 4) != 4) Die("count");
  for (std::size_t at = 0; at < notes.size(); at += kBlock) {
    std::size_t n = std::min(kBlock, notes.size() - at);
    // Starts at the rounded-up end of the memo file, the same place from which nextBlock was
    // counted, so the numbers stored in the moved records fit.
    if (::pwrite(historyNotes, notes.data() + at, n, static_cast<off_t>(((notesEnd + 511) / 512) * 512 + static_cast<off_t>(at))) !=
        static_cast<ssize_t>(n))
      Die("notes");
  }
  moved += '\x1A';
  // The end is worked out from the count and not from the file's size, so the first moved record
  // replaces the old end mark. The new mark was added behind the last one.
  off_t historyEnd = static_cast<off_t>(h.headerLen + h.count * h.recLen);
  for (std::size_t at = 0; at < moved.size(); at += kBlock) {
    std::size_t n = std::min(kBlock, moved.size() - at);
    if (::pwrite(history, moved.data() + at, n, historyEnd + static_cast<off_t>(at)) != static_cast<ssize_t>(n))
      Die("history");
  }
  base::PutLe32(count, static_cast<std::uint32_t>(h.count + movedCount));
  if (::pwrite(history, count, 4, 4) != 4) Die("count");
  for (int fd : {assets, assetNotes, history, historyNotes}) ::close(fd);
}

// Reads until pread returns 0. The position moves on by the bytes really read, so a short read
// only means one more turn. An existing target is overwritten from empty.
void CopyFileByBlocks(const fs::path& from, const fs::path& to) {
  int in = ::open(from.c_str(), O_RDONLY), out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char> buf(kBlock);
  for (off_t pos = 0;;) {
    ssize_t got = ::pread(in, buf.data(), kBlock, pos);
    if (got < 0) Die("pread");
    if (got == 0) break;
    if (::pwrite(out, buf.data(), static_cast<std::size_t>(got), pos) != got) Die("pwrite");
    pos += got;
  }
  ::close(in);
  ::close(out);
}

void BareBrowserCopy(const fs::path& dir) {
  CopyFileByBlocks(dir / "HISTORY.DBF", dir / "bare.DBF");
  CopyFileByBlocks(dir / "HISTORY.DBT", dir / "bare.DBT");
}

void BareIndex(const fs::path& dir) {
  int fd = ::open((dir / "ASSETS.DBF").c_str(), O_RDONLY);
  Layout l = ReadLayout(fd);
  // Twelve bytes an entry: two characters of account, six of asset number, then the record number.
  struct Key {
    char text[8];
    std::uint32_t rec;
  };
  std::vector<Key> keys;
  keys.reserve(l.count);
  std::uint32_t n = 0;
  ForEachBlock(fd, l, false, [&](char* rec) {
    Key k;
    // Accounts are compared without regard to case, so they go into the key in capitals. The cast
    // to unsigned char is needed because toupper is undefined for negative values.
    for (int i = 0; i < 2; ++i) k.text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(rec[l.offset[kAccount] + static_cast<std::size_t>(i)])));
    std::memcpy(k.text + 2, rec + l.offset[kAssetNo], 6);
    // Record numbers count from 1, in the order the table is read.
    k.rec = ++n;
    keys.push_back(k);
  });
  // The entries arrive in record order and the sort is stable, so assets with equal keys stay in
  // record order.
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return std::memcmp(a.text, b.text, 8) < 0; });
  // Leaves of keys with their record numbers, then the levels above.
  int out = ::open((dir / "bare.ind").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // 512 zero bytes go first, then twelve for each key, so 100,000 assets make 1,200,512 bytes.
  std::string tree(512, '\0');
  for (const Key& k : keys) {
    tree.append(k.text, 8);
    tree.append(reinterpret_cast<const char*>(&k.rec), 4);
    if (tree.size() >= kBlock) {
      WriteAllBlocks(out, tree);
      tree.clear();
    }
  }
  WriteAllBlocks(out, tree);
  ::close(out);
  ::close(fd);
}

// ---- SQLite ----

#ifdef DEPR_HAVE_SQLITE
void Exec(sqlite3* db, const std::string& sql) {
  // The text may hold several statements separated by semicolons; the first that fails ends the
  // benchmark with SQLite's message and the SQL.
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) Die("sqlite: " + std::string(err ? err : "") + " in " + sql);
}

// A file database holding the asset (and history) table of dir, open with a
// cache that holds it all.
sqlite3* LoadDatabase(const fs::path& dir, const fs::path& file, const std::vector<std::string>& tables) {
  fs::remove(file);
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) Die("sqlite open");
  // A negative cache size is in KiB, so this allows about 1.9 GiB.
  Exec(db, "PRAGMA cache_size = -2000000; PRAGMA synchronous = OFF; PRAGMA temp_store = MEMORY");
  std::string columns;
  for (const programs::TableField& f : programs::kAssetFields) {
    if (!columns.empty()) columns += ", ";
    // Numeric fields become REAL so the SQL can calculate with them; the others, dates and notes
    // included, become TEXT.
    columns += std::string(f.Name) + (f.Type == 'N' ? " REAL" : " TEXT");
  }
  Exec(db, "BEGIN");
  for (const std::string& table : tables) {
    Exec(db, "CREATE TABLE " + table + " (" + columns + ")");
    std::string insert = "INSERT INTO " + table + " VALUES (";
    // Builds one question mark for each field, the first without a comma before it.
    for (std::size_t i = 0; i < std::size(programs::kAssetFields); ++i) insert += i ? ",?" : "?";
    insert += ")";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr);
    int fd = ::open((dir / (table + ".DBF")).c_str(), O_RDONLY);
    int notes = ::open((dir / (table + ".DBT")).c_str(), O_RDONLY);
    Layout l = ReadLayout(fd);
    ForEachBlock(fd, l, false, [&](char* rec) {
      for (std::size_t i = 0; i < std::size(programs::kAssetFields); ++i) {
        const programs::TableField& f = programs::kAssetFields[i];
        const int col = static_cast<int>(i) + 1;
        if (f.Type == 'N') {
          sqlite3_bind_double(st, col, Number(rec, l, static_cast<Field>(i)));
        } else if (f.Type == 'M') {
          long block = std::atol(std::string(rec + l.offset[i], l.len[i]).c_str());
          // The note's text goes into the row itself in place of its block number, so SQLite moves
          // or copies notes along with their rows.
          std::string note;
          if (block > 0) note = ReadNote(notes, block);
          // SQLITE_TRANSIENT makes SQLite take its own copy, which it must: note is gone by the
          // time the row is stepped.
          sqlite3_bind_text(st, col, note.c_str(), static_cast<int>(note.size()), SQLITE_TRANSIENT);
        } else {
          sqlite3_bind_text(st, col, rec + l.offset[i], static_cast<int>(l.len[i]), SQLITE_TRANSIENT);
        }
      }
      if (sqlite3_step(st) != SQLITE_DONE) Die("sqlite insert");
      sqlite3_reset(st);
    });
    ::close(fd);
    ::close(notes);
    sqlite3_finalize(st);
  }
  Exec(db, "COMMIT");
  // Every page read once, so the cache holds the database.
  Exec(db, "SELECT count(*) FROM " + tables[0] + " WHERE DESCRIPT <> 'x'");
  return db;
}

// Rows of a query, each formatted, appended to out.
void Rows(sqlite3* db, const std::string& sql, std::string& out) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) Die("sqlite: " + sql);
  while (sqlite3_step(st) == SQLITE_ROW) {
    char line[160];
    std::snprintf(line, sizeof line, "%s %s %s %12.2f %12.2f %12.2f %12.2f\r\n", sqlite3_column_text(st, 0),
                  sqlite3_column_text(st, 1), sqlite3_column_text(st, 2), sqlite3_column_double(st, 3),
                  sqlite3_column_double(st, 4), sqlite3_column_double(st, 5), sqlite3_column_double(st, 6));
    out += line;
  }
  sqlite3_finalize(st);
}

// SQLite's max and min with two arguments work on the single row and not as aggregates. CASE tests
// the periods first, so the division is reached only with at least one left.
const char kStraightLine[] =
    "CASE WHEN PERIODSLFT < 1 THEN 0 ELSE max(0, min(BOOKVALUE - RESIDUAL, (PRICE - RESIDUAL) / PERIODSLFT)) END";
#endif

// ---- The table ----

struct Result {
  // Times are medians in milliseconds; sqlite stays 0 where the library is not built in.
  double program = 0, bare = 0, sqlite = 0;
  long peakKiB = 0;
};

// Takes a copy, so the caller's order survives. Times of 12, 10 and 30 give 12; with an even
// number it is the upper of the two middle ones, so 10, 12, 14 and 30 give 14. No times give 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Each company has one run directory beside it, wiped and copied again at each call. The path is
// therefore the same every time, and a second call destroys what the first run left; the original
// is not touched.
fs::path Fresh(const fs::path& original) {
  fs::path run = original.string() + "-run";
  fs::remove_all(run);
  fs::copy(original, run, fs::copy_options::recursive);
  return run;
}

// company points to a path local to main's loop, so a Job must not outlive that turn. program
// returns milliseconds and puts the peak KiB in its second argument. sqlite takes the handle as
// void*, so the type compiles without SQLite's header.
struct Job {
  const char* name;
  const fs::path* company;
  std::function<double(const fs::path&, long&)> program;
  std::function<void(const fs::path&)> bare;
  std::vector<std::string> sqliteTables;
  std::function<void(void*, const fs::path&)> sqlite;
};

}  // namespace

int main() {
  const char* r = std::getenv("DEPR_BENCH_ROUNDS");
  // Unset, not a number, 0 or negative: the default of kRounds applies.
  const int rounds = r && std::atoi(r) > 0 ? std::atoi(r) : bench::kRounds;
  std::vector<long> sizes = {100000};
  if (bench::Large()) sizes.push_back(1000000);
  const fs::path work = bench::WorkDir("depr-jobs-");
  std::vector<std::string> table;
  for (long n : sizes) {
    std::fprintf(stderr, "making the companies of %ld assets...\n", n);
    const std::string size = std::to_string(n);
    // The calculation's company (its indexes built), calculated once for the
    // posting's and the report's.
    const fs::path plain = work / ("plain-" + size), calculated = work / ("calculated-" + size);
    Tool(Q(kBin + "/tools/make_company") + " " + Q(plain) + " --assets " + size + " > /dev/null");
    long peak = 0;
    RunProgram(plain, "programs/depreciation-calc", "123126yyn", peak);
    // With DEPR_BENCH_KEEP the directory may be left from an earlier run, so it is emptied before
    // the copy.
    fs::remove_all(calculated);
    fs::copy(plain, calculated, fs::copy_options::recursive);
    RunProgram(calculated, "programs/depreciation-calc", "123126yyy", peak);
    const fs::path noIndex = work / ("noindex-" + size);
    fs::remove_all(noIndex);
    fs::copy(plain, noIndex, fs::copy_options::recursive);
    // With its index gone the program has to build it at start-up, which is what the index job
    // times.
    fs::remove(noIndex / "ASSETS.IND");
    // The browser's company: as many retired assets, their index built.
    const fs::path browsed = work / ("history-" + size);
    Tool(Q(kBin + "/tools/make_company") + " " + Q(browsed) + " --history " + size + " > /dev/null");
    RunProgram(browsed, "browser/history-browser", "\\eOR", peak);
    // The retirement's company: every tenth asset due, every third with a note.
    const fs::path due = work / ("due-" + size);
    fs::create_directories(due);
    bench::WriteAssetRecords(work / "records.txt", n, 10);
    Tool(Q(kBin + "/tools/asset_fixture") + " " + Q(due) + " " + Q(work / "records.txt") + " > /dev/null");
    fs::copy_file(kBin + "/tools/screens/SELECTION.SQZ", due / "SELECTION.SQZ", fs::copy_options::overwrite_existing);
    RunProgram(due, "programs/depreciation-report", "C\\r113026 A\\r", peak);  // builds the indexes
    // The report's printed bytes, for its bare peer and SQLite.
    fs::path printedRun = Fresh(calculated);
    // The output lands in print.prn because RunProgram points LPT1 there. It is read into memory
    // now, before the posting and report jobs wipe this same run directory through Fresh.
    RunProgram(printedRun, "programs/depreciation-report", "C\\r113026 A\\r", peak);
    std::string printed;
    {
      std::ifstream in(printedRun / "print.prn", std::ios::binary);
      printed.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Turns a program and its keys into the function a Job holds. Captured by value, since it is
    // called after this lambda's arguments are gone; pause is the fixed wait in milliseconds to
    // take off.
    auto program = [](const char* name, const char* keys, double pause = 0) {
      return [=](const fs::path& d, long& kib) { return RunProgram(d, name, keys, kib) - pause; };
    };
    std::vector<Job> jobs = {
        {"calc", &plain, program("programs/depreciation-calc", "123126yyy", 1000.0), BareCalc, {"ASSETS"},
         SQLITE_PEER(
         [](void* db, const fs::path&) {
           Exec(static_cast<sqlite3*>(db), std::string("BEGIN; UPDATE ASSETS SET CURDEPR = ") + kStraightLine +
                                               ", CURDATE = '20261231'; COMMIT");
         })
        },
        {"posting", &calculated, program("programs/depreciation-posting", ""), BarePosting, {"ASSETS"},
         SQLITE_PEER(
         [](void* v, const fs::path& d) {
           sqlite3* db = static_cast<sqlite3*>(v);
           Exec(db, "BEGIN");
           std::string journal;
           sqlite3_stmt* st = nullptr;
           // As in BarePosting, the totals are read before the update sets CURDEPR to 0.
           sqlite3_prepare_v2(db, "SELECT ACCOUNT, sum(CURDEPR) FROM ASSETS GROUP BY ACCOUNT", -1, &st, nullptr);
           while (sqlite3_step(st) == SQLITE_ROW) {
             char line[96];
             std::snprintf(line, sizeof line, "%-2s  Depreciation expense %14.2f\r\n", sqlite3_column_text(st, 0),
                           sqlite3_column_double(st, 1));
             journal += line;
           }
           sqlite3_finalize(st);
           int out = ::open((d / "journal.prn").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
           WriteAllBlocks(out, journal);
           ::close(out);
           // In an SQL UPDATE the right-hand sides all see the row as it was, so setting CURDEPR
           // to 0 in the same statement does not spoil the sums or LASTDEPR.
           Exec(db, "UPDATE ASSETS SET YTDDEPR = YTDDEPR + CURDEPR, BOOKVALUE = BOOKVALUE - CURDEPR, "
                    "LASTDEPR = CURDATE, CURDEPR = 0; COMMIT");
         })
        },
        {"report", &calculated, program("programs/depreciation-report", "C\\r113026 A\\r"),
         [&printed](const fs::path& d) { BareReport(d, printed); }, {"ASSETS"},
         SQLITE_PEER(
         [&printed](void* db, const fs::path& d) {
           std::string lines;
           Exec(static_cast<sqlite3*>(db), "BEGIN");
           // Sorted by the key that BareIndex builds: the account in capitals, then the asset
           // number.
           Rows(static_cast<sqlite3*>(db),
                "SELECT ASSETNO, DESCRIPT, PURCHDATE, PRICE, YTDDEPR, LASTYRDEPR, BOOKVALUE FROM ASSETS "
                "ORDER BY upper(ACCOUNT), ASSETNO",
                lines);
           Exec(static_cast<sqlite3*>(db), "COMMIT");
           if (lines.empty()) Die("report");
           int out = ::open((d / "sqlite.prn").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
           // Writes the same bytes as the bare peer, so the cost of output is equal for both.
           WriteAllBlocks(out, printed);
           ::close(out);
         })
        },
        {"retirement", &due, program("programs/retire-to-history", ""), BareRetirement, {"ASSETS", "HISTORY"},
         SQLITE_PEER(
         [](void* db, const fs::path&) {
           // SELECT * fits because LoadDatabase gives both tables the same columns in the same
           // order. The insert must come before the delete, which removes the rows it reads.
           Exec(static_cast<sqlite3*>(db), "BEGIN; INSERT INTO HISTORY SELECT * FROM ASSETS WHERE BOOKVALUE <= 0; "
                                           "DELETE FROM ASSETS WHERE BOOKVALUE <= 0; COMMIT");
         })
        },
        {"browser copy", &browsed, program("browser/history-browser", "\\eOR"), BareBrowserCopy, {"HISTORY"},
         SQLITE_PEER(
         [](void* db, const fs::path&) {
           Exec(static_cast<sqlite3*>(db), "BEGIN; DROP TABLE IF EXISTS CHGDASST; "
                                           "CREATE TABLE CHGDASST AS SELECT * FROM HISTORY; COMMIT");
         })
        },
        {"index", &noIndex, program("programs/depreciation-calc", "123126yyn"), BareIndex, {"ASSETS"},
         SQLITE_PEER(
         [](void* db, const fs::path&) {
           Exec(static_cast<sqlite3*>(db), "BEGIN; DROP INDEX IF EXISTS KEYS; "
                                           "CREATE INDEX KEYS ON ASSETS (upper(ACCOUNT), ASSETNO); COMMIT");
         })
        },
    };
    for (const Job& job : jobs) {
      std::fprintf(stderr, "%s at %ld assets...\n", job.name, n);
      std::vector<double> p, b, s;
      Result res;
      for (int round = 0; round < rounds; ++round) {
        // The jobs change their files, so each contender gets a new copy; making it falls outside
        // the measured time.
        fs::path d = Fresh(*job.company);
        long kib = 0;
        p.push_back(job.program(d, kib));
        // The peak shown is the highest of the rounds, while the times are medians.
        res.peakKiB = std::max(res.peakKiB, kib);
        d = Fresh(*job.company);
        double t0 = Now();
        job.bare(d);
        b.push_back(Now() - t0);
#ifdef DEPR_HAVE_SQLITE
        d = Fresh(*job.company);
        sqlite3* db = LoadDatabase(d, work / "peer.sqlite", job.sqliteTables);
        // The clock is set again only after loading, so the database's setup and the reading of
        // its pages are left out, as is closing it below.
        t0 = Now();
        job.sqlite(db, d);
        s.push_back(Now() - t0);
        sqlite3_close(db);
#endif
      }
      res.program = Median(p);
      res.bare = Median(b);
      res.sqlite = Median(s);
      char line[200];
      // A missing or zero peer time prints a ratio of 0 and avoids the division. The peak is
      // turned from KiB into MiB.
      std::snprintf(line, sizeof line, "%-13s %9ld %11.1f %9.1f %10.1f %9.2f %9.2f %9.1f", job.name, n, res.program,
                    res.bare, res.sqlite, res.bare > 0 ? res.program / res.bare : 0,
                    res.sqlite > 0 ? res.program / res.sqlite : 0, static_cast<double>(res.peakKiB) / 1024.0);
      table.push_back(line);
      // Shown at once on the error stream as progress; the standard output gets just the finished
      // table, so it can be redirected by itself.
      std::fprintf(stderr, "%s\n", line);
    }
    for (const fs::path& d : {plain, calculated, noIndex, browsed, due, printedRun}) {
      fs::remove_all(d);
      // The copies made by Fresh go too, before the next size needs the disk space.
      fs::remove_all(d.string() + "-run");
    }
  }
  std::printf("%-13s %9s %11s %9s %10s %9s %9s %9s\n", "job", "assets", "program ms", "bare ms", "SQLite ms",
              "/bare", "/SQLite", "peak MiB");
  for (const std::string& line : table) std::printf("%s\n", line.c_str());
  return 0;
}
