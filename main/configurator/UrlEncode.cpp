/*
 * Encodes the text byte by byte in one pass; null gives an empty string.
 */
#include "configurator/UrlEncode.h"

std::string UrlEncode(const char* text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string encoded;
  if (text == nullptr) return encoded;
  for (const char* p = text; *p != '\0'; ++p) {
    // Unsigned, so that the shift below yields an index from 0 to 15: byte 233 gives 14 and 9,
    // "%e9".
    const unsigned char byte = static_cast<unsigned char>(*p);
    if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')) {
      encoded += static_cast<char>(byte);
    } else if (byte == ' ') {
      encoded += '+';
    } else {
      encoded += '%';
      encoded += kDigits[byte >> 4];
      encoded += kDigits[byte & 15];
    }
  }
  return encoded;
}
