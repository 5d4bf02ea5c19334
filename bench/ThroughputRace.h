// Throughput of our code against a reference program on the same file: each is run a few times,
// alternating, and the fastest run of each counts. The figures and their ratio are printed; a
// failed run ends the race and fails the benchmark, the figures never do.
#pragma once

#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// True when the two files hold the same bytes.
inline bool SameFiles(const std::string& a, const std::string& b) {
  std::ifstream left(a, std::ios::binary), right(b, std::ios::binary);
  std::vector<char> x(1 << 20), y(1 << 20);
  while (left && right) {
    left.read(x.data(), static_cast<std::streamsize>(x.size()));
    right.read(y.data(), static_cast<std::streamsize>(y.size()));
    if (left.gcount() != right.gcount() || !std::equal(x.begin(), x.begin() + left.gcount(), y.begin())) return false;
  }
  return left.eof() && right.eof();
}

struct RaceEntry {
  const char* name;
  // One run: an empty text on success, else what failed.
  std::function<std::string()> run;
};

// Returns the process status: 0, or 1 when a run failed (its text printed on stderr).
inline int RunThroughputRace(const char* benchmark, double megabytes, const RaceEntry& reference, const RaceEntry& own,
                             int runs = 3) {
  double best[2] = {1e30, 1e30};
  const RaceEntry* entries[2] = {&reference, &own};
  for (int r = 0; r < runs; ++r) {
    for (int e = 0; e < 2; ++e) {
      const auto start = std::chrono::steady_clock::now();
      const std::string failure = entries[e]->run();
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (!failure.empty()) {
        fprintf(stderr, "%s: %s\n", benchmark, failure.c_str());
        return 1;
      }
      best[e] = std::min(best[e], seconds);
    }
  }
  for (int e = 0; e < 2; ++e)
    printf("%-16s%.0f MB/s (%.3f s, best of %d)\n", (std::string(entries[e]->name) + ":").c_str(), megabytes / best[e],
           best[e], runs);
  printf("%-16s%.2f (goal: at least 0.8)\n", "ratio:", best[0] / best[1]);
  return 0;
}
