// Quick-read mode reads the file in large blocks of whole records into a buffer of the library's,
// and verifies the checksums of a block's records as soon as it is read, while its bytes are in
// the cache. Large sequential reads into one buffer that stays in the cache cost less than
// mapping the file, whose pages each fault in and whose bytes each come from memory.
#pragma once

#include <windows.h>

#include <atomic>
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
  uint64_t endIndex = 0;  // the index of the record at `end`
  bool filledOk = false;  // of a block of ReadAhead: FillBlock's result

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

// Blocks read and checked ahead of the walk by a helper thread, into a ring of a few blocks: the
// walk takes them in file order and gives each back when it moves on, so that the reading and
// the checksums cost the walk nothing while it works through the block before. When the helper
// has fallen behind, the walk fills the next block itself rather than wait. The helper
// stops after a block that ends the walk (one that cannot be read, holds no record, or has a
// record whose checksum does not match) and at the file's end. All of it is the walking
// thread's, but for the counters. Only one of the two reads the file at a time: blocks are
// filled one after the other, and the walk reads the file outside the ring only once the helper
// has stopped (before a record that no block could hold) or has not started.
class ReadAhead {
 public:
  ReadAhead() = default;
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  ~ReadAhead() {
    Stop();
    Free();
  }

  // Starts reading blocks from the record at `offset` (record `index`, of `count`) on; false
  // when no thread can be started.
  bool Start(HANDLE file, uint64_t fileSize, uint64_t count, uint64_t offset, uint64_t index, bool verify);
  bool Running() const { return thread_ != nullptr; }
  // Where the block that Next gives starts.
  uint64_t NextOffset() const { return next_; }
  // The next block, waiting until it is read; null when the helper has stopped before it.
  const Block* Next();
  // Gives back the block that Next gave.
  void Release();
  // Ends the helper and waits for it.
  void Stop();
  // The blocks' memory; only while stopped.
  void Free();
  bool Owns(const Block* block) const { return block >= blocks_ && block < blocks_ + kBlocks; }

 private:
  static constexpr uint64_t kBlocks = 8;

  static DWORD WINAPI Run(LPVOID self);
  void Fill();
  void FillOne(uint64_t n, uint64_t offset, uint64_t index);
  bool GoesOn(const Block& block) const;

  Block blocks_[kBlocks];
  HANDLE thread_ = nullptr;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  uint64_t fileSize_ = 0, count_ = 0, offset_ = 0, index_ = 0;
  bool verify_ = true;
  // The walk's side.
  uint64_t next_ = 0, nextIndex_ = 0;
  uint64_t taken_ = 0;  // blocks that Next gave
  bool holding_ = false;
  // Blocks read by the helper and given back by the walk, counted from the start; each on a
  // cache line of its own, so that neither side's writes slow the other's reads.
  // Blocks claimed for filling, by the helper or the walk.
  alignas(64) std::atomic<uint64_t> claimed_{0};
  alignas(64) std::atomic<uint64_t> filled_{0};
  alignas(64) std::atomic<uint64_t> released_{0};
  alignas(64) std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  // A full ring: the helper waits for the walk to give a block back, and says so, so that only
  // then does the walk wake it (auto-reset event `room_`).
  alignas(64) std::atomic<bool> waiting_{false};
  HANDLE room_ = nullptr;
};

}  // namespace recbase
