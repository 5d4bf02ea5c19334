// XML files' encodings and the conversions between UTF-8 and the ANSI code page.
#include "XmlEncoding.h"

#include <windows.h>

#include <cstdio>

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

std::basic_string<WCHAR> CodePageToWide(const char* text, size_t length, UINT codePage) {
  if (text == nullptr || length == 0 || length > 0x7FFFFFFF) return std::basic_string<WCHAR>();
  const int wideLength = MultiByteToWideChar(codePage, 0, text, static_cast<int>(length), nullptr, 0);
  if (wideLength <= 0) return std::basic_string<WCHAR>();
  std::basic_string<WCHAR> wide(static_cast<size_t>(wideLength), WCHAR(0));
  MultiByteToWideChar(codePage, 0, text, static_cast<int>(length), &wide[0], wideLength);
  return wide;
}

std::string WideToCodePage(const WCHAR* wide, size_t length, UINT codePage) {
  if (wide == nullptr || length == 0 || length > 0x7FFFFFFF) return "";
  const int size = WideCharToMultiByte(codePage, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return "";
  std::string text(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(codePage, 0, wide, static_cast<int>(length), &text[0], size, nullptr, nullptr);
  return text;
}

namespace {
// The text unchanged when it does not convert.
std::string Convert(const std::string& text, UINT from, UINT to) {
  const std::basic_string<WCHAR> wide = CodePageToWide(text.data(), text.size(), from);
  const std::string converted = WideToCodePage(wide.data(), wide.size(), to);
  return converted.empty() ? text : converted;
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
  const std::basic_string<WCHAR> wide = CodePageToWide(utf8.data(), utf8.size(), CP_UTF8);
  if (wide.empty()) return utf8;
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
