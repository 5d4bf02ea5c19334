// Bin variables and their checks.
#include "BinVariables.h"

#include "Status.h"

namespace zent {

namespace {
// Keeps byte buffers in a map by number, where an entry exists only between SetSize and Free. A
// client sizes a number first, then writes hexadecimal text into it, in one call or several at
// different offsets, and Find gives access to the bytes. A call refused with kBinVariable leaves
// the buffers as they were.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool NumberInRange(long number, std::string& error) {
  if (number >= 0 && number <= BinVariables::kMaxNumber) return true;
  error = "There is no bin variable " + std::to_string(number) + "; they are numbered 0 to " +
          std::to_string(BinVariables::kMaxNumber) + ".";
  return false;
}
}  // namespace

long BinVariables::SetSize(long number, long size, std::string& error) {
  if (!NumberInRange(number, error)) return kBinVariable;
  if (size < 1 || size > kMaxSize) {
    error = "The size of bin variable " + std::to_string(number) + " must be 1 to " + std::to_string(kMaxSize) +
            " bytes, not " + std::to_string(size) + ".";
    return kBinVariable;
  }
  // Creates the entry or replaces its old content, even when the size is unchanged.
  m_variables[number].assign(static_cast<size_t>(size), 0);
  return kOk;
}

long BinVariables::SetData(long number, long offset, const std::string& hex, std::string& error) {
  if (!NumberInRange(number, error)) return kBinVariable;
  auto found = m_variables.find(number);
  if (found == m_variables.end()) {
    error = "Bin variable " + std::to_string(number) + " has not been sized.";
    return kBinVariable;
  }
  const std::string name = "bin variable " + std::to_string(number);
  if (hex.empty()) {
    error = "No data for " + name + ".";
    return kBinVariable;
  }
  if (hex.size() % 2 != 0) {
    error = "The data for " + name + " has an odd number of hexadecimal digits (" + std::to_string(hex.size()) + ").";
    return kBinVariable;
  }
  // Every digit is checked before the first byte is written, so bad text changes nothing.
  for (size_t i = 0; i < hex.size(); ++i) {
    if (HexDigit(hex[i]) < 0) {
      error = "The data for " + name + " is not hexadecimal: character " + std::to_string(i + 1) + ".";
      return kBinVariable;
    }
  }
  std::vector<unsigned char>& bytes = found->second;
  const size_t count = hex.size() / 2;
  // The offset is compared first so that the subtraction cannot wrap below zero. With 4 bytes and
  // offset 3, "0AFF" needs 2 bytes where 1 is left and is refused.
  if (offset < 0 || static_cast<unsigned long>(offset) > bytes.size() ||
      count > bytes.size() - static_cast<size_t>(offset)) {
    error = "The data for " + name + " runs past its size: " + std::to_string(count) + " bytes at offset " +
            std::to_string(offset) + " into " + std::to_string(bytes.size()) + ".";
    return kBinVariable;
  }
  for (size_t i = 0; i < count; ++i)
    bytes[static_cast<size_t>(offset) + i] =
        static_cast<unsigned char>(HexDigit(hex[2 * i]) * 16 + HexDigit(hex[2 * i + 1]));
  return kOk;
}

long BinVariables::Free(long number, std::string& error) {
  if (!NumberInRange(number, error)) return kBinVariable;
  if (m_variables.erase(number) == 0) {
    error = "Bin variable " + std::to_string(number) + " is not in use, so it cannot be freed.";
    return kBinVariable;
  }
  return kOk;
}

// The pointer leads to the map's own vector, so it is valid until that number is freed and shows
// later SetSize and SetData calls.
const std::vector<unsigned char>* BinVariables::Find(long number) const {
  auto found = m_variables.find(number);
  return found == m_variables.end() ? nullptr : &found->second;
}

}  // namespace zent
