// Our code against references doing the same job, in one run: every side runs several times,
// interleaved (each round starts with the next side, so that none always goes first on a machine
// that others load as well), and each side's minimum and median are kept; ratios come from the
// medians. Before each timed run the side prepares untimed (removes the file the run before
// made, so every run writes a fresh one); after it the result is checked untimed. A failed run
// ends the race and fails the benchmark; the figures never do.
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

// Each step gives an empty text on success, else what failed.
struct RaceSide {
  std::string name;
  std::function<std::string()> prepare;  // untimed, before each run; may be empty
  // Timed. Sets `seconds` itself when the time is measured elsewhere (a child process reports
  // the time of its own walk); otherwise the call is timed.
  std::function<std::string(double* seconds)> run;
  std::function<std::string()> check;  // untimed, after each run; may be empty
};

struct RaceTiming {
  std::string name;
  std::vector<double> seconds;
  double Min() const { return *std::min_element(seconds.begin(), seconds.end()); }
  double Median() const {
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
};

// Runs the sides `runs` times each; false when a step failed (printed on stderr).
inline bool RunRace(const char* benchmark, const std::vector<RaceSide>& sides, int runs,
                    std::vector<RaceTiming>* timings) {
  timings->assign(sides.size(), RaceTiming());
  for (size_t s = 0; s < sides.size(); ++s) (*timings)[s].name = sides[s].name;
  const auto failed = [&](const RaceSide& side, const std::string& what) {
    fprintf(stderr, "%s: %s: %s\n", benchmark, side.name.c_str(), what.c_str());
    return false;
  };
  for (int r = 0; r < runs; ++r) {
    for (size_t k = 0; k < sides.size(); ++k) {
      const size_t s = (size_t(r) + k) % sides.size();
      const RaceSide& side = sides[s];
      std::string failure = side.prepare ? side.prepare() : std::string();
      if (!failure.empty()) return failed(side, failure);
      double seconds = -1.0;
      const auto start = std::chrono::steady_clock::now();
      failure = side.run(&seconds);
      const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (!failure.empty()) return failed(side, failure);
      if (side.check && !(failure = side.check()).empty()) return failed(side, failure);
      (*timings)[s].seconds.push_back(seconds >= 0.0 ? seconds : elapsed);
    }
  }
  return true;
}

// One line per side: its median and minimum, and the throughput of `megabytes` at the median
// when it is positive.
inline void PrintTimings(const std::vector<RaceTiming>& timings, double megabytes) {
  for (const RaceTiming& t : timings) {
    printf("%-28s median %.3f s, min %.3f s of %zu", (t.name + ":").c_str(), t.Median(), t.Min(), t.seconds.size());
    if (megabytes > 0) printf(" (%.0f MB/s)", megabytes / t.Median());
    printf("\n");
  }
}

// A ratio line as scripts/bench gathers them into its table: "ratio <what>: <value> (<goal>)".
inline void PrintRatio(const std::string& what, double value, const char* goal) {
  printf("%-27s %.2f (%s)\n", ("ratio " + what + ":").c_str(), value, goal);
}
