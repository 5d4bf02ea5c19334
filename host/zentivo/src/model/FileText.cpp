// Reading and writing the stand-in's files whole through the Windows file functions.
#include "FileText.h"

#include <windows.h>

#include <algorithm>

#include "WindowsPath.h"

namespace zent {

namespace {
// Moves whole files between disk and memory and turns failures into sentence fragments that a
// caller can put into its own message. Both writers first have an empty file made by NewFileIn and
// then fill it through WriteInto; WriteTemporaryFile hands back the path of that file, while
// ReplaceFileContent moves it over the target. When filling or moving fails, the new file is
// deleted again.
std::string ErrorReason(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return "the file does not exist";
    case ERROR_PATH_NOT_FOUND:
      return "its folder does not exist";
    case ERROR_ACCESS_DENIED:
      return "access is denied";
    case ERROR_INVALID_NAME:
      return "the name is not a valid path";
    default:
      return "Windows error " + std::to_string(error);
  }
}
}  // namespace

bool ReadWholeFile(const std::string& windowsPath, std::string& bytes, std::string& error) {
  // The loop below appends, so old content has to go first. After a failed read the part already
  // read stays in `bytes`, which counts only when true is returned.
  bytes.clear();
  HANDLE file = CreateFileA(windowsPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = ErrorReason(GetLastError());
    return false;
  }
  char buffer[65536];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &read, nullptr)) {
      error = ErrorReason(GetLastError());
      CloseHandle(file);
      return false;
    }
    // A successful read of 0 bytes marks the end of the file; an empty file stops here in the
    // first round.
    if (read == 0) break;
    bytes.append(buffer, read);
  }
  CloseHandle(file);
  return true;
}

bool FileExists(const std::string& windowsPath, std::string& why) {
  const DWORD attributes = GetFileAttributesA(windowsPath.c_str());
  // Tested before the folder bit, because INVALID_FILE_ATTRIBUTES has all its bits set and would
  // pass for a folder.
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    why = ErrorReason(GetLastError());
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    why = "it is a folder";
    return false;
  }
  return true;
}

namespace {
// Writes the whole of the bytes into a file that exists (made by GetTempFileNameA) and flushes it.
bool WriteInto(const std::string& path, const std::string& bytes, std::string& error) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = ErrorReason(GetLastError());
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    // WriteFile takes a 32-bit count, so the bytes go out in pieces of at most 1 MiB: 2.5 MiB
    // takes pieces of 1, 1 and 0.5 MiB when each is written in full.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
      // The error is fetched before CloseHandle, which could overwrite it.
      error = ErrorReason(GetLastError());
      CloseHandle(file);
      return false;
    }
    done += written;
  }
  // Flushed before the caller moves the file into place, so that the name does not come to stand
  // for content still waiting in the cache.
  if (!FlushFileBuffers(file)) {
    error = ErrorReason(GetLastError());
    CloseHandle(file);
    return false;
  }
  CloseHandle(file);
  return true;
}

// A new empty file of the folder with a name of its own ("" folder: the current one).
bool NewFileIn(const std::string& folder, const char* prefix, std::string& path, std::string& error) {
  char name[MAX_PATH + 1] = "";
  // With 0 as the number, Windows picks an unused name and also creates the file, which reserves
  // the name until WriteInto opens it.
  if (GetTempFileNameA(folder.empty() ? "." : folder.c_str(), prefix, 0, name) == 0) {
    error = "no new file can be made in its folder (" + ErrorReason(GetLastError()) + ")";
    return false;
  }
  path = name;
  return true;
}
}  // namespace

bool WriteTemporaryFile(const std::string& bytes, const char* prefix, std::string& windowsPath, std::string& error) {
  char folder[MAX_PATH + 1] = "";
  const DWORD length = GetTempPathA(sizeof folder, folder);
  // A length beyond the buffer means that the folder was not copied, so `folder` must not be used
  // then.
  if (length == 0 || length > MAX_PATH) {
    error = "the temporary folder is not known";
    return false;
  }
  if (!NewFileIn(folder, prefix, windowsPath, error)) return false;
  if (WriteInto(windowsPath, bytes, error)) return true;
  DeleteFileA(windowsPath.c_str());
  return false;
}

bool ReplaceFileContent(const std::string& windowsPath, const std::string& bytes, std::string& error) {
  // The new file is made beside the target so that both lie on one volume; the move below does not
  // allow copying and would fail across volumes.
  const std::string folder = FolderOf(windowsPath);
  std::string fresh;
  if (!NewFileIn(folder, "zpj", fresh, error)) return false;
  if (!WriteInto(fresh, bytes, error)) {
    DeleteFileA(fresh.c_str());
    return false;
  }
  // One step: whoever reads the project sees the old content or the new one, never neither.
  if (!MoveFileExA(fresh.c_str(), windowsPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = "the new content cannot take its place (" + ErrorReason(GetLastError()) + ")";
    DeleteFileA(fresh.c_str());
    return false;
  }
  return true;
}

}  // namespace zent
