// Throughput of DownloadFile fetching a 200 MB file from a loopback server, against two
// references fetching the same file from the same server in the same run: curl(1) writing
// through a 1 MiB buffer ("stdbuf -o1M curl -s URL > FILE", a child process), and the physical
// limit, a plain socket reader that receives into 1 MiB and writes the file. Prints the median
// and minimum of each and the ratios of the medians (the goals: at least 1.0 against curl, at
// least 0.9 of the socket limit).
// Exits 1 when a transfer fails or delivers other bytes; the figures themselves never fail it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <windows.h>

#include <LoopServer.h>
#include <arxpersonality.h>
#include <win32personality.h>

#include "Util/DownloadFile.h"

#include "Race.h"
#include "RunFolder.h"

namespace {

const size_t kBytes = 200u * 1000 * 1000;
// Runs of 50 ms on loopback scatter widely: enough of them give medians that hold still.
const int kRuns = 15;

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

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

// The socket limit: one GET, received into 1 MiB, the body written to `target` as it comes.
std::string SocketFetch(int port, const std::string& path, const std::string& target) {
  const int sock = socket(AF_INET, SOCK_STREAM, 0);
  if (sock < 0) return "no socket";
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string failure;
  const std::string request = "GET /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  if (out < 0) {
    failure = "cannot create " + target;
  } else if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
             send(sock, request.data(), request.size(), 0) != ssize_t(request.size())) {
    failure = "cannot send the request";
  } else {
    std::vector<char> buffer(1 << 20);
    bool inBody = false;
    std::string head;
    for (;;) {
      const ssize_t n = recv(sock, buffer.data(), buffer.size(), 0);
      if (n < 0) failure = "the receive failed";
      if (n <= 0) break;
      const char* data = buffer.data();
      size_t size = size_t(n);
      if (!inBody) {
        head.append(data, size);
        const size_t end = head.find("\r\n\r\n");
        if (end == std::string::npos) continue;
        inBody = true;
        const size_t bodyInHead = head.size() - (end + 4);
        data += size - bodyInHead;
        size = bodyInHead;
      }
      if (!WriteAll(out, data, size)) {
        failure = "cannot write " + target;
        break;
      }
    }
    if (failure.empty() && !inBody) failure = "no response";
  }
  if (out >= 0 && close(out) != 0 && failure.empty()) failure = "cannot write " + target;
  close(sock);
  return failure;
}

std::string Removed(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return "";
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
  const std::string socketTarget = run.path + "/socket.bin";
  const std::string ownTarget = run.path + "/own.bin";
  const std::string command = "stdbuf -o1M curl -s '" + url + "' > '" + curlTarget + "'";
  const auto same = [&](const std::string& target) {
    return SameFiles(source, target) ? std::string() : target + " holds other bytes";
  };
  printf("file: %.0f MB from %s\n", double(kBytes) / 1e6, url.c_str());
  const std::vector<RaceSide> sides = {
      {"curl -o1M", [&] { return Removed(curlTarget); },
       [&](double*) {
         const int status = std::system(command.c_str());
         return status == 0 ? std::string() : "curl failed (status " + std::to_string(status) + ")";
       },
       [&] { return same(curlTarget); }},
      {"socket, 1 MiB", [&] { return Removed(socketTarget); },
       [&](double*) { return SocketFetch(server.Port(), "product.bin", socketTarget); },
       [&] { return same(socketTarget); }},
      {"DownloadFile", [&] { printed.clear(); return Removed(ownTarget); },
       [&](double*) {
         const int result = DownloadFile(url.c_str(), win32p::ToWindowsPath(ownTarget).c_str());
         return result == 1 ? std::string() : "DownloadFile gave " + std::to_string(result) + "\n" + printed;
       },
       [&] { return same(ownTarget); }},
  };
  std::vector<RaceTiming> timings;
  const bool ok = RunRace("download_bench", sides, kRuns, &timings);
  arxp::Stop();
  if (!ok) return 1;
  PrintTimings(timings, double(kBytes) / 1e6);
  PrintRatio("against curl", timings[0].Median() / timings[2].Median(), "goal: at least 1.0");
  PrintRatio("against socket", timings[1].Median() / timings[2].Median(), "goal: at least 0.9");
  return 0;
}
