#include "FileUtils.h"

#include <windows.h>

#include <io.h>
#include <string.h>

namespace {

// folder + "\" + name into a MAX_PATH buffer; false when it does not fit.
bool JoinPath(char (&out)[MAX_PATH], const char* folder, const char* name) {
  const size_t folderLength = strlen(folder);
  const size_t nameLength = strlen(name);
  if (folderLength + 1 + nameLength >= MAX_PATH) return false;
  memcpy(out, folder, folderLength);
  out[folderLength] = '\\';
  memcpy(out + folderLength + 1, name, nameLength + 1);
  return true;
}

// Runs `remove` until it succeeds, the entry is gone, or a refusal outlasts the waits.
template <typename Remove>
bool Retrying(const char* path, Remove remove) {
  for (DWORD wait = 20;; wait *= 2) {
    if (remove(path)) return true;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
    const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
    if (!held || wait > 320) return false;
    Sleep(wait);
  }
}

}  // namespace

bool DeleteFileRetrying(const char* path) {
  return Retrying(path, [](const char* p) { return DeleteFileA(p) != FALSE; });
}

bool RemoveDirectoryRetrying(const char* path) {
  return Retrying(path, [](const char* p) { return RemoveDirectoryA(p) != FALSE; });
}

int RemoveFolderTree(const char* folder) {
  if (folder == nullptr || folder[0] == '\0') return 0;
  char pattern[MAX_PATH];
  if (!JoinPath(pattern, folder, "*")) return 0;
  WIN32_FIND_DATAA entry;
  HANDLE listing = FindFirstFileA(pattern, &entry);
  if (listing == INVALID_HANDLE_VALUE) return 0;
  do {
    if (strcmp(entry.cFileName, ".") == 0 || strcmp(entry.cFileName, "..") == 0) continue;
    char path[MAX_PATH];
    if (!JoinPath(path, folder, entry.cFileName)) continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A link to a folder elsewhere goes, never what it points at.
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) RemoveFolderTree(path);
      RemoveDirectoryRetrying(path);
    } else {
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesA(path, entry.dwFileAttributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
      DeleteFileRetrying(path);
    }
  } while (FindNextFileA(listing, &entry));
  const DWORD end = GetLastError();
  FindClose(listing);
  if (end != ERROR_NO_MORE_FILES) return 0;
  return RemoveDirectoryRetrying(folder) ? 1 : 0;
}
