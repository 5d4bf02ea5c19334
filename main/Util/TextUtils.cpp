#include "Util/TextUtils.h"

#include <stdlib.h>

std::string ReplaceAll(const std::string& text, const std::string& pattern, const std::string& replacement) {
  std::string result = text;
  if (pattern.empty()) return result;
  size_t pos = 0;
  while ((pos = result.find(pattern, pos)) != std::string::npos) {
    result.replace(pos, pattern.size(), replacement);
    pos += replacement.size();
  }
  return result;
}

std::vector<std::string> SplitText(const std::string& text, const char* delimiters) {
  const std::string set = delimiters ? delimiters : "";
  std::vector<std::string> tokens;
  size_t start = text.find_first_not_of(set);
  while (start != std::string::npos) {
    size_t end = text.find_first_of(set, start);
    if (end == std::string::npos) end = text.size();
    tokens.push_back(text.substr(start, end - start));
    start = text.find_first_not_of(set, end);
  }
  return tokens;
}

int ParseDoubles(const char* text, double* out, int capacity) {
  if (!text) return -1;
  return ParseDoubles(std::string(text), out, capacity);
}

int ParseDoubles(const std::string& text, double* out, int capacity) {
  if (!out) return -2;
  if (capacity < 1) return -3;
  int count = 0;
  for (const std::string& token : SplitText(text, " ")) {
    if (count >= capacity) break;
    out[count++] = atof(token.c_str());
  }
  return count;
}

std::string VisibleText(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string visible;
  visible.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      visible += "\\x";
      visible += kHex[c >> 4];
      visible += kHex[c & 0xF];
    } else {
      visible += static_cast<char>(c);
    }
  }
  return visible;
}
