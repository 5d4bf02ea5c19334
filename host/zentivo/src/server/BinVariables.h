// Numbered byte buffers that clients size, fill from hexadecimal text and free; requests refer
// to them by number.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zent {

class BinVariables {
 public:
  static constexpr long kMaxNumber = 255;
  static constexpr long kMaxSize = 64L * 1024 * 1024;

  // Each returns 0 or a nonzero status with a sentence in `error`.
  // Sizing a variable again gives it the new size, cleared to zeros.
  long SetSize(long number, long size, std::string& error);
  // Two hexadecimal digits (either letter case) per byte, written from the byte offset.
  long SetData(long number, long offset, const std::string& hex, std::string& error);
  long Free(long number, std::string& error);

  // Null for a variable that has not been sized.
  const std::vector<unsigned char>* Find(long number) const;

 private:
  std::map<long, std::vector<unsigned char>> m_variables;
};

}  // namespace zent
