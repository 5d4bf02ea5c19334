// Windows paths <-> Unix paths: Z: is the Unix root, '\' and '/' separate, names that do not
// exist with the exact spelling are found case-insensitively.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "codepages.h"
#include "win32personality.h"
#include "winerror.h"

#include "paths.h"

namespace win32p {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsValidName(const std::string& name) {
  for (unsigned char c : name) {
    if (c < 0x20 || std::strchr("<>:\"|?*", c)) return false;
  }
  return true;
}


std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The on-disk name (UTF-8) of the entry of `folder` called `ansiName`: the exact spelling when
// it exists, otherwise the first entry (in byte order) that equals it ignoring letter case.
bool FindEntry(const std::string& folder, const std::string& ansiName, std::string& found) {
  std::string exact = AnsiToUtf8(ansiName);
  struct stat st;
  if (lstat(Join(folder, exact).c_str(), &st) == 0) {
    found = exact;
    return true;
  }
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  const std::string wanted = AnsiFold(ansiName);
  bool any = false;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (AnsiFold(Utf8ToAnsi(name)) == wanted && (!any || name < found)) {
      found = name;
      any = true;
    }
  }
  closedir(dir);
  return any;
}

bool IsFolder(const std::string& unixPath) {
  struct stat st;
  return stat(unixPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Failed(DWORD* error, DWORD code) {
  if (error) *error = code;
  return false;
}

struct Component {
  std::string name;
  bool onDisk;  // already an existing Unix name (from the current directory)
};

}  // namespace

std::string CurrentUnixDirectory() {
  std::vector<char> buffer(4096);
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

bool ToUnixPath(const char* windowsPath, std::string& unixPath, DWORD* error) {
  if (!windowsPath) return Failed(error, ERROR_INVALID_PARAMETER);
  std::string path = windowsPath;
  if (path.empty()) return Failed(error, ERROR_PATH_NOT_FOUND);
  if (path.size() >= MAX_PATH) return Failed(error, ERROR_FILENAME_EXCED_RANGE);

  // "\\?\" only turns off the normalisation of W functions; the rest is an ordinary path.
  if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] == '?' && IsSeparator(path[3])) {
    path.erase(0, 4);
  } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    // Devices ("\\.\") and network shares have no Unix counterpart.
    return Failed(error, path.size() >= 3 && path[2] == '.' ? ERROR_PATH_NOT_FOUND : ERROR_BAD_NETPATH);
  }

  std::string rest = path;
  if (path.size() >= 2 && path[1] == ':' && std::isalpha((unsigned char)path[0])) {
    if (std::toupper((unsigned char)path[0]) != 'Z') return Failed(error, ERROR_PATH_NOT_FOUND);
    rest = path.substr(2);
  }

  std::vector<Component> components;
  if (rest.empty() || !IsSeparator(rest[0])) {
    std::string cwd = CurrentUnixDirectory();
    if (cwd.empty() || cwd[0] != '/') return Failed(error, ERROR_PATH_NOT_FOUND);
    size_t start = 1;
    while (start < cwd.size()) {
      size_t end = cwd.find('/', start);
      if (end == std::string::npos) end = cwd.size();
      if (end > start) components.push_back({cwd.substr(start, end - start), true});
      start = end + 1;
    }
  }

  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string name = rest.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!components.empty()) components.pop_back();
      continue;
    }
    if (!IsValidName(name)) return Failed(error, ERROR_INVALID_NAME);
    components.push_back({name, false});
  }

  std::string result = "/";
  for (size_t i = 0; i < components.size(); ++i) {
    const bool last = i + 1 == components.size();
    std::string onDisk;
    if (components[i].onDisk) {
      onDisk = components[i].name;
    } else if (!FindEntry(result, components[i].name, onDisk)) {
      if (!last) return Failed(error, ERROR_PATH_NOT_FOUND);
      onDisk = AnsiToUtf8(components[i].name);
    }
    result = Join(result, onDisk);
    if (!last && !components[i].onDisk && !IsFolder(result)) return Failed(error, ERROR_PATH_NOT_FOUND);
  }

  // The A functions work in buffers of MAX_PATH characters.
  if (ToWindowsPath(result).size() >= MAX_PATH) return Failed(error, ERROR_PATH_NOT_FOUND);
  unixPath = std::move(result);
  if (error) *error = ERROR_SUCCESS;
  return true;
}

std::string ToWindowsPath(const std::string& unixPath) {
  std::string absolute = unixPath;
  if (absolute.empty() || absolute[0] != '/') absolute = Join(CurrentUnixDirectory(), absolute);
  std::vector<std::string> components;
  size_t start = 0;
  while (start <= absolute.size()) {
    size_t end = absolute.find('/', start);
    if (end == std::string::npos) end = absolute.size();
    std::string name = absolute.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!components.empty()) components.pop_back();
      continue;
    }
    components.push_back(Utf8ToAnsi(name));
  }
  std::string result = "Z:";
  for (const auto& name : components) result += "\\" + name;
  if (components.empty()) result += "\\";
  return result;
}

namespace {
// Taken when the library is loaded, before the program or a module can change the current folder.
std::string TakeStartFolder() {
  char cwd[4096];
  return getcwd(cwd, sizeof cwd) ? cwd : "";
}
const std::string g_processStartFolder = TakeStartFolder();
}  // namespace

const std::string& ProcessStartFolder() { return g_processStartFolder; }

std::string FromStartFolder(const std::string& path) {
  if (path.empty() || path[0] == '/' || g_processStartFolder.empty()) return path;
  // A Windows path (Z:\..., or with backslashes) is the caller's to convert.
  if ((path.size() > 1 && path[1] == ':') || path[0] == '\\') return path;
  return (g_processStartFolder == "/" ? "" : g_processStartFolder) + "/" + path;
}

}  // namespace win32p
