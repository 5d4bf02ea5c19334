// Files named by a script: reading them and finding them the way Windows would (any letter case).
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "vornrc.h"

namespace vornrc {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Resolves `relative` (with '/' separators) under `base`, matching each component that does not
// exist as spelled against the folder's entries without regard to letter case.
std::string ResolveUnder(const std::string& base, const std::string& relative) {
  std::string current = base;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    std::string part = relative.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    std::string candidate = current.empty() ? part : (current == "/" ? "/" + part : current + "/" + part);
    if (!Exists(candidate)) {
      DIR* dir = opendir(current.empty() ? "." : current.c_str());
      if (!dir) return "";
      std::string found;
      while (dirent* e = readdir(dir)) {
        if (strcasecmp(e->d_name, part.c_str()) == 0) {
          found = e->d_name;
          break;
        }
      }
      closedir(dir);
      if (found.empty()) return "";
      candidate = current.empty() ? found : (current == "/" ? "/" + found : current + "/" + found);
    }
    current = candidate;
  }
  return Exists(current) ? current : "";
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  contents = ss.str();
  return !in.bad();
}

std::string ResolveFile(const std::string& name, const std::vector<std::string>& folders) {
  std::string unixName = name;
  for (char& c : unixName) {
    if (c == '\\') c = '/';
  }
  if (unixName.empty()) return "";
  if (unixName[0] == '/') return ResolveUnder("/", unixName.substr(1));
  for (const std::string& folder : folders) {
    std::string found = ResolveUnder(folder.empty() ? "." : folder, unixName);
    if (!found.empty()) return found;
  }
  return "";
}

}  // namespace vornrc
