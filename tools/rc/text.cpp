// Texts of a script: its code page, UTF-16, and the letter case of resource names.
#include "vornrc.h"
#include "win32restable.h"

namespace vornrc {
namespace {

// Windows-1252 bytes 0x80..0x9F; the others equal their Unicode value.
const char16_t kAnsiHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes one UTF-16 unit up to 0xFFFF and a surrogate pair above it. For 0x1F600 the remainder is
// 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00. `cp` must
// not exceed 0x10FFFF, which DecodeBytes checks before the call.
void PutCodePoint(std::u16string& out, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

}  // namespace

// Any code page other than UTF-8 is read as Windows-1252, one unit per byte. Broken UTF-8 does not
// fail; it leaves U+FFFD in the text.
std::u16string DecodeBytes(const std::string& bytes, int codePage) {
  std::u16string out;
  if (codePage != kCodePageUtf8) {
    for (unsigned char b : bytes) out.push_back(b >= 0x80 && b < 0xA0 ? kAnsiHigh[b - 0x80] : b);
    return out;
  }
  for (size_t i = 0; i < bytes.size();) {
    unsigned char b = bytes[i];
    // Count of continuation bytes the lead byte calls for; -1 marks a byte that cannot start a
    // character.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = extra >= 0;
    for (int k = 1; ok && k <= extra; ++k) {
      if (i + k >= bytes.size() || (static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) {
        ok = false;
      } else {
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
      }
    }
    if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
      out.push_back(0xFFFD);
      // Skips just one byte, so a good character after a cut sequence survives: E2 41 gives U+FFFD
      // and then "A".
      ++i;
      continue;
    }
    PutCodePoint(out, cp);
    i += extra + 1;
  }
  return out;
}

std::string ToUtf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // `++i` consumes the low half, so the loop does not encode it again.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// ResId::Text passes its text through here, so such ids hold the converted form.
std::u16string UpperName(const std::u16string& name) {
  std::u16string out = name;
  for (char16_t& c : out) c = Win32ResUpper(c);
  return out;
}

}  // namespace vornrc
