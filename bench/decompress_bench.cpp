// Throughput of DecompressFile unpacking a gzip file of 200 MB of product records, against
// gzip(1) unpacking the same file ("gzip -dc FILE > OUT" as a child process). Prints both
// throughputs (of the unpacked bytes) and their ratio (the goal is at least 0.8).
// Exits 1 when an unpacking fails or gives other bytes; the figures themselves never fail it.
#include <stdio.h>
#include <stdlib.h>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <windows.h>

#include <arxpersonality.h>
#include <win32personality.h>

#include "Util/FileUtils.h"

#include "RunFolder.h"

namespace {

const size_t kBytes = 200u * 1000 * 1000;
const int kRuns = 3;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Records like those of a product database: repetitive text with varying numbers, packed at
// gzip's default level.
bool WritePacked(const std::string& path) {
  gzFile out = gzopen(path.c_str(), "wb6");
  if (out == nullptr) return false;
  std::string block;
  unsigned state = 2463534242u;
  bool ok = true;
  for (size_t written = 0; ok && written < kBytes;) {
    block.clear();
    while (block.size() < (1u << 20)) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      block += "VX-EV-N-" + std::to_string(state % 1000) + ";EV-N " + std::to_string(state % 997) + ";" +
               std::to_string(state % 100000 / 10.0) + ";R 3/4;" + std::to_string(state >> 20) + "\n";
    }
    const size_t n = std::min(kBytes - written, block.size());
    ok = gzwrite(out, block.data(), static_cast<unsigned>(n)) == static_cast<int>(n);
    written += n;
  }
  return gzclose(out) == Z_OK && ok;
}

bool SameFiles(const std::string& a, const std::string& b) {
  std::ifstream left(a, std::ios::binary), right(b, std::ios::binary);
  std::vector<char> x(1 << 20), y(1 << 20);
  while (left && right) {
    left.read(x.data(), static_cast<std::streamsize>(x.size()));
    right.read(y.data(), static_cast<std::streamsize>(y.size()));
    if (left.gcount() != right.gcount() || !std::equal(x.begin(), x.begin() + left.gcount(), y.begin())) return false;
  }
  return left.eof() && right.eof();
}

}  // namespace

int main() {
  RunFolder run;
  if (run.path.empty()) {
    fprintf(stderr, "decompress_bench: no temporary folder\n");
    return 1;
  }
  const std::string packed = run.path + "/product.qpdz";
  if (!WritePacked(packed)) {
    fprintf(stderr, "decompress_bench: cannot write %s\n", packed.c_str());
    return 1;
  }
  if (!arxp::Start()) {
    fprintf(stderr, "decompress_bench: the CAD runtime does not start\n");
    return 1;
  }
  std::string printed;
  arxp::SetOutputSink([&printed](const std::string& text, unsigned) { printed += text; });

  const std::string gzipOut = run.path + "/gzip.qpd";
  const std::string ownOut = run.path + "/own.qpd";
  const std::string command = "gzip -dc '" + packed + "' > '" + gzipOut + "'";
  int status = 0;
  double bestGzip = 1e30, bestOwn = 1e30;
  for (int r = 0; status == 0 && r < kRuns; ++r) {
    auto start = std::chrono::steady_clock::now();
    const int gzip = std::system(command.c_str());
    bestGzip = std::min(bestGzip, Seconds(std::chrono::steady_clock::now() - start));
    std::error_code ignored;
    if (gzip != 0 || std::filesystem::file_size(gzipOut, ignored) != kBytes) {
      fprintf(stderr, "decompress_bench: gzip failed (status %d)\n", gzip);
      status = 1;
      break;
    }

    start = std::chrono::steady_clock::now();
    const int result =
        DecompressFile(win32p::ToWindowsPath(packed).c_str(), win32p::ToWindowsPath(ownOut).c_str());
    bestOwn = std::min(bestOwn, Seconds(std::chrono::steady_clock::now() - start));
    if (result != 0 || !SameFiles(gzipOut, ownOut)) {
      fprintf(stderr, "decompress_bench: DecompressFile gave %d%s\n%s", result,
              result == 0 ? " but other bytes" : "", printed.c_str());
      status = 1;
    }
  }

  if (status == 0) {
    std::error_code ignored;
    const double megabytes = double(kBytes) / 1e6;
    printf("file:            %.0f MB packed into %.1f MB\n", megabytes,
           double(std::filesystem::file_size(packed, ignored)) / 1e6);
    printf("gzip -dc:        %.0f MB/s (%.3f s, best of %d)\n", megabytes / bestGzip, bestGzip, kRuns);
    printf("DecompressFile:  %.0f MB/s (%.3f s, best of %d)\n", megabytes / bestOwn, bestOwn, kRuns);
    printf("ratio:           %.2f (goal: at least 0.8)\n", bestGzip / bestOwn);
  }
  arxp::Stop();
  return status;
}
