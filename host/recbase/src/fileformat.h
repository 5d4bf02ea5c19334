// The layout of a database file. All integers are little-endian.
//
//   header (40 bytes)
//     0  8  magic "RBDB\r\n\x1a\n"
//     8  4  version (2)
//    12  4  header size (40)
//    16  8  number of records
//    24  8  size of the whole file in bytes
//    32  4  reserved, 0
//    36  4  CRC-32C of bytes 0 to 35
//   records, one after the other
//     0  4  body length L
//     4  4  CRC-32C of the body
//     8  L  body: attribute count N, then N times
//              4  attribute number
//              4  element size in bytes
//              4  element count C
//              size * C bytes of elements
//
// A file being written has a zero magic until it is closed, so an unfinished file never opens.
// Version 1 had the same layout with the CRC-32 of zip; it is not read any more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "crc32c.h"

namespace recbase {

constexpr unsigned char kMagic[8] = {'R', 'B', 'D', 'B', '\r', '\n', 0x1a, '\n'};
constexpr uint32_t kVersion = 2;
constexpr uint32_t kHeaderSize = 40;
constexpr uint32_t kRecordFrameSize = 8;   // length and checksum
constexpr uint32_t kMinimumBodySize = 4;   // the attribute count
constexpr uint32_t kAttributeHeaderSize = 12;
// A record body larger than this is refused when writing and taken for damage when reading.
constexpr uint32_t kMaximumBodySize = 0x40000000;

inline uint32_t ReadU32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t ReadU64(const unsigned char* p) { return uint64_t(ReadU32(p)) | uint64_t(ReadU32(p + 4)) << 32; }
// The body length in the frame of the record at `offset` when the frame and its body lie
// within a file of `fileSize` bytes; 0 when they do not (a body is never shorter than
// kMinimumBodySize). The caller has checked that the frame itself lies within the file.
inline uint32_t FramedLength(uint64_t fileSize, const unsigned char* frame, uint64_t offset) {
  const uint32_t length = ReadU32(frame);
  if (length < kMinimumBodySize || length > kMaximumBodySize || length > fileSize - offset - kRecordFrameSize) return 0;
  return length;
}

inline void WriteU32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void WriteU64(unsigned char* p, uint64_t v) {
  WriteU32(p, uint32_t(v));
  WriteU32(p + 4, uint32_t(v >> 32));
}

}  // namespace recbase
