// A fresh folder with a personality prefix of its own: WIN32_PREFIX points at <path>/prefix, and
// the Windows side's temporary folder lives there too (TMP and TEMP are unset), never in the
// shared /tmp. Removed with the object.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

class PrefixFolder {
 public:
  // The folder is made under TMPDIR (or /tmp), its name starting with `name`.
  explicit PrefixFolder(const char* name) {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base ? base : "/tmp") + "/" + name + "-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) return;
    path = pattern;
    setenv("WIN32_PREFIX", (path + "/prefix").c_str(), 1);
    unsetenv("TMP");
    unsetenv("TEMP");
  }
  ~PrefixFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  PrefixFolder(const PrefixFolder&) = delete;
  PrefixFolder& operator=(const PrefixFolder&) = delete;

  std::string path;  // empty when no folder could be made
};
