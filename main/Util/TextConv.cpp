#include "TextConv.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include <acutads.h>

BSTR AnsiToBstr(const char* text, UINT codePage) {
  if (text == nullptr) return nullptr;
  const size_t length = strlen(text) + 1;
  if (length > 0x7FFFFFFF) return nullptr;
  const int n = static_cast<int>(length);
  BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(n));
  if (result == nullptr) return nullptr;
  if (MultiByteToWideChar(codePage, 0, text, -1, result, n) == 0) {
    // A multi-byte code page may need fewer characters than bytes; a failure leaves an empty text.
    result[0] = 0;
  }
  return result;
}

ScopedBstr::ScopedBstr(const char* text) : m_bstr(AnsiToBstr(text, CP_ACP)) {}

ScopedBstr::~ScopedBstr() {
  if (m_bstr != nullptr) SysFreeString(m_bstr);
}

char* WideToMultiByte(const WCHAR* wide, char* out, DWORD size, UINT codePage) {
  if (wide == nullptr || out == nullptr) return nullptr;
  if (size == 0) return out;
  const int needed = WideCharToMultiByte(codePage, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) {
    out[0] = '\0';
    return out;
  }
  if (static_cast<DWORD>(needed) <= size) {
    WideCharToMultiByte(codePage, 0, wide, -1, out, static_cast<int>(size), nullptr, nullptr);
    return out;
  }
  // Too long: convert whole, then cut so that the text ends with a terminator inside `size`.
  std::string whole(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(codePage, 0, wide, -1, &whole[0], needed, nullptr, nullptr);
  size_t keep = size - 1;
  if (codePage == CP_UTF8) {
    while (keep > 0 && (static_cast<unsigned char>(whole[keep]) & 0xC0) == 0x80) --keep;
  }
  memcpy(out, whole.data(), keep);
  out[keep] = '\0';
  return out;
}

char* BstrToAnsi(const WCHAR* wide, char* out, DWORD size) {
  return WideToMultiByte(wide, out, size, CP_ACP);
}

void HandleToText(const AcDbHandle& handle, char* out, DWORD size) {
  if (out == nullptr || size == 0) return;
  out[0] = '\0';
  ACHAR text[17] = {0};
  if (!handle.getIntoAsciiBuffer(text, 17)) return;
  BstrToAnsi(text, out, size);
}

int CmdPrintf(const char* format, ...) {
  if (format == nullptr) return 0;
  char buffer[8192];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  ScopedBstr wide(buffer);
  if (wide.Get() == nullptr) return 0;
  // The text goes as an argument, never as a format: a percent sign in it is printed.
  return acutPrintf(ACRX_T("%s"), wide.Get());
}
