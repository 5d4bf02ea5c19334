#include "WideText.h"

std::basic_string<WCHAR> TextToWide(const char* text, size_t length, UINT codePage, DWORD flags) {
  if (text == nullptr || length == 0 || length > 0x7FFFFFFF) return std::basic_string<WCHAR>();
  const int count = MultiByteToWideChar(codePage, flags, text, static_cast<int>(length), nullptr, 0);
  if (count <= 0) return std::basic_string<WCHAR>();
  std::basic_string<WCHAR> wide(static_cast<size_t>(count), WCHAR(0));
  MultiByteToWideChar(codePage, flags, text, static_cast<int>(length), &wide[0], count);
  return wide;
}

void WideToText(const WCHAR* wide, size_t length, UINT codePage, std::string& out) {
  out.clear();
  if (wide == nullptr || length == 0 || length > 0x7FFFFFFF) return;
  const int needed = WideCharToMultiByte(codePage, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return;
  out.resize(static_cast<size_t>(needed));
  const int written =
      WideCharToMultiByte(codePage, 0, wide, static_cast<int>(length), &out[0], needed, nullptr, nullptr);
  out.resize(written > 0 ? static_cast<size_t>(written) : 0);
}
