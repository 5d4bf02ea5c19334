// Windows paths taken apart and put together as text.
#include "WindowsPath.h"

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

}  // namespace zent
