// Conversions in the ANSI code page.
#include "ComText.h"

#include <vector>

namespace zent {

namespace {
std::string Narrow(const WCHAR* text, int length) {
  if (text == nullptr || length <= 0) return "";
  const int size = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return "";
  std::string narrow(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, length, &narrow[0], size, nullptr, nullptr);
  return narrow;
}
}  // namespace

std::string BstrToAnsi(BSTR text) {
  if (text == nullptr) return "";
  std::string narrow = Narrow(text, static_cast<int>(SysStringLen(text)));
  // Clients may count the terminator in the length.
  while (!narrow.empty() && narrow.back() == '\0') narrow.pop_back();
  return narrow;
}

std::string WideToAnsi(const WCHAR* text) {
  if (text == nullptr) return "";
  int length = 0;
  while (text[length] != 0) ++length;
  return Narrow(text, length);
}

BSTR AnsiToBstr(const std::string& text) {
  if (text.empty()) return SysAllocStringLen(nullptr, 0);
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return SysAllocStringLen(nullptr, 0);
  BSTR wide = SysAllocStringLen(nullptr, static_cast<UINT>(length));
  if (wide == nullptr) return nullptr;
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide, length);
  return wide;
}

}  // namespace zent
