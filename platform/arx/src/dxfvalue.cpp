// What a line of an ASCII DXF file may hold, in one place for the reader and the writer: where a
// line ends, which blanks belong to a value, and which values a file can carry so that they read
// back as they were written. The writer refuses what breaks these rules; the reader refuses a
// value that the writer could not give back.
#include <cstring>

#include "dbinternal.h"

namespace arxi {

DxfLines::DxfLines(const std::string& bytes) : bytes_(bytes) {
  if (bytes_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
}

size_t DxfLines::CountLines() const {
  size_t lines = 1;
  const char* at = bytes_.data() + pos_;
  const char* end = bytes_.data() + bytes_.size();
  while ((at = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at))))) {
    ++lines;
    ++at;
  }
  return lines;
}

DxfLines::Status DxfLines::Next(std::string& text) {
  if (pos_ >= bytes_.size()) return kEnd;
  size_t end = bytes_.find('\n', pos_);
  if (end == std::string::npos) end = bytes_.size();
  // Every carriage return before the line feed belongs to the line end: a file converted to CR LF
  // twice ends its lines with CR CR LF.
  size_t last = end;
  while (last > pos_ && bytes_[last - 1] == '\r') --last;
  ++line_;
  const size_t start = pos_;
  pos_ = end + 1;
  if (last - start > kDxfMaxValue) return kTooLong;
  text.assign(bytes_, start, last - start);
  return kLine;
}

std::string DxfTrim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

const char* DxfValueFault(const std::string& value) {
  if (value.size() > kDxfMaxValue) return "it is longer than a DXF value may be (65536 bytes)";
  // A carriage return inside the line would be read as part of a line end once it stands before
  // one, and a line feed ends the line: neither can be written back as the same value.
  for (char c : value) {
    if (c == '\0') return "it holds a NUL byte, which is not text";
    if (c == '\r') return "it holds a carriage return inside the line";
    if (c == '\n') return "it holds a line feed";
  }
  return nullptr;
}

}  // namespace arxi
