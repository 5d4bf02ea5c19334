// A fresh folder for one benchmark run: the personality's registry and temporary folder go under
// it, so the person's own prefix stays untouched, and generated files go there too. Removed when
// the run ends.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class RunFolder {
 public:
  // Prints the complaint on stderr when no folder can be made; the path is then empty.
  explicit RunFolder(const char* complaint) {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base ? base : "/tmp") + "/vorn-bench-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) {
      fputs(complaint, stderr);
      return;
    }
    path = pattern;
    setenv("WIN32_PREFIX", (path + "/prefix").c_str(), 1);
    unsetenv("TMP");
    unsetenv("TEMP");
  }
  ~RunFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  std::string path;
};
