// Letter case of the ANSI code page (Windows-1252), for names that Windows compares in any case
// (window classes, clipboard formats).
#pragma once

#include <string>

namespace win32p {

inline unsigned char AnsiLower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  switch (c) {
    case 0x8A: return 0x9A;  // S caron
    case 0x8C: return 0x9C;  // OE
    case 0x8E: return 0x9E;  // Z caron
    case 0x9F: return 0xFF;  // Y diaeresis
    default: return c;
  }
}

// The name folded to lower case, as a key.
inline std::string AnsiFoldKey(const char* name) {
  std::string key;
  for (const char* p = name; *p; ++p) {
    key += static_cast<char>(AnsiLower(static_cast<unsigned char>(*p)));
  }
  return key;
}

}  // namespace win32p
