// Reading the stand-in's files through the Windows file functions.
#include "FileText.h"

#include <windows.h>

#include <vector>

#include "Text.h"

namespace zent {

namespace {
// Reads files through the Windows API, works out folders and joined paths, and brings UTF-8 XML
// into the ANSI code page. Failed calls become sentence fragments that callers can build into a
// longer message. FolderOf and ResolveRelative fit together: the folder keeps its separator, so
// the join adds one only where it is lacking.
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
  // Sharing for reading only: the open fails while another process holds the file open for
  // writing.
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
      // The error code is fetched before CloseHandle, which could overwrite it.
      error = ErrorReason(GetLastError());
      CloseHandle(file);
      return false;
    }
    // A successful read of 0 bytes marks the end of the file, so an empty file gives true and no
    // bytes.
    if (read == 0) break;
    bytes.append(buffer, read);
  }
  CloseHandle(file);
  return true;
}

std::string FolderOf(const std::string& windowsPath) {
  const size_t last = windowsPath.find_last_of("\\/");
  if (last == std::string::npos) {
    // "Z:a.dxf" has no separator, so its folder is "Z:", the current folder of that drive.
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
  // After a bare "Z:" no backslash is added: "Z:\a.dxf" would mean the root of the drive instead
  // of its current folder.
  if (last == '\\' || last == '/' || last == ':') return folder + path;
  return folder + "\\" + path;
}

std::string XmlTextInAnsi(const std::string& bytes) {
  std::string text = bytes;
  bool utf8 = false;
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
      static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
    text.erase(0, 3);
    utf8 = true;
  } else if (text.compare(0, 5, "<?xml") == 0) {
    const size_t close = text.find("?>");
    // Without a closing "?>" the declaration is taken as empty and the text stays unconverted.
    const std::string declaration = Lower(text.substr(0, close == std::string::npos ? 0 : close));
    utf8 = declaration.find("utf-8") != std::string::npos || declaration.find("utf8") != std::string::npos;
  }
  if (!utf8 || text.empty()) return text;
  // Each conversion runs twice, first without a buffer to learn the length. Lengths are explicit,
  // so no terminating zero is counted or written.
  const int wideLength = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (wideLength <= 0) return text;
  std::vector<WCHAR> wide(static_cast<size_t>(wideLength));
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), wideLength);
  const int ansiLength = WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  if (ansiLength <= 0) return text;
  std::string ansi(static_cast<size_t>(ansiLength), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, &ansi[0], ansiLength, nullptr, nullptr);
  return ansi;
}

}  // namespace zent
