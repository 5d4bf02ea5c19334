// Quick-read mode reads the file in large blocks of whole records into a buffer of the library's,
// and verifies the checksums of a block's records as soon as it is read, while its bytes are in
// the cache. Large sequential reads into one buffer that stays in the cache cost less than
// mapping the file, whose pages each fault in and whose bytes each come from memory.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace recbase {

// Reads `size` bytes at `offset` with ReadFile; the caller has checked that they lie within the file.
bool ReadAt(HANDLE file, uint64_t offset, size_t size, unsigned char* out);

struct Block {
  unsigned char* bytes = nullptr;  // page-aligned, as the file offset `base` it holds
  size_t capacity = 0;
  uint64_t base = 0;
  // The whole records the block holds, from `begin` to `end`, and the end of those of them whose
  // checksums were found to match.
  uint64_t begin = 0;
  uint64_t end = 0;
  uint64_t verifiedEnd = 0;

  Block() = default;
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  ~Block() { Free(); }

  // Whether a whole record starts at `offset`, which is a record's start.
  bool Holds(uint64_t offset) const { return offset - begin < end - begin; }
  const unsigned char* At(uint64_t offset) const { return bytes + (offset - base); }
  bool Borrows(const unsigned char* p) const { return bytes && p >= bytes && p < bytes + capacity; }
  void Free();
};

// Reads records into `block` from the one at `offset` (record `index`, of `count`) on: as many
// whole ones as the block holds, and at least that one, the block growing for it. Stops before
// a record whose frame does not fit the file and after the first whose checksum does not match;
// `verify` false takes every checksum for matching. False, with the block empty, when the file
// cannot be read or there is no memory for the block.
bool FillBlock(HANDLE file, uint64_t fileSize, uint64_t count, uint64_t offset, uint64_t index, bool verify,
               Block* block);

}  // namespace recbase
