// The prefix folder that holds the personality's state on disk.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "prefix.h"
#include "win32personality.h"

namespace win32p {

bool MakeUnixFolders(const std::string& unixPath, mode_t mode) {
  struct stat st;
  if (stat(unixPath.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = unixPath.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeUnixFolders(unixPath.substr(0, slash), mode)) return false;
  if (mkdir(unixPath.c_str(), mode) == 0) return true;
  return errno == EEXIST && stat(unixPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir) {
    return result->pw_dir;
  }
  return "/";
}

}  // namespace

// Read on every call: each test of a process may point WIN32_PREFIX somewhere else.
std::string PrefixFolder() {
  const char* configured = std::getenv("WIN32_PREFIX");
  std::string prefix = configured && *configured ? configured : HomeFolder() + "/.local/share/win32-prefix";
  while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
  MakeUnixFolders(prefix, 0700);
  return prefix;
}

}  // namespace win32p
