// Reading the stand-in's files through the Windows file functions.
#include "FileText.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Text.h"

namespace zent {

namespace {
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
    if (read == 0) break;
    bytes.append(buffer, read);
  }
  CloseHandle(file);
  return true;
}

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

bool XmlIsUtf8(const std::string& bytes, bool* bom) {
  const bool marked = bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
                      static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF;
  if (bom != nullptr) *bom = marked;
  if (marked) return true;
  if (bytes.compare(0, 5, "<?xml") != 0) return false;
  const size_t close = bytes.find("?>");
  const std::string declaration = Lower(bytes.substr(0, close == std::string::npos ? 0 : close));
  return declaration.find("utf-8") != std::string::npos || declaration.find("utf8") != std::string::npos;
}

namespace {
std::string Convert(const std::string& text, UINT from, UINT to) {
  if (text.empty()) return text;
  const int wideLength = MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (wideLength <= 0) return text;
  std::vector<WCHAR> wide(static_cast<size_t>(wideLength));
  MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), wide.data(), wideLength);
  const int length = WideCharToMultiByte(to, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return text;
  std::string converted(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(to, 0, wide.data(), wideLength, &converted[0], length, nullptr, nullptr);
  return converted;
}
}  // namespace

std::string XmlTextInUtf8(const std::string& bytes) {
  bool bom = false;
  if (!XmlIsUtf8(bytes, &bom)) return Convert(bytes, CP_ACP, CP_UTF8);
  return bom ? bytes.substr(3) : bytes;
}

std::string AnsiToUtf8(const std::string& ansi) { return Convert(ansi, CP_ACP, CP_UTF8); }

std::string Utf8ToAnsi(const std::string& utf8) { return Convert(utf8, CP_UTF8, CP_ACP); }

std::string Utf8XmlToAnsi(const std::string& utf8) {
  if (utf8.empty()) return utf8;
  const int wideLength = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (wideLength <= 0) return utf8;
  std::vector<WCHAR> wide(static_cast<size_t>(wideLength));
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), wideLength);
  std::string ansi;
  ansi.reserve(utf8.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    const bool pair = wide[i] >= 0xD800 && wide[i] < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
                      wide[i + 1] < 0xE000;
    if (!pair) {
      char byte = 0;
      BOOL usedDefault = FALSE;
      if (WideCharToMultiByte(CP_ACP, 0, &wide[i], 1, &byte, 1, nullptr, &usedDefault) == 1 && !usedDefault) {
        ansi += byte;
        continue;
      }
    }
    const unsigned long code = pair ? 0x10000ul + ((wide[i] - 0xD800ul) << 10) + (wide[i + 1] - 0xDC00ul) : wide[i];
    if (pair) ++i;
    char reference[16];
    snprintf(reference, sizeof reference, "&#x%lX;", code);
    ansi += reference;
  }
  return ansi;
}

bool FileExists(const std::string& windowsPath, std::string& why) {
  const DWORD attributes = GetFileAttributesA(windowsPath.c_str());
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
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
      error = ErrorReason(GetLastError());
      CloseHandle(file);
      return false;
    }
    done += written;
  }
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
