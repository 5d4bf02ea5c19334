// XML files' encodings and the conversions between UTF-8 and the ANSI code page.
#include "XmlEncoding.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "Text.h"

namespace zent {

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

}  // namespace zent
