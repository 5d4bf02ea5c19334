// Gives every test process a personality prefix of its own (registry hives, temporary folder),
// removed again when the process ends.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

struct FreshPrefix {
  std::string folder;
  FreshPrefix() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base ? base : "/tmp") + "/vorn-test-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) return;
    folder = pattern;
    setenv("WIN32_PREFIX", (folder + "/prefix").c_str(), 1);
    // The temporary folder of the Windows side lives in the prefix, not in the shared /tmp.
    unsetenv("TMP");
    unsetenv("TEMP");
  }
  ~FreshPrefix() {
    if (folder.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
} g_freshPrefix;

}  // namespace
