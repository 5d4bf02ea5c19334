// Attribute values as text for people, decoded by the dictionary's types.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "dictionary.h"

namespace recbase {

namespace {

// Copies with memcpy because p may have any alignment: struct fields lie packed one after another,
// so a Double behind an Int8 starts at byte 1 of its element.
template <typename T>
T Load(const unsigned char* p) {
  T value;
  std::memcpy(&value, p, sizeof value);  // little-endian, as the file is
  return value;
}

// Gives the shortest text that reads back as the same value, whatever the locale. to_chars writes
// no terminator, so the end comes from result.ptr; the longest double takes 24 of the 32
// characters.
template <typename T>
void AppendReal(std::string& out, T value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendHex(std::string& out, const unsigned char* p, uint32_t size) {
  static const char digits[] = "0123456789abcdef";
  for (uint32_t i = 0; i < size; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
}

void AppendScalar(std::string& out, Type type, const unsigned char* p, uint32_t size) {
  // The numeric cases read the width of their own type; size matters only to the hex case.
  switch (type) {
    case Type::Int8: out += std::to_string(Load<int8_t>(p)); break;
    case Type::UInt8: out += std::to_string(Load<uint8_t>(p)); break;
    case Type::Int16: out += std::to_string(Load<int16_t>(p)); break;
    case Type::UInt16: out += std::to_string(Load<uint16_t>(p)); break;
    case Type::Int32: out += std::to_string(Load<int32_t>(p)); break;
    case Type::UInt32: out += std::to_string(Load<uint32_t>(p)); break;
    case Type::Int64: out += std::to_string(Load<int64_t>(p)); break;
    case Type::Float: AppendReal(out, Load<float>(p)); break;
    case Type::Double: AppendReal(out, Load<double>(p)); break;
    // Text gets here only as a field of a struct, since FormatValues quotes a whole text attribute
    // itself.
    case Type::Text:
    case Type::Bytes:
    case Type::Struct: AppendHex(out, p, size); break;
  }
}

// A text in double quotes; quotes, backslashes and unprintable bytes escaped.
void AppendQuoted(std::string& out, const unsigned char* p, uint32_t count) {
  out += '"';
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned char c = p[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == 0x7f) {
      char escape[8];
      // A line feed becomes \x0a: four characters and the terminator fit the 8 bytes. Bytes from
      // 0x80 up are not escaped.
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      out += escape;
    } else {
      out += char(c);
    }
  }
  out += '"';
}

}  // namespace

std::string FormatValues(const Attribute& attribute, const unsigned char* data, uint32_t count) {
  std::string out;
  // A text is one string of count bytes, not a list, so an empty one gives "" in quotes where
  // other types give no text.
  if (attribute.type == Type::Text) {
    AppendQuoted(out, data, count);
    return out;
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (i) out += ", ";
    const unsigned char* element = data + size_t(i) * attribute.elementSize;
    if (attribute.type != Type::Struct) {
      AppendScalar(out, attribute.type, element, attribute.elementSize);
      continue;
    }
    out += '(';
    // Fields follow each other without padding: after an Int16 of size 2, a Float is read at
    // offset 2.
    uint32_t offset = 0;
    for (size_t f = 0; f < attribute.fields.size(); ++f) {
      if (f) out += ", ";
      AppendScalar(out, attribute.fields[f].type, element + offset, attribute.fields[f].size);
      offset += attribute.fields[f].size;
    }
    out += ')';
  }
  return out;
}

}  // namespace recbase
