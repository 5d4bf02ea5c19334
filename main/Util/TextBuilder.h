// A growing narrow text in which request texts are built: plain, printf-style and hexadecimal
// appending, and XML escaping of values.
#pragma once

#include <string>

class TextBuilder {
 public:
  TextBuilder() = default;

  // Appends the text; a null text appends nothing. Grows in steps of at least 1024 characters.
  void Append(const char* text);
  void Append(const std::string& text);

  // Appends the printf-style formatted text, of any length; a null format appends nothing.
  void AppendFormat(const char* format, ...);

  // Appends two upper-case hexadecimal digits per byte, high half first. Nothing for null bytes
  // or a count below 1.
  void AppendHex(const void* bytes, int count);

  // The text with & < > " ' replaced by their predefined XML entities; "" for a null text.
  // The builder's own text is neither used nor changed.
  static std::string EscapeXml(const char* text);
  static std::string EscapeXml(const std::string& text);

  // The built text, valid until the next change.
  const char* GetText() const { return m_text.c_str(); }
  size_t GetLength() const { return m_text.size(); }

  void Clear() { m_text.clear(); }

 private:
  void AppendBytes(const char* text, size_t length);

  std::string m_text;
};
