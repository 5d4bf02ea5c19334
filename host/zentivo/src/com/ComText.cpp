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
  bool ascii = true;
  for (; text[length] != 0; ++length) ascii = ascii && text[length] < 0x80;
  // ASCII is the same in every ANSI code page, and most texts of a drawing's data are ASCII:
  // those need no call into the code page.
  if (ascii) return std::string(text, text + length);
  return WideToCodePage(text, length, CP_ACP);
}

BSTR AnsiToBstr(const std::string& text) {
  if (text.empty()) return SysAllocStringLen(nullptr, 0);
  const std::basic_string<WCHAR> wide = CodePageToWide(text.data(), text.size(), CP_ACP);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

}  // namespace zent
