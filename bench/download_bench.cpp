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

#include "Util/DownloadFile.h"

#include "RunFolder.h"
#include "ThroughputRace.h"

namespace {

const size_t kBytes = 200u * 1000 * 1000;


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

}  // namespace

int main() {
  RunFolder run("download_bench: no temporary folder\n");
  if (run.path.empty()) return 1;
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
  printf("file:           %.0f MB from %s\n", double(kBytes) / 1e6, url.c_str());
  const int status = RunThroughputRace(
      "download_bench", double(kBytes) / 1e6,
      {"curl",
       [&] {
         const int curl = std::system(command.c_str());
         if (curl != 0 || !SameFiles(source, curlTarget)) return "curl failed (status " + std::to_string(curl) + ")";
         return std::string();
       }},
      {"DownloadFile", [&] {
         printed.clear();
         const int result = DownloadFile(url.c_str(), win32p::ToWindowsPath(ownTarget).c_str());
         if (result != 1 || !SameFiles(source, ownTarget))
           return "DownloadFile gave " + std::to_string(result) + (result == 1 ? " but other bytes\n" : "\n") + printed;
         return std::string();
       }});
  arxp::Stop();
  return status;
}
