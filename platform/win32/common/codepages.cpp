// Conversions between the ANSI code page (Windows-1252), UTF-8 and UTF-16.
#include <cstring>
#include <string>

#include "codepages.h"
#include "errhandlingapi.h"
#include "lasterror.h"
#include "stringapiset.h"
#include "win32personality.h"
#include "winerror.h"
#include "winnls.h"

namespace win32p {

namespace {

// 0x80..0x9F; the rest of the code page equals Latin-1.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Takes the place of each ill-formed piece when a conversion is not strict. It lies below 0x10000,
// so it costs one UTF-16 unit or three UTF-8 bytes.
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at text[*pos] (advancing *pos). Returns false for an ill-formed
// sequence, consuming its maximal valid prefix as Unicode recommends.
bool DecodeUtf8(const unsigned char* text, size_t length, size_t* pos, char32_t* out) {
  // The caller must ensure *pos < length. The lead byte is consumed before it is judged, so even a
  // bad one moves *pos on and the callers' loops end.
  unsigned char lead = text[*pos];
  ++*pos;
  if (lead < 0x80) {
    *out = lead;
    return true;
  }
  int trail;
  char32_t ch;
  // Bounds for the first trail byte only. Some leads narrow them below, which rejects overlong
  // forms, surrogates and values above 0x10FFFF without checking the finished character.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trail = 1;
    ch = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trail = 2;
    ch = lead & 0x0F;
    // E0 80..9F would be an overlong form of a character below 0x800.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no encoded surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trail = 3;
    ch = lead & 0x07;
    // F0 80..8F would be an overlong form of a character below 0x10000, and F4 90 and up would
    // pass 0x10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // A stray trail byte (0x80..0xBF), C0, C1 or F5..FF cannot start a sequence; just that byte is
    // consumed.
    return false;
  }
  for (int i = 0; i < trail; ++i) {
    if (*pos >= length) return false;
    unsigned char c = text[*pos];
    // The byte that does not fit stays unconsumed and is read next as a lead: E2 82 41 gives one
    // failure and then 'A'.
    if (c < low || c > high) return false;
    low = 0x80;
    high = 0xBF;
    // Each trail byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    ch = (ch << 6) | (c & 0x3F);
    ++*pos;
  }
  *out = ch;
  return true;
}

// Decodes one UTF-16 character; a lone surrogate gives false.
bool DecodeUtf16(const char16_t* text, size_t length, size_t* pos, char32_t* out) {
  // As in DecodeUtf8, *pos must be below length and always advances by at least one unit. On
  // failure *out is not set, so the caller picks the substitute.
  char16_t c = text[*pos];
  ++*pos;
  if (c < 0xD800 || c > 0xDFFF) {
    *out = c;
    return true;
  }
  // A high surrogate counts only with a low one right after it, and the length test comes before
  // that look ahead. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  if (c <= 0xDBFF && *pos < length && text[*pos] >= 0xDC00 && text[*pos] <= 0xDFFF) {
    *out = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[*pos]) - 0xDC00);
    ++*pos;
    return true;
  }
  // Only the lone unit is consumed, so whatever follows it is decoded on its own.
  return false;
}

void AppendUtf16(std::u16string& out, char32_t ch) {
  if (ch < 0x10000) {
    out.push_back(char16_t(ch));
  } else {
    // What remains after the subtraction fits in 20 bits, ten for each surrogate: 0x1F600 leaves
    // 0xF600, which splits into 0x3D and 0x200 and gives D83D DE00.
    ch -= 0x10000;
    out.push_back(char16_t(0xD800 + (ch >> 10)));
    out.push_back(char16_t(0xDC00 + (ch & 0x3FF)));
  }
}

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out.push_back(char(ch));
  } else if (ch < 0x800) {
    out.push_back(char(0xC0 | (ch >> 6)));
    out.push_back(char(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    // Four, six and six bits: 0x20AC becomes E2 82 AC.
    out.push_back(char(0xE0 | (ch >> 12)));
    out.push_back(char(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(char(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (ch >> 18)));
    out.push_back(char(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(char(0x80 | (ch & 0x3F)));
  }
}

bool IsAnsiCodePage(UINT codePage) { return codePage == CP_ACP || codePage == CP_THREAD_ACP || codePage == 1252; }

// The conversions below run twice, first to count and then, once the room is known to be there,
// to write: nothing is allocated, and a refused call leaves the caller's buffer untouched.

// The UTF-16 units of a multi-byte text, written to `out` when it is given; -1 for an ill-formed
// UTF-8 sequence when `strict`.
long long DecodeMultiByte(bool utf8, bool strict, const unsigned char* text, size_t length, char16_t* out) {
  // Every ANSI byte maps to exactly one unit, so the count is the length and `strict` has nothing
  // to refuse.
  if (!utf8) {
    if (out) {
      for (size_t i = 0; i < length; ++i) out[i] = AnsiToUnicode(text[i]);
    }
    return static_cast<long long>(length);
  }
  size_t count = 0, pos = 0;
  while (pos < length) {
    char32_t ch;
    if (!DecodeUtf8(text, length, &pos, &ch)) {
      // Reached in the counting pass, before anything is written; the writing pass runs only over
      // text that has already passed.
      if (strict) return -1;
      ch = kReplacement;
    }
    if (ch < 0x10000) {
      if (out) out[count] = char16_t(ch);
      ++count;
    } else {
      // `count` must advance by the same amount whether or not `out` is given, because the first
      // pass sizes the buffer for the second.
      if (out) {
        out[count] = char16_t(0xD800 + ((ch - 0x10000) >> 10));
        out[count + 1] = char16_t(0xDC00 + ((ch - 0x10000) & 0x3FF));
      }
      count += 2;
    }
  }
  return static_cast<long long>(count);
}

// The bytes of a UTF-16 text in UTF-8 or the ANSI code page, written to `out` when it is given;
// -1 for a lone surrogate when `strict` (UTF-8 only). `usedDefault` tells whether an ANSI
// character was missing.
long long EncodeWide(bool utf8, bool strict, const char16_t* text, size_t length, char defaultChar, char* out,
                     bool* usedDefault) {
  size_t count = 0, pos = 0;
  *usedDefault = false;
  while (pos < length) {
    char32_t ch;
    const bool valid = DecodeUtf16(text, length, &pos, &ch);
    if (!utf8) {
      // One byte per decoded character, not per unit: a surrogate pair missing from the code page
      // gives a single default character. A lone surrogate is treated the same way, never as an
      // error.
      const int byte = valid ? UnicodeToAnsi(ch) : -1;
      if (byte < 0) *usedDefault = true;
      if (out) out[count] = byte < 0 ? defaultChar : char(byte);
      ++count;
      continue;
    }
    if (!valid) {
      if (strict) return -1;
      ch = kReplacement;
    }
    // Null while counting. The ranges below match those of AppendUtf8, and each branch adds its
    // length even when nothing is written.
    char* at = out ? out + count : nullptr;
    if (ch < 0x80) {
      if (at) at[0] = char(ch);
      count += 1;
    } else if (ch < 0x800) {
      if (at) {
        at[0] = char(0xC0 | (ch >> 6));
        at[1] = char(0x80 | (ch & 0x3F));
      }
      count += 2;
    } else if (ch < 0x10000) {
      if (at) {
        at[0] = char(0xE0 | (ch >> 12));
        at[1] = char(0x80 | ((ch >> 6) & 0x3F));
        at[2] = char(0x80 | (ch & 0x3F));
      }
      count += 3;
    } else {
      if (at) {
        at[0] = char(0xF0 | (ch >> 18));
        at[1] = char(0x80 | ((ch >> 12) & 0x3F));
        at[2] = char(0x80 | ((ch >> 6) & 0x3F));
        at[3] = char(0x80 | (ch & 0x3F));
      }
      count += 4;
    }
  }
  return static_cast<long long>(count);
}

}  // namespace

char16_t AnsiToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kCp1252High[byte - 0x80];
  return byte;
}

// The inverse of AnsiToUnicode. Characters 0x80..0x9F are not passed straight through but looked
// up, so 0x81 maps to itself while 0x80 gives -1. U+0160 is entry 10 and gives 0x8A.
int UnicodeToAnsi(char32_t ch) {
  if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return int(ch);
  for (int i = 0; i < 32; ++i) {
    if (kCp1252High[i] == ch) return 0x80 + i;
  }
  return -1;
}

unsigned char AnsiCharUpper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  // 0xF7 is the division sign, which sits among the letters but has no case. 0xDF is left alone,
  // and 0xFF has its partner outside this block, in the switch.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  switch (c) {
    case 0x9A: return 0x8A;  // š
    case 0x9C: return 0x8C;  // œ
    case 0x9E: return 0x8E;  // ž
    case 0xFF: return 0x9F;  // ÿ
    default: return c;
  }
}

unsigned char AnsiCharLower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  // 0xD7, the multiplication sign, is the gap here that 0xF7 is in AnsiCharUpper.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
  }
}

// Folds to upper case, whereas AnsiFoldKey folds to lower case, so keys from the two must not be
// compared with each other. The length stays the same.
std::string AnsiFold(const std::string& ansi) {
  std::string out(ansi);
  for (char& c : out) c = char(AnsiCharUpper((unsigned char)c));
  return out;
}

std::string AnsiToUtf8(const std::string& ansi) {
  std::string out;
  // A lower bound only: a byte can grow to three, as 0x80 does when it becomes E2 82 AC.
  out.reserve(ansi.size());
  for (unsigned char c : ansi) AppendUtf8(out, AnsiToUnicode(c));
  return out;
}

std::string Utf8ToAnsi(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  const auto* text = reinterpret_cast<const unsigned char*>(utf8.data());
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t ch;
    // Ill-formed input and characters the code page lacks both end up as '?'. Utf8ToAnsiExactly
    // tells such a loss apart.
    int byte = DecodeUtf8(text, utf8.size(), &pos, &ch) ? UnicodeToAnsi(ch) : -1;
    out.push_back(byte < 0 ? '?' : char(byte));
  }
  return out;
}

std::string WideToUtf8(const char16_t* wide) {
  std::string out;
  // Null gives an empty string; otherwise the text ends at its first zero unit.
  if (!wide) return out;
  size_t length = std::char_traits<char16_t>::length(wide);
  size_t pos = 0;
  while (pos < length) {
    char32_t ch;
    if (!DecodeUtf16(wide, length, &pos, &ch)) ch = kReplacement;
    AppendUtf8(out, ch);
  }
  return out;
}

std::u16string Utf8ToWide(const std::string& utf8) {
  std::u16string out;
  const auto* text = reinterpret_cast<const unsigned char*>(utf8.data());
  size_t pos = 0;
  // Runs by size, not to a terminator, so embedded zero characters are kept.
  while (pos < utf8.size()) {
    char32_t ch;
    if (!DecodeUtf8(text, utf8.size(), &pos, &ch)) ch = kReplacement;
    AppendUtf16(out, ch);
  }
  return out;
}

bool Utf8ToAnsiExactly(const std::string& utf8, std::string& ansi) {
  // `ansi` must not be the same string as `utf8`, since it is emptied before the input is read. It
  // is also left empty on failure, never half converted; an empty input succeeds.
  ansi.clear();
  ansi.reserve(utf8.size());
  const auto* text = reinterpret_cast<const unsigned char*>(utf8.data());
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t ch;
    const int byte = DecodeUtf8(text, utf8.size(), &pos, &ch) ? UnicodeToAnsi(ch) : -1;
    if (byte < 0) {
      ansi.clear();
      return false;
    }
    ansi.push_back(char(byte));
  }
  return true;
}

}  // namespace win32p

using namespace win32p;

WIN32API UINT WINAPI GetACP(void) { return 1252; }

WIN32API int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                                        LPWSTR lpWideCharStr, int cchWideChar) {
  // A length of zero is an error, and -1 is the only negative length allowed. A null output is
  // accepted only with size 0, which asks for the count.
  if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
      (!lpWideCharStr && cchWideChar != 0) ||
      (lpWideCharStr && static_cast<const void*>(lpWideCharStr) == static_cast<const void*>(lpMultiByteStr))) {
    return Fail(ERROR_INVALID_PARAMETER, 0);
  }
  const bool utf8 = CodePage == CP_UTF8;
  if (!utf8 && !IsAnsiCodePage(CodePage)) return Fail(ERROR_INVALID_PARAMETER, 0);
  // The ANSI flags are checked but do not change the result. MB_PRECOMPOSED and MB_COMPOSITE
  // exclude each other.
  if (utf8 ? (dwFlags & ~DWORD(MB_ERR_INVALID_CHARS)) != 0
           : ((dwFlags & ~DWORD(MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS)) != 0 ||
              (dwFlags & (MB_PRECOMPOSED | MB_COMPOSITE)) == (MB_PRECOMPOSED | MB_COMPOSITE))) {
    return Fail(ERROR_INVALID_FLAGS, 0);
  }
  // With -1 the terminating zero is part of the text: "abc" gives 4. With an explicit length no
  // terminator is added.
  size_t length = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : size_t(cbMultiByte);
  const auto* text = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
  const bool strict = (dwFlags & MB_ERR_INVALID_CHARS) != 0;
  const long long count = DecodeMultiByte(utf8, strict, text, length, nullptr);
  if (count < 0) return Fail(ERROR_NO_UNICODE_TRANSLATION, 0);
  if (cchWideChar == 0) return int(count);
  if (count > cchWideChar) return Fail(ERROR_INSUFFICIENT_BUFFER, 0);
  DecodeMultiByte(utf8, strict, text, length, lpWideCharStr);
  return int(count);
}

WIN32API int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                                        LPBOOL lpUsedDefaultChar) {
  if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
      (!lpMultiByteStr && cbMultiByte != 0) ||
      (lpMultiByteStr && static_cast<const void*>(lpWideCharStr) == static_cast<const void*>(lpMultiByteStr))) {
    return Fail(ERROR_INVALID_PARAMETER, 0);
  }
  const bool utf8 = CodePage == CP_UTF8;
  if (!utf8 && !IsAnsiCodePage(CodePage)) return Fail(ERROR_INVALID_PARAMETER, 0);
  if (utf8) {
    if (dwFlags & ~DWORD(WC_ERR_INVALID_CHARS)) return Fail(ERROR_INVALID_FLAGS, 0);
    // A default character belongs to the ANSI code page only; UTF-8 can hold every valid
    // character.
    if (lpDefaultChar || lpUsedDefaultChar) return Fail(ERROR_INVALID_PARAMETER, 0);
  } else if (dwFlags & ~DWORD(WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS)) {
    return Fail(ERROR_INVALID_FLAGS, 0);
  }
  size_t length = cchWideChar == -1 ? std::char_traits<char16_t>::length(lpWideCharStr) + 1 : size_t(cchWideChar);
  const char defaultChar = lpDefaultChar ? *lpDefaultChar : '?';
  const bool strict = utf8 && (dwFlags & WC_ERR_INVALID_CHARS) != 0;
  bool usedDefault = false;
  // An ANSI text has at most one byte per UTF-16 unit: with that much room one pass does.
  const bool roomForAll = !utf8 && cbMultiByte != 0 && length <= size_t(cbMultiByte);
  // The direct pass cannot fail: `strict` is false for ANSI, and the count never exceeds `length`.
  // With less room it only counts, because pairs may still make the text fit: three pairs are 6
  // units but 3 bytes.
  const long long count =
      EncodeWide(utf8, strict, lpWideCharStr, length, defaultChar, roomForAll ? lpMultiByteStr : nullptr, &usedDefault);
  if (count < 0) return Fail(ERROR_NO_UNICODE_TRANSLATION, 0);
  // Set before the size checks, so a size query or a call with too little room reports it too.
  if (lpUsedDefaultChar) *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
  if (cbMultiByte == 0) return int(count);
  if (count > cbMultiByte) return Fail(ERROR_INSUFFICIENT_BUFFER, 0);
  if (!roomForAll) EncodeWide(utf8, strict, lpWideCharStr, length, defaultChar, lpMultiByteStr, &usedDefault);
  return int(count);
}
