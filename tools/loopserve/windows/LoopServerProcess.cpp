// loopserve::Server for the tests built for Windows, which run under Wine: the loopback server is
// the build machine's own loopserve program, started through Wine (which runs Unix programs as
// well), so both builds test against the same server. It writes its port and its request count
// to files in a folder of this server's own; a shell in between keeps its process id, by which
// Stop ends it, and says when it has gone. timeout(1) ends a server that no one stops.
#include "LoopServer.h"

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace loopserve {

namespace {

// The Unix path Wine gives a Windows path; empty when there is none.
std::string UnixPath(const std::string& windowsPath) {
  using Converter = char*(CDECL*)(const WCHAR*);
  static const auto convert = reinterpret_cast<Converter>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (convert == nullptr) return {};
  std::wstring wide(windowsPath.begin(), windowsPath.end());
  char* unix = convert(wide.c_str());
  if (unix == nullptr) return {};
  std::string result(unix);
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Runs a shell command line of the build machine, without waiting for it.
bool Shell(const std::string& command) {
  std::string line = "Z:\\bin\\sh -c \"" + command + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// Waits up to `milliseconds` for the file to exist and hold a line.
bool WaitForNumber(const std::string& path, DWORD milliseconds, long* number) {
  for (DWORD waited = 0;; waited += 20) {
    std::string text = ReadFile(path);
    if (!text.empty() && text.back() == '\n') {
      *number = std::strtol(text.c_str(), nullptr, 10);
      return true;
    }
    if (waited >= milliseconds) return false;
    Sleep(20);
  }
}

}  // namespace

class Engine {
 public:
  std::string root;   // as given: a Windows path
  std::string state;  // the folder of the port, count, process id and log files (Windows path)
  int port = 0;
};

Server::Server(std::string rootFolder) : engine_(new Engine) { engine_->root = std::move(rootFolder); }

Server::~Server() { Stop(); }

bool Server::Start(std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (engine_->port != 0) return fail("the server runs already");
  // The build names the program; VORN_LOOPSERVE in the environment names another.
  const char* program = getenv("VORN_LOOPSERVE");
  if (program == nullptr || !*program) program = VORN_LOOPSERVE;
  if (!Exists("Z:" + std::string(program)))
    return fail(std::string("the loopserve program ") + program + " is missing; scripts/build debug builds it");
  const std::string root = UnixPath(engine_->root);
  if (root.empty()) return fail("the root folder " + engine_->root + " has no Unix path under Wine");

  static long servers = 0;
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  engine_->state = std::string(temp) + "loopserve-" + std::to_string(GetCurrentProcessId()) + "-" +
                   std::to_string(++servers);
  if (!CreateDirectoryA(engine_->state.c_str(), nullptr))
    return fail("cannot make the folder " + engine_->state);
  const std::string state = UnixPath(engine_->state);
  if (!Shell("timeout 600 '" + std::string(program) + "' --root '" + root + "' --port-file '" + state +
             "/port' --requests-file '" + state + "/requests' >'" + state + "/log' 2>&1 & echo $! >'" + state +
             "/pid'; wait; echo >'" + state + "/ended'"))
    return fail("cannot start the shell for loopserve (error " + std::to_string(GetLastError()) + ")");
  long port = 0;
  if (!WaitForNumber(engine_->state + "\\port", 10000, &port) || port <= 0) {
    std::string log = ReadFile(engine_->state + "\\log");
    Stop();
    return fail("loopserve gave no port within 10 s: " + log);
  }
  engine_->port = int(port);
  return true;
}

void Server::Stop() {
  if (engine_->state.empty()) return;
  long pid = 0;
  if (WaitForNumber(engine_->state + "\\pid", 5000, &pid) && pid > 0 && !Exists(engine_->state + "\\ended")) {
    Shell("kill -TERM " + std::to_string(pid));
    long ignored = 0;
    WaitForNumber(engine_->state + "\\ended", 5000, &ignored);
  }
  for (const char* name : {"port", "requests", "pid", "log", "ended"})
    DeleteFileA((engine_->state + "\\" + name).c_str());
  RemoveDirectoryA(engine_->state.c_str());
  engine_->state.clear();
  engine_->port = 0;
}

int Server::Port() const { return engine_->port; }

std::string Server::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(engine_->port) + "/" + path;
}

long Server::Requests() const {
  long count = 0;
  if (engine_->state.empty() || !WaitForNumber(engine_->state + "\\requests", 0, &count)) return 0;
  return count;
}

}  // namespace loopserve
