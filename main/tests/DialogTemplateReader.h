// Reads a dialog template of a built module the way the dialog manager does.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>

class TemplateReader {
 public:
  TemplateReader(const unsigned char* bytes, size_t size) : at(bytes), end(bytes + size) {}
  template <class T>
  T Next() {
    T value{};
    if (at + sizeof value <= end) memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
  }
  std::string Text() {  // a zero-terminated wide text, or "#n" for an ordinal
    WORD first = Next<WORD>();
    if (first == 0xFFFF) return "#" + std::to_string(Next<WORD>());
    std::string text;
    for (; first != 0 && at <= end; first = Next<WORD>()) text += char(first);
    return text;
  }
  void AlignToDword(const unsigned char* base) {
    while ((at - base) % 4 != 0) ++at;
  }
  bool Inside() const { return at <= end; }
  const unsigned char* at;
  const unsigned char* end;
};
