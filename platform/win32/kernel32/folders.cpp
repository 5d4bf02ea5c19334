// Folders: creating and removing them, listing them (FindFirstFile), the temporary folder and
// temporary file names, and the current directory.
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "faults.h"
#include "codepages.h"
#include "errhandlingapi.h"
#include "fileapi.h"
#include "files.h"
#include "handles.h"
#include "lasterror.h"
#include "prefix.h"
#include "processenv.h"
#include "sysinfoapi.h"
#include "win32personality.h"
#include "winerror.h"

#include "paths.h"

namespace win32p {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool Resolve(LPCSTR windowsPath, std::string& unixPath) {
  DWORD error;
  if (ToUnixPath(windowsPath, unixPath, &error)) return true;
  SetLastError(error);
  return false;
}


// Copies `text` into a caller's buffer the way the Get...PathA functions do: the length without
// the terminator when it fits, otherwise the size needed including the terminator.
DWORD CopyOut(const std::string& text, DWORD bufferLength, LPSTR buffer) {
  if (!buffer && bufferLength) return Fail(ERROR_INVALID_PARAMETER, DWORD(0));
  if (text.size() >= bufferLength) return DWORD(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return DWORD(text.size());
}

// ---- listing ----

// Windows wildcards as FindFirstFile applies them, on upper-cased ANSI names: '*' is any run of
// characters ("*." stops at the last dot of the name), '?' one character or none before a dot
// or the end, and a '.' followed only by wildcards also matches the end of a name.
bool Matches(const char* pattern, const char* name) {
  for (;;) {
    const char p = *pattern;
    if (p == '\0') return *name == '\0';
    if (p == '*') {
      if (pattern[1] == '.') {
        const char* lastDot = std::strrchr(name, '.');
        return Matches(pattern + 1, lastDot ? lastDot : name + std::strlen(name));
      }
      for (const char* rest = name;; ++rest) {
        if (Matches(pattern + 1, rest)) return true;
        if (*rest == '\0') return false;
      }
    }
    if (p == '?') {
      if (*name == '\0' || *name == '.') {
        ++pattern;
        continue;
      }
      ++pattern;
      ++name;
      continue;
    }
    if (p == '.' && *name == '\0') {
      return std::strspn(pattern + 1, "*?") == std::strlen(pattern + 1);
    }
    if (p != *name) return false;
    ++pattern;
    ++name;
  }
}

class FindObject : public KernelObject {
 public:
  bool ClosedByCloseHandle() const override { return false; }
  std::mutex mutex;
  std::vector<WIN32_FIND_DATAA> entries;
  size_t next = 0;
};

bool Describe(const std::string& unixPath, const std::string& ansiName, WIN32_FIND_DATAA& data) {
  struct stat st;
  DWORD attributes;
  struct stat own;
  const bool link = lstat(unixPath.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
  if (stat(unixPath.c_str(), &st) == 0) {
    attributes = AttributesOf(unixPath, st);
    // A symbolic link is a reparse point, as on NTFS, so that a walk can tell it from the folder
    // or file it points at.
    if (link) attributes = (attributes & ~DWORD(FILE_ATTRIBUTE_NORMAL)) | FILE_ATTRIBUTE_REPARSE_POINT;
  } else if (link) {  // a dangling link is still an entry
    st = own;
    attributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT;
  } else {
    return false;  // gone since the folder was read
  }
  std::memset(&data, 0, sizeof data);
  data.dwFileAttributes = attributes;
  data.ftCreationTime = ToFileTime(CreationTimeOf(unixPath, st));
  data.ftLastAccessTime = ToFileTime(st.st_atim);
  data.ftLastWriteTime = ToFileTime(st.st_mtim);
  const uint64_t size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
  data.nFileSizeHigh = DWORD(size >> 32);
  data.nFileSizeLow = DWORD(size & 0xFFFFFFFFu);
  std::memcpy(data.cFileName, ansiName.c_str(), ansiName.size() + 1);
  return true;
}

// ---- the temporary folder ----

std::string UserName() {
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* result = nullptr;
  std::string name;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_name) {
    name = result->pw_name;
  } else if (const char* user = std::getenv("USER")) {
    name = user;
  }
  name.erase(std::remove(name.begin(), name.end(), '/'), name.end());
  return name.empty() || name == "." || name == ".." ? "user" : name;
}

// The temporary folder as a Unix path: TMP, then TEMP (a Unix path when it starts with '/',
// otherwise a Windows path), otherwise the user's folder under the prefix.
std::string TemporaryUnixFolder() {
  for (const char* variable : {"TMP", "TEMP"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    if (value[0] == '/') return value;
    std::string unixPath;
    DWORD error;
    if (ToUnixPath(value, unixPath, &error)) return unixPath;
  }
  std::string folder = PrefixFolder() + "/users/" + UserName() + "/Temp";
  MakeUnixFolders(folder, 0700);
  return folder;
}

}  // namespace

}  // namespace win32p

using namespace win32p;

WIN32API BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  if (!lpPathName) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  if (DWORD fault; win32p::FaultHere(win32p::FaultKind::FileCreate, &fault)) return Fail(fault, FALSE);
  std::string path;
  if (!Resolve(lpPathName, path)) return FALSE;
  // Room must remain for a file name of 8.3 characters.
  if (ToWindowsPath(path).size() > MAX_PATH - 12) return Fail(ERROR_FILENAME_EXCED_RANGE, FALSE);
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) return Fail(ERROR_ALREADY_EXISTS, FALSE);
  if (mkdir(path.c_str(), 0777) != 0) {
    return Fail(errno == ENOENT || errno == ENOTDIR ? DWORD(ERROR_PATH_NOT_FOUND) : ErrorFromErrno(errno), FALSE);
  }
  return TRUE;
}

WIN32API BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName) {
  if (!lpPathName) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  if (DWORD fault; win32p::FaultHere(win32p::FaultKind::FileDelete, &fault)) return Fail(fault, FALSE);
  std::string path;
  if (!Resolve(lpPathName, path)) return FALSE;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  if (S_ISLNK(st.st_mode)) {
    // A link to a folder is removed itself, whatever the folder holds; the folder stays.
    struct stat target;
    if (stat(path.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) return Fail(ERROR_DIRECTORY, FALSE);
    if (unlink(path.c_str()) != 0) return Fail(ErrorFromErrno(errno), FALSE);
    return TRUE;
  }
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY, FALSE);
  if (path == "/" || (AttributesOf(path, st) & FILE_ATTRIBUTE_READONLY)) return Fail(ERROR_ACCESS_DENIED, FALSE);
  struct stat cwd;
  // The process holds its current directory open, as Windows does.
  if (stat(".", &cwd) == 0 && cwd.st_dev == st.st_dev && cwd.st_ino == st.st_ino) {
    return Fail(ERROR_SHARING_VIOLATION, FALSE);
  }
  if (!OpensAllowDelete(st)) return Fail(ERROR_SHARING_VIOLATION, FALSE);
  if (rmdir(path.c_str()) != 0) {
    return Fail(errno == ENOTEMPTY || errno == EEXIST ? DWORD(ERROR_DIR_NOT_EMPTY) : ErrorFromErrno(errno), FALSE);
  }
  return TRUE;
}

WIN32API HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  if (!lpFileName || !lpFindFileData) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  const std::string searched = lpFileName;
  if (searched.empty()) return Fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);
  if (searched.size() >= MAX_PATH) return Fail(ERROR_FILENAME_EXCED_RANGE, INVALID_HANDLE_VALUE);

  size_t cut = searched.size();
  while (cut > 0 && !IsSeparator(searched[cut - 1]) && !(cut == 2 && searched[1] == ':')) --cut;
  std::string folderPart = searched.substr(0, cut);
  const std::string pattern = searched.substr(cut);
  if (pattern.empty()) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
  for (unsigned char c : pattern) {
    if (c < 0x20 || std::strchr("<>:\"|", c)) return Fail(ERROR_INVALID_NAME, INVALID_HANDLE_VALUE);
  }
  if (folderPart.empty() || folderPart == "Z:" || folderPart == "z:") folderPart += ".";

  std::string folder;
  if (!Resolve(folderPart.c_str(), folder)) return INVALID_HANDLE_VALUE;
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) return Fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY, INVALID_HANDLE_VALUE);

  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    SetLastErrorFromErrno(errno);
    return INVALID_HANDLE_VALUE;
  }
  struct Name {
    std::string unix, ansi, folded;
  };
  std::vector<Name> names;
  while (dirent* entry = readdir(dir)) {
    std::string unixName = entry->d_name;
    if (folder == "/" && (unixName == "." || unixName == "..")) continue;  // a root has neither
    std::string ansi = Utf8ToAnsi(unixName);
    if (ansi.size() >= MAX_PATH) continue;
    names.push_back({unixName, ansi, AnsiFold(ansi)});
  }
  closedir(dir);
  // "." and ".." come first, then the names in case-insensitive order, as NTFS lists them.
  std::sort(names.begin(), names.end(), [](const Name& a, const Name& b) {
    const int rankA = a.unix == "." ? 0 : a.unix == ".." ? 1 : 2;
    const int rankB = b.unix == "." ? 0 : b.unix == ".." ? 1 : 2;
    if (rankA != rankB) return rankA < rankB;
    return a.folded != b.folded ? a.folded < b.folded : a.unix < b.unix;
  });

  const std::string folded = pattern == "*.*" ? "*" : AnsiFold(pattern);
  auto find = std::make_shared<FindObject>();
  for (const Name& name : names) {
    if (!Matches(folded.c_str(), name.folded.c_str())) continue;
    WIN32_FIND_DATAA data;
    std::string unixPath = folder == "/" ? "/" + name.unix : folder + "/" + name.unix;
    if (Describe(unixPath, name.ansi, data)) find->entries.push_back(data);
  }
  if (find->entries.empty()) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
  *lpFindFileData = find->entries[0];
  find->next = 1;
  HANDLE handle = AddHandle(find);
  SetLastError(ERROR_SUCCESS);
  return handle;
}

WIN32API BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
  auto find = FindHandleOf<FindObject>(hFindFile);
  if (!find) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (!lpFindFileData) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  std::lock_guard<std::mutex> lock(find->mutex);
  if (find->next >= find->entries.size()) return Fail(ERROR_NO_MORE_FILES, FALSE);
  *lpFindFileData = find->entries[find->next++];
  return TRUE;
}

WIN32API BOOL WINAPI FindClose(HANDLE hFindFile) {
  if (!FindHandleOf<FindObject>(hFindFile) || !RemoveHandle(hFindFile, false)) {
    return Fail(ERROR_INVALID_HANDLE, FALSE);
  }
  return TRUE;
}

WIN32API DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
  std::string path = ToWindowsPath(TemporaryUnixFolder());
  if (path.back() != '\\') path += '\\';
  return CopyOut(path, nBufferLength, lpBuffer);
}

WIN32API UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique,
                                      LPSTR lpTempFileName) {
  if (!lpPathName || !lpTempFileName) return Fail(ERROR_INVALID_PARAMETER, UINT(0));
  if (uUnique == 0) {
    if (DWORD fault; win32p::FaultHere(win32p::FaultKind::FileCreate, &fault)) return Fail(fault, UINT(0));
  }
  std::string folder = lpPathName;
  if (folder.size() > MAX_PATH - 14) return Fail(ERROR_BUFFER_OVERFLOW, UINT(0));
  if (!folder.empty() && !IsSeparator(folder.back())) folder += '\\';
  const std::string prefix = std::string(lpPrefixString ? lpPrefixString : "").substr(0, 3);
  auto nameFor = [&](unsigned number) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", number & 0xFFFFu);
    return folder + prefix + hex + ".tmp";
  };

  if (uUnique != 0) {
    std::string name = nameFor(uUnique);
    std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
    return uUnique;
  }
  // Start somewhere that differs between processes and calls, then take the first free number.
  unsigned number = (GetTickCount() ^ unsigned(getpid()) * 7919u) & 0xFFFFu;
  for (unsigned tries = 0; tries < 0xFFFF; ++tries) {
    if (number == 0) number = 1;
    std::string name = nameFor(number);
    HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
      SetLastError(ERROR_SUCCESS);
      return number;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return 0;
    number = (number + 1) & 0xFFFFu;
  }
  return Fail(ERROR_FILE_EXISTS, UINT(0));
}

WIN32API DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
  std::string cwd = CurrentUnixDirectory();
  if (cwd.empty()) {
    SetLastErrorFromErrno(errno);
    return 0;
  }
  return CopyOut(ToWindowsPath(cwd), nBufferLength, lpBuffer);
}

WIN32API BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName) {
  if (!lpPathName) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  std::string path;
  if (!Resolve(lpPathName, path)) return FALSE;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY, FALSE);
  if (chdir(path.c_str()) != 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}
