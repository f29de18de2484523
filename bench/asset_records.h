// The fixture tool's records of a benchmark company of n assets: every
// dueEvery-th asset at zero book value (due for retirement), every third with
// a note, two accounts; the asset numbers end in first and the 9 characters
// after it.
#pragma once
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace bench {

inline void WriteAssetRecords(const std::filesystem::path& file, long n, long dueEvery, char first = '0') {
  std::ofstream f(file);
  f << "company|Bench Co|12/31/26|MASTER|ASSETS|HISTORY\nmaster| 1|Office equipment\nmaster| 2|Vehicles\n";
  for (long i = 0; i < n; ++i) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "asset|A| %ld|%5ld%c|Item %ld|S%ld|Main||01/15/24|%ld.25|0|%s|12.50|3|11/30/26|4.00|%s\n",
                  1 + i % 2, 10000 + i / 10, static_cast<char>(first + i % 10), i, i, 100 + i % 900,
                  i % dueEvery == 0 ? "0" : "10.00", i % 3 == 0 ? "a note of the asset" : "");
    f << line;
  }
}

}  // namespace bench
