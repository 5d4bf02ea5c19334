// Texts of the runtime: conversions at its boundary and letter-case rules for names.
#include <algorithm>

#include "arxruntime.h"
#include "win32personality.h"

namespace arxi {

std::u16string Wide(const ACHAR* text) { return text ? std::u16string(text) : std::u16string(); }

std::u16string FromUtf8(const std::string& utf8) { return win32p::Utf8ToWide(utf8); }

// The bare pointer carries no length, so text after an embedded NUL is dropped.
std::string ToUtf8(const std::u16string& wide) { return win32p::WideToUtf8(wide.c_str()); }

std::u16string FromAnsi(const std::string& ansi) {
  return win32p::Utf8ToWide(win32p::AnsiToUtf8(ansi));
}

std::string ToAnsi(const std::u16string& wide) {
  return win32p::Utf8ToAnsi(win32p::WideToUtf8(wide.c_str()));
}

// Names compare as the application compares them: ASCII and Latin-1 letters in any case.
char16_t UpperChar(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  // 0xF7 is the division sign, not a letter; subtracting 32 would turn it into the multiplication
  // sign, 0xD7.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
  // The capital of this letter lies outside Latin-1; subtracting 32 would give 0xDF, a different
  // letter.
  if (c == 0xFF) return 0x178;
  return c;
}

std::u16string Upper(std::u16string text) {
  for (char16_t& c : text) c = UpperChar(c);
  return text;
}

bool EqualNoCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  return true;
}

bool LessNoCase(const std::u16string& a, const std::u16string& b) {
  // Upper-case codes decide the order, so "_" (0x5F) sorts after "a", which compares as 0x41.
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(),
      [](char16_t x, char16_t y) { return UpperChar(x) < UpperChar(y); });
}

bool CopyOut(const std::u16string& text, ACHAR* buffer, size_t bufferLength) {
  // A zero length must stop here, or bufferLength - 1 would wrap to a huge size.
  if (!buffer || bufferLength == 0) return false;
  // One unit is kept for the terminator: "LINE" into 4 units stores "LIN" and returns false.
  size_t n = std::min(text.size(), bufferLength - 1);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), buffer);
  buffer[n] = 0;
  return n == text.size();
}

}  // namespace arxi
