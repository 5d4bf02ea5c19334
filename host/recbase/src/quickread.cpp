// Filling quick-read mode's block: one large read, then one pass over the frames that finds the
// whole records and verifies their checksums three at a time.
#include "quickread.h"

#include <algorithm>
#include <new>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
#include <immintrin.h>
#define RECBASE_PAUSE() _mm_pause()
#else
#define RECBASE_PAUSE() ((void)0)
#endif

#include "crc32c.h"
#include "fileformat.h"

namespace recbase {

namespace {

// A block holds this much unless a record needs more: large enough that the reads cost little
// more than the copy they make, small enough to stay in the processor's cache while the walk
// goes through it.
constexpr size_t kBlockSize = 256 * 1024;
// Reads start on a page boundary of the file into a page-aligned buffer: the operating system
// copies much faster when the two line up.
constexpr uint64_t kPage = 4096;

// Room for `size` bytes, keeping a larger buffer; false when there is no memory.
bool Reserve(Block* block, size_t size) {
  if (block->capacity >= size) return true;
  block->Free();
  block->bytes = static_cast<unsigned char*>(::operator new(size, std::align_val_t(kPage), std::nothrow));
  if (!block->bytes) return false;
  block->capacity = size;
  return true;
}

}  // namespace

bool ReadAt(HANDLE file, uint64_t offset, size_t size, unsigned char* out) {
  LARGE_INTEGER position;
  position.QuadPart = LONGLONG(offset);
  DWORD got = 0;
  return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) && ReadFile(file, out, DWORD(size), &got, nullptr) &&
         got == size;
}

void Block::Free() {
  if (bytes) ::operator delete(bytes, std::align_val_t(kPage));
  bytes = nullptr;
  capacity = 0;
  begin = end = verifiedEnd = base = endIndex = 0;
}

namespace {

// Finds whole records in a block that was just read, a few at a time.
class Scanner {
 public:
  struct Found {
    const unsigned char* body;
    size_t size;
    uint32_t expected;  // checksum
    uint64_t end;       // file offset after the record
  };

  Scanner(const Block& block, uint64_t blockEnd, uint64_t fileSize, uint64_t count, uint64_t offset, uint64_t index)
      : block_(block), blockEnd_(blockEnd), fileSize_(fileSize), count_(count), first_(offset), at_(offset), index_(index) {}

  // Up to `n` more records into `found`; how many. Fewer when the records end, the block does,
  // or a frame does not fit the file.
  int Next(Found* found, int n) {
    int got = 0;
    for (; got < n && index_ < count_ && blockEnd_ - at_ >= kRecordFrameSize; ++got, ++index_) {
      const unsigned char* frame = block_.At(at_);
      const uint32_t length = FramedLength(fileSize_, frame, at_);
      if (length == 0) break;  // the walk reports it, reading it as a plain walk would
      if (length > blockEnd_ - at_ - kRecordFrameSize) {
        // The next block begins with it, or holds it alone when it is the first.
        if (at_ == first_) firstNeeds_ = (at_ - block_.base) + kRecordFrameSize + length;
        break;
      }
      found[got] = {frame + kRecordFrameSize, length, ReadU32(frame + 4), at_ + kRecordFrameSize + length};
      at_ = found[got].end;
    }
    return got;
  }
  uint64_t At() const { return at_; }
  uint64_t Index() const { return index_; }
  // The size of block that the first record needs, when this one is too small; else 0.
  uint64_t FirstNeeds() const { return firstNeeds_; }

 private:
  const Block& block_;
  const uint64_t blockEnd_, fileSize_, count_, first_;
  uint64_t at_, index_;
  uint64_t firstNeeds_ = 0;
};

// Whether the checksums of the `n` (1 to 3) records match; how many from the first do.
int Matching(const Scanner::Found* found, int n, bool verify) {
  if (!verify) return n;
  uint32_t crc[3];
  if (n == 3) {
    const unsigned char* bodies[3] = {found[0].body, found[1].body, found[2].body};
    const size_t sizes[3] = {found[0].size, found[1].size, found[2].size};
    Crc32cOfThree(bodies, sizes, crc);
  } else {
    for (int i = 0; i < n; ++i) crc[i] = Crc32c(found[i].body, found[i].size);
  }
  int good = 0;
  while (good < n && crc[good] == found[good].expected) ++good;
  return good;
}

}  // namespace

bool FillBlock(HANDLE file, uint64_t fileSize, uint64_t count, uint64_t offset, uint64_t index, bool verify,
               Block* block) {
  block->begin = block->end = block->verifiedEnd = offset;
  block->endIndex = index;
  if (offset >= fileSize || index >= count) return true;
  const uint64_t base = offset & ~(kPage - 1);
  size_t size = kBlockSize;
  for (;;) {
    if (!Reserve(block, size)) return false;
    const size_t got = size_t(std::min<uint64_t>(block->capacity, fileSize - base));
    if (!ReadAt(file, base, got, block->bytes)) {
      block->end = block->verifiedEnd = offset;
      return false;
    }
    block->base = base;

    // Three records are verified while the next three are found: finding a record waits on
    // the length in the one before, which the checksums of the three before need not wait for.
    Scanner scanner(*block, base + got, fileSize, count, offset, index);
    Scanner::Found found[2][3];
    Scanner::Found* current = found[0];
    Scanner::Found* next = found[1];
    int n = scanner.Next(current, 3);
    if (n == 0 && scanner.FirstNeeds() > size) {
      size = size_t((scanner.FirstNeeds() + kPage - 1) & ~(kPage - 1));
      continue;
    }
    for (;;) {
      const int following = n == 3 ? scanner.Next(next, 3) : 0;
      const int good = Matching(current, n, verify);
      if (good > 0) block->verifiedEnd = current[good - 1].end;
      if (good < n || following == 0) break;  // the walk ends at a record that does not match
      std::swap(current, next);
      n = following;
    }
    block->end = scanner.At();
    block->endIndex = scanner.Index();
    return true;
  }
}

namespace {

// A short spin, then the rest of the time slice to others: the other side is mostly only a
// block's work away.
class Backoff {
 public:
  void Wait() {
    if (++spins_ < 1000) {
      RECBASE_PAUSE();
    } else {
      Sleep(0);
    }
  }

 private:
  unsigned spins_ = 0;
};

}  // namespace

bool ReadAhead::Start(HANDLE file, uint64_t fileSize, uint64_t count, uint64_t offset, uint64_t index, bool verify) {
  Stop();
  file_ = file;
  fileSize_ = fileSize;
  count_ = count;
  offset_ = next_ = offset;
  index_ = nextIndex_ = index;
  verify_ = verify;
  room_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (room_ == nullptr) return false;
  thread_ = CreateThread(nullptr, 0, &ReadAhead::Run, this, 0, nullptr);
  if (thread_ == nullptr) {
    CloseHandle(room_);
    room_ = nullptr;
  }
  return thread_ != nullptr;
}

DWORD WINAPI ReadAhead::Run(LPVOID self) {
  static_cast<ReadAhead*>(self)->Fill();
  return 0;
}

// Whether a walk goes on past `block`: it was read, holds records, all of whose checksums
// match, and more records follow.
bool ReadAhead::GoesOn(const Block& block) const {
  return block.filledOk && block.end != block.begin && block.verifiedEnd >= block.end && block.endIndex < count_;
}

void ReadAhead::FillOne(uint64_t n, uint64_t offset, uint64_t index) {
  Block& block = blocks_[n % kBlocks];
  block.filledOk = FillBlock(file_, fileSize_, count_, offset, index, verify_, &block);
  filled_.store(n + 1, std::memory_order_release);
}

// Block n is filled by whoever claims it first: the helper ahead of the walk, or the walk
// itself when the helper has fallen behind (a helper that waits for its processor never holds
// the walk up for longer than the block it is filling). Each block starts where the one
// before ended, so one is filled only once the one before is, and never two at a time.
void ReadAhead::Fill() {
  for (;;) {
    if (stop_.load(std::memory_order_relaxed)) break;
    uint64_t n = claimed_.load(std::memory_order_acquire);
    if (n - released_.load(std::memory_order_acquire) >= kBlocks) {
      // The ring is full: the walk is a few blocks' work behind. Waiting for a block back rather
      // than a fixed time, since a sleep of the system's least time outlasts the whole ring.
      waiting_.store(true);
      if (n - released_.load() >= kBlocks && !stop_.load()) WaitForSingleObject(room_, INFINITE);
      waiting_.store(false);
      continue;
    }
    if (filled_.load(std::memory_order_acquire) < n) {  // the walk is filling the one before
      RECBASE_PAUSE();
      continue;
    }
    uint64_t offset = offset_, index = index_;
    if (n > 0) {
      const Block& before = blocks_[(n - 1) % kBlocks];
      if (!GoesOn(before)) break;
      offset = before.end;
      index = before.endIndex;
    }
    if (!claimed_.compare_exchange_strong(n, n + 1, std::memory_order_acq_rel)) continue;
    FillOne(n, offset, index);
  }
  finished_.store(true, std::memory_order_release);
}

const Block* ReadAhead::Next() {
  if (!thread_) return nullptr;
  Release();
  const uint64_t k = taken_;
  Backoff backoff;
  while (filled_.load(std::memory_order_acquire) <= k) {
    uint64_t unclaimed = k;
    if (claimed_.load(std::memory_order_acquire) == k &&
        claimed_.compare_exchange_strong(unclaimed, k + 1, std::memory_order_acq_rel)) {
      FillOne(k, next_, nextIndex_);
      break;
    }
    if (finished_.load(std::memory_order_acquire) && filled_.load(std::memory_order_acquire) <= k &&
        claimed_.load(std::memory_order_acquire) <= k) {
      // Stopped before this block, after one that ends the walk: it is read as without a helper.
      return nullptr;
    }
    backoff.Wait();
  }
  const Block* block = &blocks_[k % kBlocks];
  ++taken_;
  holding_ = true;
  next_ = block->end;
  nextIndex_ = block->endIndex;
  return block;
}

void ReadAhead::Release() {
  if (!holding_) return;
  holding_ = false;
  released_.store(taken_);
  if (waiting_.exchange(false)) SetEvent(room_);
}

void ReadAhead::Stop() {
  if (!thread_) return;
  stop_.store(true);
  SetEvent(room_);
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  thread_ = nullptr;
  CloseHandle(room_);
  room_ = nullptr;
  filled_.store(0, std::memory_order_relaxed);
  claimed_.store(0, std::memory_order_relaxed);
  released_.store(0, std::memory_order_relaxed);
  stop_.store(false, std::memory_order_relaxed);
  finished_.store(false, std::memory_order_relaxed);
  taken_ = 0;
  holding_ = false;
}

void ReadAhead::Free() {
  for (Block& block : blocks_) block.Free();
}

}  // namespace recbase
