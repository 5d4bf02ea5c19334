// The records and attribute arrays the library hands out live in chunks of slots that it keeps,
// so that a pointer a caller gives back is checked by arithmetic alone (does it lie in a chunk,
// at the start of a slot, and is that slot handed out?) and never followed before that. Taking
// and giving back a slot is a free-list push or pop, so a walk allocates nothing once it runs.
// A chunk that empties goes back to the heap, except the first of its kind and the one being
// taken from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "chunkindex.h"
#include "record.h"

namespace recbase {

class RecordPool {
 public:
  RecordPool() = default;
  RecordPool(const RecordPool&) = delete;
  RecordPool& operator=(const RecordPool&) = delete;
  ~RecordPool();

  // An empty record, live; null when there is no memory for it.
  rbrecord* New() {
    Chunk* chunk = current_;
    if ((!chunk || !chunk->free) && !(chunk = ChunkWithRoom())) return nullptr;
    rbrecord* record = chunk->free;
    chunk->free = record->nextFree;
    record->nextFree = nullptr;
    record->live = true;
    ++chunk->live;
    return record;
  }

  // The live record at `p`, or null.
  rbrecord* Live(const void* p) {
    Chunk* chunk;
    return Locate(p, &chunk);
  }

  // Ends the live record at `p`; false when there is none.
  bool Release(const void* p) {
    Chunk* chunk;
    rbrecord* record = Locate(p, &chunk);
    if (!record) return false;
    record->Clear();
    record->live = false;
    record->nextFree = chunk->free;
    chunk->free = record;
    if (--chunk->live == 0 && chunk != first_ && chunk != current_) Retire(chunk);
    return true;
  }

  template <typename F>
  void ForEachLive(F f) {
    for (Chunk* chunk : index_.All())
      for (size_t i = 0; i < chunk->count; ++i)
        if (chunk->records[i].live) f(chunk->records[i]);
  }

 private:
  struct Chunk {
    rbrecord* records;
    size_t count;
    size_t live = 0;
    rbrecord* free = nullptr;
    uintptr_t Begin() const { return reinterpret_cast<uintptr_t>(records); }
    uintptr_t Size() const { return count * sizeof(rbrecord); }
  };

  rbrecord* Locate(const void* p, Chunk** chunk) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    Chunk* c = index_.Find(address);
    if (!c) return nullptr;
    const uintptr_t offset = address - c->Begin();
    if (offset % sizeof(rbrecord) != 0) return nullptr;
    rbrecord* record = c->records + offset / sizeof(rbrecord);
    if (!record->live) return nullptr;
    *chunk = c;
    return record;
  }
  Chunk* ChunkWithRoom();
  void Retire(Chunk* chunk);

  ChunkIndex<Chunk> index_;
  Chunk* first_ = nullptr;    // kept while the pool lives
  Chunk* current_ = nullptr;  // taken from first
  size_t made_ = 0;           // chunks made, which sets the size of the next
};

class ArrayPool {
 public:
  ArrayPool() = default;
  ArrayPool(const ArrayPool&) = delete;
  ArrayPool& operator=(const ArrayPool&) = delete;
  ~ArrayPool();

  // An array of `size` bytes (at least 1), aligned as operator new aligns, live; null when
  // there is no memory for it.
  void* New(size_t size) {
    const unsigned c = Class(size);
    if (c > kLargestClass) return NewLarge(size);
    Chunk* chunk = current_[c];
    if ((!chunk || chunk->free == kNone) && !(chunk = ChunkWithRoom(c))) return nullptr;
    const uint32_t slot = chunk->free;
    unsigned char* array = chunk->slots + (size_t(slot) << c);
    std::memcpy(&chunk->free, array, sizeof chunk->free);  // a free slot holds the next free one
    chunk->inUse[slot] = 1;
    ++chunk->live;
    return array;
  }

  // Ends the live array at `p`; false when there is none.
  bool Release(const void* p) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    Chunk* chunk = index_.Find(address);
    if (!chunk) return false;
    const uintptr_t offset = address - chunk->Begin();
    if (chunk->sizeClass > kLargestClass) {
      if (offset != 0) return false;
      Retire(chunk);
      return true;
    }
    if (offset & ((uintptr_t(1) << chunk->sizeClass) - 1)) return false;
    const uint32_t slot = uint32_t(offset >> chunk->sizeClass);
    if (!chunk->inUse[slot]) return false;
    chunk->inUse[slot] = 0;
    std::memcpy(chunk->slots + offset, &chunk->free, sizeof chunk->free);
    chunk->free = slot;
    if (--chunk->live == 0 && chunk != first_[chunk->sizeClass] && chunk != current_[chunk->sizeClass]) Retire(chunk);
    return true;
  }

 private:
  static constexpr unsigned kSmallestClass = 4;  // 16 bytes
  static constexpr unsigned kLargestClass = 16;  // 64 KiB; larger arrays get a chunk each
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  struct Chunk {
    unsigned char* slots;
    size_t bytes;
    unsigned sizeClass;  // slots of 2^sizeClass bytes, or above kLargestClass: one array of `bytes`
    uint32_t live = 0;
    uint32_t free = kNone;             // the first free slot
    unsigned char* inUse = nullptr;  // per slot
    uintptr_t Begin() const { return reinterpret_cast<uintptr_t>(slots); }
    uintptr_t Size() const { return bytes; }
  };

  // The power of two that holds `size`, at least kSmallestClass.
  static unsigned Class(size_t size) {
    if (size <= (size_t(1) << kSmallestClass)) return kSmallestClass;
    return unsigned(64 - __builtin_clzll(uint64_t(size - 1)));
  }
  void* NewLarge(size_t size);
  Chunk* ChunkWithRoom(unsigned sizeClass);
  void Retire(Chunk* chunk);
  static void Destroy(Chunk* chunk);

  ChunkIndex<Chunk> index_;
  Chunk* first_[kLargestClass + 1] = {};
  Chunk* current_[kLargestClass + 1] = {};
  size_t made_[kLargestClass + 1] = {};
};

}  // namespace recbase
