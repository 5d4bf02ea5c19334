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

#include "Util/DecompressFile.h"

#include "RunFolder.h"
#include "ThroughputRace.h"

namespace {

const size_t kBytes = 200u * 1000 * 1000;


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

}  // namespace

int main() {
  RunFolder run("decompress_bench: no temporary folder\n");
  if (run.path.empty()) return 1;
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
  std::error_code ignored;
  printf("file:           %.0f MB packed into %.1f MB\n", double(kBytes) / 1e6,
         double(std::filesystem::file_size(packed, ignored)) / 1e6);
  const int status = RunThroughputRace(
      "decompress_bench", double(kBytes) / 1e6,
      {"gzip -dc",
       [&] {
         const int gzip = std::system(command.c_str());
         std::error_code sizeError;
         if (gzip != 0 || std::filesystem::file_size(gzipOut, sizeError) != kBytes)
           return "gzip failed (status " + std::to_string(gzip) + ")";
         return std::string();
       }},
      {"DecompressFile", [&] {
         printed.clear();
         const int result =
             DecompressFile(win32p::ToWindowsPath(packed).c_str(), win32p::ToWindowsPath(ownOut).c_str());
         if (result != 0 || !SameFiles(gzipOut, ownOut))
           return "DecompressFile gave " + std::to_string(result) + (result == 0 ? " but other bytes\n" : "\n") + printed;
         return std::string();
       }});
  arxp::Stop();
  return status;
}
