// The CAD host's command line as seen by the console back end: where it writes and reads.
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "win32personality.h"

namespace win32p {

namespace {

void WriteStdout(const char* utf8, void*) {
  if (!utf8) return;
  std::fputs(utf8, stdout);
  std::fflush(stdout);
}

bool ReadStdinLine(std::string& line, void*) {
  std::fflush(stdout);
  line.clear();
  char* buffer = nullptr;
  size_t capacity = 0;
  ssize_t length = getline(&buffer, &capacity, stdin);
  if (length < 0) {
    std::free(buffer);
    return false;
  }
  line.assign(buffer, static_cast<size_t>(length));
  std::free(buffer);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return true;
}

constexpr ConsoleHost kDefaultHost = {&WriteStdout, &ReadStdinLine, nullptr, nullptr};

std::mutex g_hostMutex;
ConsoleHost g_host = kDefaultHost;

}  // namespace

void SetConsoleHost(const ConsoleHost* host) {
  std::lock_guard<std::mutex> lock(g_hostMutex);
  if (!host) {
    g_host = kDefaultHost;
    return;
  }
  // A host that leaves out a callback keeps the standard one for it.
  g_host.write = host->write ? host->write : kDefaultHost.write;
  g_host.readLine = host->readLine ? host->readLine : kDefaultHost.readLine;
  g_host.context = host->context;
  g_host.scripted = host->scripted;
}

const ConsoleHost& GetConsoleHost() { return g_host; }

}  // namespace win32p
