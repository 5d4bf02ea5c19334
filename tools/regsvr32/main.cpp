// regsvr32 [/u] [/s] MODULE: loads the module and calls its DllRegisterServer (or, with /u,
// DllUnregisterServer). MODULE is a Unix or a Windows path. Exit status 0 on success, 3 when the
// module cannot be loaded, 4 when it lacks the export, 5 when the call fails, 1 for bad usage.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "win32personality.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: regsvr32 [/u] [/s] MODULE\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  bool silent = false;
  const char* module = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if ((a[0] == '/' || a[0] == '-') && a[1] != '\0' && a[2] == '\0' && std::strchr("uUsS", a[1])) {
      if (a[1] == 'u' || a[1] == 'U') unregister = true;
      else silent = true;
    } else if (module == nullptr) {
      module = a;
    } else {
      return Usage();
    }
  }
  if (module == nullptr) return Usage();
  std::string path = module;
  if (!path.empty() && path[0] == '/') path = win32p::ToWindowsPath(path);
  else if (path.size() < 2 || path[1] != ':') {
    char resolved[4096];
    if (realpath(module, resolved)) path = win32p::ToWindowsPath(resolved);
  }
  HMODULE loaded = LoadLibraryA(path.c_str());
  if (loaded == nullptr) {
    std::fprintf(stderr, "regsvr32: %s cannot be loaded (Windows error %lu).\n", module,
                 static_cast<unsigned long>(GetLastError()));
    return 3;
  }
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto call = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(reinterpret_cast<void*>(GetProcAddress(loaded, entry)));
  if (call == nullptr) {
    std::fprintf(stderr, "regsvr32: %s has no %s.\n", module, entry);
    FreeLibrary(loaded);
    return 4;
  }
  const HRESULT hr = call();
  FreeLibrary(loaded);
  if (FAILED(hr)) {
    std::fprintf(stderr, "regsvr32: %s in %s failed (0x%08lx).\n", entry, module, static_cast<unsigned long>(hr));
    return 5;
  }
  if (!silent) std::printf("%s in %s succeeded.\n", entry, module);
  return 0;
}
