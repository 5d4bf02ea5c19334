// Windows paths taken apart and put together as text.
#include "WindowsPath.h"

#include "Text.h"

namespace zent {

std::string FolderOf(const std::string& windowsPath) {
  const size_t last = windowsPath.find_last_of("\\/");
  if (last == std::string::npos) {
    if (windowsPath.size() >= 2 && windowsPath[1] == ':') return windowsPath.substr(0, 2);
    return "";
  }
  return windowsPath.substr(0, last + 1);
}

std::string ResolveRelative(const std::string& folder, const std::string& path) {
  if (path.empty()) return path;
  if (path[0] == '\\' || path[0] == '/') return path;
  if (path.size() >= 2 && path[1] == ':') return path;
  if (folder.empty()) return path;
  const char last = folder.back();
  if (last == '\\' || last == '/' || last == ':') return folder + path;
  return folder + "\\" + path;
}

namespace {
std::string PathKey(const std::string& path) {
  std::string key = Lower(path);
  for (char& c : key)
    if (c == '/') c = '\\';
  return key;
}
}  // namespace

std::string RelativeTo(const std::string& folder, const std::string& path) {
  std::string base = PathKey(folder);
  if (base.empty()) return path;
  if (base.back() != '\\') base += '\\';
  if (path.size() > base.size() && PathKey(path).compare(0, base.size(), base) == 0) return path.substr(base.size());
  return path;
}

bool SamePath(const std::string& a, const std::string& b) { return PathKey(a) == PathKey(b); }

}  // namespace zent
