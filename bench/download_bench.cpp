// Throughput of DownloadFile fetching a 200 MB file from a loopback server, against the limit of
// this path measured in the same run: the same bytes written from memory to a fresh file in
// 1 MiB writes, which is what the disk takes (the goal: at least 0.9 of it). For the record, two
// transfers of the same file from the same server: libcurl in this process writing the file as
// the body comes (no process start), and a plain socket reader on one thread that receives into
// 1 MiB and writes the file. Prints the median and minimum of each and the ratios of the medians.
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

#include <curl/curl.h>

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

// The write limit: the bytes written from memory to a fresh file in 1 MiB writes.
std::string WriteFromMemory(const std::vector<char>& bytes, const std::string& target) {
  const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) return "cannot create " + target;
  std::string failure;
  for (size_t at = 0; at < bytes.size() && failure.empty(); at += 1 << 20)
    if (!WriteAll(out, bytes.data() + at, std::min(bytes.size() - at, size_t(1) << 20))) failure = "cannot write " + target;
  if (close(out) != 0 && failure.empty()) failure = "cannot write " + target;
  return failure;
}

size_t CurlWrite(char* data, size_t size, size_t count, void* fd) {
  return WriteAll(*static_cast<int*>(fd), data, size * count) ? size * count : 0;
}

// libcurl in this process: one GET, the body written to `target` as it comes.
std::string CurlFetch(const std::string& url, const std::string& target) {
  int out = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) return "cannot create " + target;
  CURL* curl = curl_easy_init();
  std::string failure;
  if (curl == nullptr) {
    failure = "libcurl does not start";
  } else {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CurlWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 1L << 20);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK) failure = std::string("libcurl: ") + curl_easy_strerror(result);
    curl_easy_cleanup(curl);
  }
  if (close(out) != 0 && failure.empty()) failure = "cannot write " + target;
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
  const std::string writeTarget = run.path + "/written.bin";
  const std::string ownTarget = run.path + "/own.bin";
  std::vector<char> bytes(kBytes);
  {
    std::ifstream in(source, std::ios::binary);
    if (!in.read(bytes.data(), std::streamsize(bytes.size()))) {
      fprintf(stderr, "download_bench: cannot read %s back\n", source.c_str());
      return 1;
    }
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const auto same = [&](const std::string& target) {
    return SameFiles(source, target) ? std::string() : target + " holds other bytes";
  };
  printf("file: %.0f MB from %s\n", double(kBytes) / 1e6, url.c_str());
  const std::vector<RaceSide> sides = {
      {"write from memory, 1 MiB", [&] { return Removed(writeTarget); },
       [&](double*) { return WriteFromMemory(bytes, writeTarget); }, [&] { return same(writeTarget); }},
      {"libcurl in process", [&] { return Removed(curlTarget); }, [&](double*) { return CurlFetch(url, curlTarget); },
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
  curl_global_cleanup();
  if (!ok) return 1;
  PrintTimings(timings, double(kBytes) / 1e6);
  PrintRatio("against write limit", timings[0].Median() / timings[3].Median(), "goal: at least 0.9");
  PrintRatio("against libcurl", timings[1].Median() / timings[3].Median(), "for the record");
  PrintRatio("against socket", timings[2].Median() / timings[3].Median(), "for the record");
  return 0;
}
