// Texts of DXF files: files before AC1021 hold the ANSI code page and write other characters as
// \U+XXXX; later files hold UTF-8.
#include <cstdio>

#include "dbinternal.h"

namespace {

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

namespace arxi {

bool DxfIsUtf8(const AcDbDatabase* db) {
  for (const DxfHeaderVar& var : ArxDb::Data(db).header)
    if (var.name == "$ACADVER")
      for (const DxfGroup& g : var.groups)
        if (g.code == 1) {
          size_t b = g.value.find_first_not_of(" \t");
          return b != std::string::npos && g.value.compare(b, 6, "AC1021") >= 0;
        }
  return false;
}

std::u16string DxfDecode(const std::string& raw, bool utf8) {
  bool ascii = true;
  for (char c : raw)
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
  std::u16string text = ascii ? std::u16string(raw.begin(), raw.end())
                              : (utf8 ? FromUtf8(raw) : FromAnsi(raw));
  if (text.find(u"\\U+") == std::u16string::npos) return text;
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, u"\\U+") == 0 && i + 7 <= text.size()) {
      int value = 0;
      bool hex = true;
      for (size_t k = i + 3; k < i + 7; ++k) {
        int d = HexDigit(text[k]);
        if (d < 0) hex = false;
        value = value * 16 + (d < 0 ? 0 : d);
      }
      if (hex) {
        out += static_cast<char16_t>(value);
        i += 6;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string DxfEncode(const std::u16string& text, bool utf8) {
  // Most texts are plain ASCII that the file holds as it is.
  bool plain = true;
  for (char16_t c : text)
    if (c >= 0x80 || c == u'\\' || c == u'\0' || c == u'\r' || c == u'\n') plain = false;
  if (plain) return std::string(text.begin(), text.end());
  std::string out;
  auto escape = [&out](char16_t c) {
    char code[16];
    std::snprintf(code, sizeof code, "\\U+%04X", static_cast<unsigned>(c));
    out += code;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\0' || c == u'\r' || c == u'\n') {
      escape(c);
    } else if (c == u'\\') {
      // Only a backslash that starts \U+ and four hexadecimal digits would be read as an escape.
      bool looksEscaped = text.compare(i, 3, u"\\U+") == 0 && i + 7 <= text.size();
      for (size_t k = i + 3; looksEscaped && k < i + 7; ++k) looksEscaped = HexDigit(text[k]) >= 0;
      if (looksEscaped)
        escape(c);
      else
        out += '\\';
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      const bool high = c <= 0xDBFF;
      const bool paired = high ? i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF
                               : false;
      if (!paired) {
        escape(c);  // a lone half of a pair is no character of either code page
      } else if (utf8) {
        out += ToUtf8(text.substr(i, 2));
        ++i;
      } else {
        escape(c);
        escape(text[++i]);
      }
    } else if (utf8) {
      out += ToUtf8(std::u16string(1, c));
    } else {
      std::u16string one(1, c);
      std::string ansi = ToAnsi(one);
      if (ansi.size() == 1 && FromAnsi(ansi) == one)
        out += ansi;
      else
        escape(c);
    }
  }
  return out;
}

}  // namespace arxi
