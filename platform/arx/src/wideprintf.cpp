// The wide printf of the Windows C run-time, which acutPrintf follows: in a wide format %s
// takes a wide text and %S a narrow one, long is 32 bits wide, %p prints all 16 digits.
// Numbers are formatted by snprintf; texts and characters here.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "arxruntime.h"

namespace {

// Expands a UTF-16 printf format onto the end of a string. FormatWide copies ordinary characters
// through, parses each % specification into a Field, and takes the matching argument from the
// va_list. Number renders integers and floating-point values, while texts, characters and pointers
// are built here and aligned by Pad. Arguments are consumed strictly in format order, so a branch
// that reads the wrong type also spoils the conversions after it.
enum class Length { kNone, kHH, kH, kL, kLL, kBigL, kI64, kI32, kPtr, kWide };

struct Field {
  std::string flags;  // "-+ #0" as given
  // -1 means not given, which differs from 0: "%.0f" prints no decimals, while "%f" leaves the
  // default to snprintf.
  int width = -1;
  int precision = -1;
  Length length = Length::kNone;
  bool left() const { return flags.find('-') != std::string::npos; }
  bool zero() const { return flags.find('0') != std::string::npos; }
};

// Width is a minimum counted in UTF-16 units, so longer text is never cut: "abc" in width 5 gets
// two fill characters. With both flags present, '-' wins over '0'.
void Pad(std::u16string& out, const std::u16string& text, const Field& field) {
  size_t width = field.width > 0 ? static_cast<size_t>(field.width) : 0;
  size_t fill = width > text.size() ? width - text.size() : 0;
  if (field.left()) {
    out += text;
    out.append(fill, u' ');
  } else {
    out.append(fill, field.zero() ? u'0' : u' ');
    out += text;
  }
}

// snprintf of one converted number; the conversion text is built from the field.
template <typename T>
void Number(std::u16string& out, const Field& field, const char* lengthText, char conversion,
            T value) {
  // Flags "0", width 8, length "ll" and conversion 'x' give "%08llx". The length text must match
  // T, because snprintf reads the value by it.
  std::string f = "%" + field.flags;
  if (field.width >= 0) f += std::to_string(field.width);
  if (field.precision >= 0) f += "." + std::to_string(field.precision);
  f += lengthText;
  f += conversion;
  char small[128];
  int n = std::snprintf(small, sizeof small, f.c_str(), value);
  if (n < 0) return;
  std::string text;
  // snprintf returns the full length even when it truncates. A result of exactly 128 has already
  // lost its last character to the terminator, so it takes the second pass too.
  if (static_cast<size_t>(n) < sizeof small) {
    text.assign(small, static_cast<size_t>(n));
  } else {
    text.resize(static_cast<size_t>(n) + 1);
    std::snprintf(&text[0], text.size(), f.c_str(), value);
    text.resize(static_cast<size_t>(n));
  }
  for (char c : text) out += static_cast<char16_t>(static_cast<unsigned char>(c));
}

// Precision limits the count of UTF-16 units, and it cuts the null placeholder as well: "%.3s" of
// a null pointer prints "(nu".
std::u16string WideText(const char16_t* s, int precision) {
  if (s == nullptr) s = u"(null)";
  size_t n = 0;
  while (s[n] != 0 && (precision < 0 || n < static_cast<size_t>(precision))) ++n;
  return std::u16string(s, n);
}

// Precision counts bytes before conversion, not resulting characters. With a precision, strnlen
// stops at that limit, so the text needs no terminator within it.
std::u16string NarrowText(const char* s, int precision) {
  if (s == nullptr) s = "(null)";
  size_t n = precision < 0 ? std::strlen(s) : strnlen(s, static_cast<size_t>(precision));
  return arxi::FromAnsi(std::string(s, n));
}

}  // namespace

namespace arxi {

// Appends to out, keeping what it held, and returns the number of UTF-16 units added, or -1 for a
// null format. The caller must not read on from args afterwards without having made a va_copy.
int FormatWide(std::u16string& out, const char16_t* format, va_list args) {
  if (format == nullptr) return -1;
  const size_t start = out.size();
  const char16_t* p = format;
  while (*p) {
    if (*p != u'%') {
      out += *p++;
      continue;
    }
    const char16_t* fieldStart = p++;
    if (*p == u'%') {
      out += u'%';
      ++p;
      continue;
    }
    Field field;
    while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0')
      field.flags += static_cast<char>(*p++);
    if (*p == u'*') {
      int w = va_arg(args, int);
      // A negative '*' width means left alignment: -8 becomes the '-' flag and width 8. INT32_MIN
      // has no positive counterpart, so it is clamped.
      if (w < 0) {
        field.flags += '-';
        w = w == INT32_MIN ? INT32_MAX : -w;
      }
      field.width = w;
      ++p;
    } else if (*p >= u'0' && *p <= u'9') {
      // The cap is applied at each digit, so the product cannot overflow however many digits
      // follow, and all of them are still consumed.
      long w = 0;
      while (*p >= u'0' && *p <= u'9') w = std::min(w * 10 + (*p++ - u'0'), 100000L);
      field.width = static_cast<int>(w);
    }
    if (*p == u'.') {
      ++p;
      if (*p == u'*') {
        int prec = va_arg(args, int);
        field.precision = prec < 0 ? -1 : prec;
        ++p;
      } else {
        // A '.' without digits leaves 0, an explicit precision of zero: "%.s" prints no text.
        long prec = 0;
        while (*p >= u'0' && *p <= u'9') prec = std::min(prec * 10 + (*p++ - u'0'), 100000L);
        field.precision = static_cast<int>(prec);
      }
    }
    // Longer prefixes are tested before their shorter forms; otherwise the second 'h' of "hh"
    // would be taken as the conversion, as would the '6' of "I64".
    if (p[0] == u'h' && p[1] == u'h') {
      field.length = Length::kHH;
      p += 2;
    } else if (*p == u'h') {
      field.length = Length::kH;
      ++p;
    } else if (p[0] == u'l' && p[1] == u'l') {
      field.length = Length::kLL;
      p += 2;
    } else if (*p == u'l') {
      field.length = Length::kL;
      ++p;
    } else if (*p == u'L') {
      field.length = Length::kBigL;
      ++p;
    } else if (*p == u'w') {
      field.length = Length::kWide;
      ++p;
    } else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
      field.length = Length::kI64;
      p += 3;
    } else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') {
      field.length = Length::kI32;
      p += 3;
    } else if (*p == u'I' || *p == u'z' || *p == u't') {
      field.length = Length::kPtr;
      ++p;
    } else if (*p == u'j' || *p == u'q') {
      field.length = Length::kLL;
      ++p;
    }
    const char16_t conversion = *p;
    if (conversion == 0) {
      out.append(fieldStart, p);  // an unfinished conversion prints as written
      break;
    }
    ++p;
    switch (conversion) {
      case u'd':
      case u'i': {
        long long v;
        // Small types arrive promoted to int and are narrowed again, so %hhd of 300 prints 44. For
        // 'l' a whole long is read, then cut to 32 bits.
        switch (field.length) {
          case Length::kHH: v = static_cast<signed char>(va_arg(args, int)); break;
          case Length::kH: v = static_cast<short>(va_arg(args, int)); break;
          case Length::kL: v = static_cast<int32_t>(va_arg(args, long)); break;
          case Length::kLL:
          case Length::kI64: v = va_arg(args, long long); break;
          case Length::kPtr: v = va_arg(args, ptrdiff_t); break;
          default: v = va_arg(args, int); break;
        }
        Number(out, field, "ll", 'd', v);
        break;
      }
      case u'u':
      case u'o':
      case u'x':
      case u'X': {
        // Narrowing to an unsigned type first keeps sign bits out of the widened value: %hx of -1
        // prints ffff.
        unsigned long long v;
        switch (field.length) {
          case Length::kHH: v = static_cast<unsigned char>(va_arg(args, unsigned)); break;
          case Length::kH: v = static_cast<unsigned short>(va_arg(args, unsigned)); break;
          case Length::kL: v = static_cast<uint32_t>(va_arg(args, unsigned long)); break;
          case Length::kLL:
          case Length::kI64: v = va_arg(args, unsigned long long); break;
          case Length::kPtr: v = va_arg(args, size_t); break;
          default: v = va_arg(args, unsigned); break;
        }
        Number(out, field, "ll", static_cast<char>(conversion), v);
        break;
      }
      case u'e':
      case u'E':
      case u'f':
      case u'F':
      case u'g':
      case u'G':
      case u'a':
      case u'A':
        if (field.length == Length::kBigL)
          Number(out, field, "L", static_cast<char>(conversion), va_arg(args, long double));
        else
          Number(out, field, "", static_cast<char>(conversion), va_arg(args, double));
        break;
      case u'c':
      case u'C': {
        // The plain lower-case form is wide unless 'h' is given; the upper-case form is narrow
        // unless 'l' or 'w' is given.
        bool narrow = conversion == u'c' ? field.length == Length::kH
                                         : !(field.length == Length::kL || field.length == Length::kWide);
        int v = va_arg(args, int);
        std::u16string text = narrow ? arxi::FromAnsi(std::string(1, static_cast<char>(v)))
                                     : std::u16string(1, static_cast<char16_t>(v));
        Pad(out, text, field);
        break;
      }
      case u's':
      case u'S': {
        bool narrow = conversion == u's' ? field.length == Length::kH
                                         : !(field.length == Length::kL || field.length == Length::kWide);
        std::u16string text = narrow ? NarrowText(va_arg(args, const char*), field.precision)
                                     : WideText(va_arg(args, const char16_t*), field.precision);
        Pad(out, text, field);
        break;
      }
      case u'p': {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%016llX",
                      static_cast<unsigned long long>(
                          reinterpret_cast<uintptr_t>(va_arg(args, void*))));
        std::u16string text;
        for (const char* d = digits; *d; ++d) text += static_cast<char16_t>(*d);
        // The zero flag is dropped so that extra width is filled with blanks: "%020p" prints four
        // spaces before the digits.
        Field padding = field;
        padding.flags = field.left() ? "-" : "";
        Pad(out, text, padding);
        break;
      }
      // The pointer is still consumed, so in "%n%d" the %d reads its own argument.
      case u'n':
        // Writing through %n is refused, as the Windows run-time does by default.
        (void)va_arg(args, void*);
        break;
      default:
        out.append(fieldStart, p);  // not a conversion: printed as written
        break;
    }
  }
  return static_cast<int>(out.size() - start);
}

}  // namespace arxi
