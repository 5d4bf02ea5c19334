#include "Util/TextBuilder.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <vector>

void TextBuilder::AppendBytes(const char* text, size_t length) {
  size_t needed = m_text.size() + length;
  if (needed > m_text.capacity()) m_text.reserve(needed + 1024);
  m_text.append(text, length);
}

void TextBuilder::Append(const char* text) {
  if (text) AppendBytes(text, strlen(text));
}

void TextBuilder::Append(const std::string& text) { AppendBytes(text.data(), text.size()); }

void TextBuilder::AppendFormat(const char* format, ...) {
  if (!format) return;
  size_t size = 256;
  std::vector<char> buffer(size);
  for (;;) {
    va_list args;
    va_start(args, format);
    int length = vsnprintf(buffer.data(), size, format, args);
    va_end(args);
    if (length >= 0 && size_t(length) < size) {
      AppendBytes(buffer.data(), size_t(length));
      return;
    }
    // A formatter that keeps failing (an invalid conversion) must not grow the buffer forever.
    if (size > (size_t(1) << 30)) return;
    size *= 2;
    buffer.assign(size + 10, '\0');
  }
}

void TextBuilder::AppendHex(const void* bytes, int count) {
  if (!bytes || count < 1) return;
  static const char kDigits[] = "0123456789ABCDEF";
  const unsigned char* in = static_cast<const unsigned char*>(bytes);
  std::string hex(size_t(count) * 2, '0');
  for (int i = 0; i < count; ++i) {
    hex[size_t(i) * 2] = kDigits[in[i] >> 4];
    hex[size_t(i) * 2 + 1] = kDigits[in[i] & 0x0F];
  }
  AppendBytes(hex.data(), hex.size());
}

std::string TextBuilder::EscapeXml(const char* text) {
  return text ? EscapeXml(std::string(text)) : std::string();
}

std::string TextBuilder::EscapeXml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c; break;
    }
  }
  return out;
}
