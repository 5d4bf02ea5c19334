// Conversions in the ANSI code page.
#include "ComText.h"

#include "XmlEncoding.h"

namespace zent {

std::string BstrToAnsi(BSTR text) {
  if (text == nullptr) return "";
  std::string narrow = WideToCodePage(text, SysStringLen(text), CP_ACP);
  // Clients may count the terminator in the length.
  while (!narrow.empty() && narrow.back() == '\0') narrow.pop_back();
  return narrow;
}

std::string WideToAnsi(const WCHAR* text) {
  if (text == nullptr) return "";
  size_t length = 0;
  while (text[length] != 0) ++length;
  return WideToCodePage(text, length, CP_ACP);
}

BSTR AnsiToBstr(const std::string& text) {
  if (text.empty()) return SysAllocStringLen(nullptr, 0);
  const std::basic_string<WCHAR> wide = CodePageToWide(text.data(), text.size(), CP_ACP);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

}  // namespace zent
