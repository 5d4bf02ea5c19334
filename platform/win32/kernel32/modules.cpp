// Modules over the dynamic loader: .dll and .arx files are ELF shared objects with their Windows
// names. A module handle is the loader's handle (its link map); modules loaded as data files get
// a handle of their own with the low bit set, as on Windows.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "codepages.h"
#include "elfimage.h"
#include "lasterror.h"
#include "libloaderapi.h"
#include "modules.h"
#include "win32personality.h"
#include "win32restable.h"
#include "winerror.h"

namespace win32p {
namespace {

struct DataFile {
  std::string path;
  std::vector<unsigned char> section;
};

std::mutex& Lock() {
  static std::mutex m;
  return m;
}

// Handles we opened with dlopen, with the number of references we hold.
std::map<void*, unsigned>& Opened() {
  static auto* m = new std::map<void*, unsigned>;
  return *m;
}

std::map<uintptr_t, std::unique_ptr<DataFile>>& DataFiles() {
  static auto* m = new std::map<uintptr_t, std::unique_ptr<DataFile>>;
  return *m;
}

bool IsDataFileHandle(HMODULE h) { return (reinterpret_cast<uintptr_t>(h) & 1) != 0; }

DataFile* FindDataFile(HMODULE h) {
  auto it = DataFiles().find(reinterpret_cast<uintptr_t>(h));
  return it == DataFiles().end() ? nullptr : it->second.get();
}

link_map* MainMap() {
  static link_map* main = [] {
    link_map* lm = nullptr;
    void* self = dlopen(nullptr, RTLD_NOW);
    if (self) {
      dlinfo(self, RTLD_DI_LINKMAP, &lm);
      dlclose(self);
    }
    while (lm && lm->l_prev) lm = lm->l_prev;
    return lm;
  }();
  return main;
}

std::string ExecutablePath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  return std::string(buf, static_cast<size_t>(n));
}

// The loaded object a handle stands for, or null when the handle is none of them.
link_map* LoadedMap(HMODULE h) {
  if (!h || IsDataFileHandle(h)) return nullptr;
  for (link_map* lm = MainMap(); lm; lm = lm->l_next) {
    if (reinterpret_cast<void*>(lm) == reinterpret_cast<void*>(h)) return lm;
  }
  return nullptr;
}

std::string MapPath(const link_map* lm) {
  if (lm == MainMap()) return ExecutablePath();
  std::string name = lm->l_name ? lm->l_name : "";
  if (!name.empty() && name[0] != '/') {
    char resolved[PATH_MAX];
    if (realpath(name.c_str(), resolved)) name = resolved;
  }
  return name;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool HasFolder(const std::string& name) { return name.find_first_of("/\\:") != std::string::npos; }

// The Windows rule for module names: no extension means ".dll"; a trailing '.' means none.
std::string WithDefaultExtension(std::string name) {
  std::string base = BaseName(name);
  if (!base.empty() && base.back() == '.') {
    name.pop_back();
  } else if (base.find('.') == std::string::npos) {
    name += ".dll";
  }
  return name;
}

// A loaded module whose file name (ANSI, without folder) equals `ansiBase` in any letter case.
link_map* FindLoadedByBaseName(const std::string& ansiBase) {
  std::string wanted = AnsiFold(ansiBase);
  for (link_map* lm = MainMap(); lm; lm = lm->l_next) {
    std::string path = MapPath(lm);
    if (path.empty()) continue;
    if (AnsiFold(Utf8ToAnsi(BaseName(path))) == wanted) return lm;
  }
  return nullptr;
}

link_map* FindLoadedByPath(const std::string& unixPath) {
  char want[PATH_MAX];
  if (!realpath(unixPath.c_str(), want)) return nullptr;
  for (link_map* lm = MainMap(); lm; lm = lm->l_next) {
    std::string path = MapPath(lm);
    char have[PATH_MAX];
    if (!path.empty() && realpath(path.c_str(), have) && std::strcmp(want, have) == 0) return lm;
  }
  return nullptr;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file that a bare module name stands for: the executable's folder, then the current one.
std::string SearchModule(const std::string& ansiName) {
  std::string exe = ExecutablePath();
  std::vector<std::string> folders;
  if (!exe.empty()) folders.push_back(exe.substr(0, exe.find_last_of('/') + 1));
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) folders.push_back(cwd);
  for (const std::string& folder : folders) {
    std::string unixPath;
    DWORD error;
    std::string windows = ToWindowsPath(folder);
    if (!windows.empty() && windows.back() != '\\') windows += '\\';
    if (ToUnixPath((windows + ansiName).c_str(), unixPath, &error) && IsRegularFile(unixPath)) return unixPath;
  }
  return "";
}

HMODULE OpenDataFile(const std::string& unixPath) {
  auto df = std::make_unique<DataFile>();
  df->path = unixPath;
  if (!ReadElfSection(unixPath, WIN32RES_SECTION, df->section)) df->section.clear();
  uintptr_t handle = reinterpret_cast<uintptr_t>(df.get()) | 1;
  DataFiles()[handle] = std::move(df);
  return reinterpret_cast<HMODULE>(handle);
}

// dlopen with the Windows error number for each way it fails.
HMODULE Open(const std::string& unixPath) {
  switch (ClassifyElfFile(unixPath)) {
    case ElfFileKind::Missing:
      return Fail(ERROR_MOD_NOT_FOUND, HMODULE(nullptr));
    case ElfFileKind::NotElf:
      return Fail(ERROR_BAD_EXE_FORMAT, HMODULE(nullptr));
    case ElfFileKind::Elf:
      break;
  }
  dlerror();
  void* h = dlopen(unixPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* why = dlerror();
    std::string text = why ? why : "";
    if (text.find("cannot open shared object file") != std::string::npos) {
      return Fail(ERROR_MOD_NOT_FOUND, HMODULE(nullptr));  // a module it needs is missing
    }
    if (text.find("undefined symbol") != std::string::npos) {
      return Fail(ERROR_PROC_NOT_FOUND, HMODULE(nullptr));  // an import it needs is missing
    }
    return Fail(ERROR_BAD_EXE_FORMAT, HMODULE(nullptr));
  }
  ++Opened()[h];
  return reinterpret_cast<HMODULE>(h);
}

// Adds a reference to a module that is already loaded.
HMODULE Reference(link_map* lm) {
  if (lm == MainMap()) return reinterpret_cast<HMODULE>(lm);
  void* h = dlopen(lm->l_name, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (!h) return reinterpret_cast<HMODULE>(lm);
  ++Opened()[h];
  return reinterpret_cast<HMODULE>(h);
}

}  // namespace

bool ModuleResourceSection(HMODULE module, const unsigned char*& data, size_t& size, DWORD& error) {
  std::lock_guard<std::mutex> guard(Lock());
  data = nullptr;
  size = 0;
  if (IsDataFileHandle(module)) {
    DataFile* df = FindDataFile(module);
    if (!df) {
      error = ERROR_RESOURCE_DATA_NOT_FOUND;
      return false;
    }
    data = df->section.empty() ? nullptr : df->section.data();
    size = df->section.size();
    return true;
  }
  link_map* lm = module ? LoadedMap(module) : MainMap();
  if (!lm) {
    error = ERROR_RESOURCE_DATA_NOT_FOUND;
    return false;
  }
  ElfSection section;
  if (!FindElfSection(MapPath(lm), WIN32RES_SECTION, section) || section.size == 0) return true;
  // The section must lie in a readable segment of the loaded image (the file may have been
  // replaced since it was loaded).
  struct Query {
    link_map* lm;
    bool main;
    uint64_t start, end;
    bool inside;
  } q{lm, lm == MainMap(), section.address, section.address + section.size, false};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* arg) -> int {
        Query& q = *static_cast<Query*>(arg);
        bool same = info->dlpi_addr == q.lm->l_addr &&
                    (q.main ? (!info->dlpi_name || !*info->dlpi_name)
                            : (info->dlpi_name && q.lm->l_name && std::strcmp(info->dlpi_name, q.lm->l_name) == 0));
        if (!same) return 0;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type == PT_LOAD && (ph.p_flags & PF_R) && q.start >= ph.p_vaddr &&
              q.end <= ph.p_vaddr + ph.p_memsz) {
            q.inside = true;
          }
        }
        return 1;
      },
      &q);
  if (!q.inside) return true;
  data = reinterpret_cast<const unsigned char*>(lm->l_addr + section.address);
  size = section.size;
  return true;
}

}  // namespace win32p

using namespace win32p;

WIN32API HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) { return LoadLibraryExA(lpLibFileName, nullptr, 0); }

WIN32API HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
  if (!lpLibFileName || hFile) return Fail(ERROR_INVALID_PARAMETER, HMODULE(nullptr));
  std::string name = lpLibFileName;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty()) return Fail(ERROR_MOD_NOT_FOUND, HMODULE(nullptr));
  name = WithDefaultExtension(name);
  bool asData = (dwFlags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE |
                            LOAD_LIBRARY_AS_IMAGE_RESOURCE)) != 0;

  std::lock_guard<std::mutex> guard(Lock());
  std::string unixPath;
  if (HasFolder(name)) {
    DWORD error;
    if (!ToUnixPath(name.c_str(), unixPath, &error) || !IsRegularFile(unixPath)) {
      return Fail(ERROR_MOD_NOT_FOUND, HMODULE(nullptr));
    }
    if (!asData) {
      if (link_map* lm = FindLoadedByPath(unixPath)) return Reference(lm);
    }
  } else {
    // As on Windows, a module of that name that is already loaded is taken wherever it lies.
    if (!asData) {
      if (link_map* lm = FindLoadedByBaseName(name)) return Reference(lm);
    }
    unixPath = SearchModule(name);
    if (unixPath.empty()) return Fail(ERROR_MOD_NOT_FOUND, HMODULE(nullptr));
  }
  if (asData) {
    ElfFileKind kind = ClassifyElfFile(unixPath);
    if (kind == ElfFileKind::Missing) return Fail(ERROR_MOD_NOT_FOUND, HMODULE(nullptr));
    if (kind == ElfFileKind::NotElf) return Fail(ERROR_BAD_EXE_FORMAT, HMODULE(nullptr));
    return OpenDataFile(unixPath);
  }
  return Open(unixPath);
}

WIN32API BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
  if (!hLibModule) return Fail(ERROR_INVALID_HANDLE, FALSE);
  std::lock_guard<std::mutex> guard(Lock());
  if (IsDataFileHandle(hLibModule)) {
    if (!DataFiles().erase(reinterpret_cast<uintptr_t>(hLibModule))) return Fail(ERROR_MOD_NOT_FOUND, FALSE);
    return TRUE;
  }
  if (!LoadedMap(hLibModule)) return Fail(ERROR_MOD_NOT_FOUND, FALSE);
  auto it = Opened().find(hLibModule);
  if (it == Opened().end()) return TRUE;  // loaded with the program: stays, as on Windows
  dlclose(it->first);
  if (--it->second == 0) Opened().erase(it);
  return TRUE;
}

WIN32API FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  std::lock_guard<std::mutex> guard(Lock());
  link_map* lm = hModule ? LoadedMap(hModule) : MainMap();
  if (!lm) return Fail(ERROR_MOD_NOT_FOUND, FARPROC(nullptr));
  if (IS_INTRESOURCE(lpProcName)) return Fail(ERROR_PROC_NOT_FOUND, FARPROC(nullptr));  // no ordinals
  void* h = reinterpret_cast<void*>(lm);
  dlerror();
  void* sym = dlsym(h, lpProcName);
  if (!sym) return Fail(ERROR_PROC_NOT_FOUND, FARPROC(nullptr));
  // dlsym also searches the module's dependencies; Windows looks at the module's own exports.
  Dl_info info;
  link_map* owner = nullptr;
  if (!dladdr1(sym, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) || owner != lm) {
    return Fail(ERROR_PROC_NOT_FOUND, FARPROC(nullptr));
  }
  return reinterpret_cast<FARPROC>(sym);
}

WIN32API HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
  std::lock_guard<std::mutex> guard(Lock());
  if (!lpModuleName) return reinterpret_cast<HMODULE>(MainMap());
  std::string name = lpModuleName;
  if (name.empty()) return Fail(ERROR_MOD_NOT_FOUND, HMODULE(nullptr));
  name = WithDefaultExtension(name);
  link_map* lm = nullptr;
  if (HasFolder(name)) {
    std::string unixPath;
    DWORD error;
    if (ToUnixPath(name.c_str(), unixPath, &error)) lm = FindLoadedByPath(unixPath);
  } else {
    lm = FindLoadedByBaseName(name);
  }
  if (!lm) return Fail(ERROR_MOD_NOT_FOUND, HMODULE(nullptr));
  return reinterpret_cast<HMODULE>(lm);
}

WIN32API DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  std::string path;
  {
    std::lock_guard<std::mutex> guard(Lock());
    if (IsDataFileHandle(hModule)) return Fail(ERROR_MOD_NOT_FOUND, DWORD(0));
    link_map* lm = hModule ? LoadedMap(hModule) : MainMap();
    if (!lm) return Fail(ERROR_MOD_NOT_FOUND, DWORD(0));
    path = MapPath(lm);
  }
  if (path.empty()) return Fail(ERROR_MOD_NOT_FOUND, DWORD(0));
  if (!lpFilename && nSize) return Fail(ERROR_INVALID_PARAMETER, DWORD(0));
  std::string windows = ToWindowsPath(path);
  if (nSize == 0) return Fail(ERROR_INSUFFICIENT_BUFFER, DWORD(0));
  if (windows.size() < nSize) {
    std::memcpy(lpFilename, windows.c_str(), windows.size() + 1);
    return static_cast<DWORD>(windows.size());
  }
  // Too small: the name cut to nSize characters with the terminator, as Windows Vista and later do.
  std::memcpy(lpFilename, windows.data(), nSize - 1);
  lpFilename[nSize - 1] = '\0';
  return Fail(ERROR_INSUFFICIENT_BUFFER, nSize);
}

WIN32API BOOL WINAPI DisableThreadLibraryCalls(HMODULE hLibModule) { return TRUE; }
