// Throughput of DownloadFile fetching a 200 MB file from a loopback server, against curl(1)
// fetching the same file from the same server ("curl -s -o FILE URL" as a child process). Prints
// both throughputs and their ratio (the goal is at least 0.8).
// Exits 1 when a transfer fails or delivers other bytes; the figures themselves never fail it.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <windows.h>

#include <LoopServer.h>
#include <arxpersonality.h>
#include <win32personality.h>

#include "Util/FileUtils.h"

#include "RunFolder.h"

namespace {

const size_t kBytes = 200u * 1000 * 1000;
const int kRuns = 3;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Incompressible-looking bytes, so that no layer can take a short cut.
bool WriteSource(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  std::vector<unsigned> block(1 << 18);
  unsigned state = 2463534242u;
  for (size_t written = 0; written < kBytes && out;) {
    for (unsigned& word : block) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      word = state;
    }
    const size_t n = std::min(kBytes - written, block.size() * sizeof(unsigned));
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
    written += n;
  }
  return static_cast<bool>(out);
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
    fprintf(stderr, "download_bench: no temporary folder\n");
    return 1;
  }
  const std::string www = run.path + "/www";
  std::filesystem::create_directories(www);
  const std::string source = www + "/product.bin";
  if (!WriteSource(source)) {
    fprintf(stderr, "download_bench: cannot write %s\n", source.c_str());
    return 1;
  }
  loopserve::Server server(www);
  std::string error;
  if (!server.Start(&error)) {
    fprintf(stderr, "download_bench: the loopback server does not start: %s\n", error.c_str());
    return 1;
  }
  if (!arxp::Start()) {
    fprintf(stderr, "download_bench: the CAD runtime does not start\n");
    return 1;
  }
  std::string printed;
  arxp::SetOutputSink([&printed](const std::string& text, unsigned) { printed += text; });

  const std::string url = server.Url("product.bin");
  const std::string curlTarget = run.path + "/curl.bin";
  const std::string ownTarget = run.path + "/own.bin";
  const std::string command = "curl -s -o '" + curlTarget + "' '" + url + "'";
  int status = 0;
  double bestCurl = 1e30, bestOwn = 1e30;
  for (int r = 0; status == 0 && r < kRuns; ++r) {
    auto start = std::chrono::steady_clock::now();
    const int curl = std::system(command.c_str());
    bestCurl = std::min(bestCurl, Seconds(std::chrono::steady_clock::now() - start));
    if (curl != 0 || !SameFiles(source, curlTarget)) {
      fprintf(stderr, "download_bench: curl failed (status %d)\n", curl);
      status = 1;
      break;
    }

    start = std::chrono::steady_clock::now();
    const int result = DownloadFile(url.c_str(), win32p::ToWindowsPath(ownTarget).c_str());
    bestOwn = std::min(bestOwn, Seconds(std::chrono::steady_clock::now() - start));
    if (result != 1 || !SameFiles(source, ownTarget)) {
      fprintf(stderr, "download_bench: DownloadFile gave %d%s\n%s", result,
              result == 1 ? " but other bytes" : "", printed.c_str());
      status = 1;
    }
  }

  if (status == 0) {
    const double megabytes = double(kBytes) / 1e6;
    printf("file:          %.0f MB from %s\n", megabytes, url.c_str());
    printf("curl:          %.0f MB/s (%.3f s, best of %d)\n", megabytes / bestCurl, bestCurl, kRuns);
    printf("DownloadFile:  %.0f MB/s (%.3f s, best of %d)\n", megabytes / bestOwn, bestOwn, kRuns);
    printf("ratio:         %.2f (goal: at least 0.8)\n", bestCurl / bestOwn);
  }
  arxp::Stop();
  return status;
}
