#include "Codepage.h"

#include <cstdint>

namespace vornweb {

namespace {

// The code points of bytes 0x80-0x9F of Windows-1252 (0 where the code page has none).
const char16_t kHighBlock[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char ToByte(std::uint32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
  for (int i = 0; i < 32; ++i)
    if (kHighBlock[i] != 0 && kHighBlock[i] == code) return static_cast<char>(0x80 + i);
  return '?';
}

// The code point of the UTF-8 sequence at `i` and its length; length 0 when it is broken.
size_t Decode(const std::string& utf8, size_t i, std::uint32_t& code) {
  const unsigned char lead = static_cast<unsigned char>(utf8[i]);
  const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
  if (length == 0 || i + length > utf8.size()) return 0;
  code = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and code points past Unicode are broken too.
  static const std::uint32_t kLowest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLowest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string ToWindows1252(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    std::uint32_t code = 0;
    const size_t length = Decode(utf8, i, code);
    out += length ? ToByte(code) : '?';
    i += length ? length : 1;
  }
  return out;
}

std::string AsUtf8(const std::string& bytes) {
  bool wellFormed = true;
  for (size_t i = 0; i < bytes.size() && wellFormed;) {
    std::uint32_t code = 0;
    const size_t length = Decode(bytes, i, code);
    wellFormed = length != 0;
    i += length;
  }
  if (wellFormed) return bytes;
  std::string out;
  for (unsigned char byte : bytes) {
    std::uint32_t code = byte;
    if (byte >= 0x80 && byte < 0xA0) code = kHighBlock[byte - 0x80] ? kHighBlock[byte - 0x80] : 0xFFFD;
    AppendUtf8(out, code);
  }
  return out;
}

}  // namespace vornweb
