// The pools' chunks: made when every slot is taken, each larger than the one before, and given
// back to the heap when they empty.
#include "pools.h"

#include <algorithm>
#include <new>

namespace recbase {

namespace {

constexpr size_t kFirstRecordChunk = 64;
// Caps the doubling, which would otherwise reach 64 << 12, or 262144 records.
constexpr size_t kLargestRecordChunk = 64 * 1024;
constexpr size_t kFirstArrayChunkBytes = 16 * 1024;
constexpr size_t kGrowthSteps = 6;  // each chunk of a kind twice the one before, up to 64 times the first

}  // namespace

RecordPool::~RecordPool() {
  for (Chunk* chunk : index_.All()) {
    delete[] chunk->records;
    delete chunk;
  }
}

// Chunks are made without throwing: a pool without memory gives null, which the calls report.

RecordPool::Chunk* RecordPool::ChunkWithRoom() {
  // Runs only when the current chunk is missing or full, so the chunk that loses that role still
  // has live records and a later Release can retire it.
  for (Chunk* chunk : index_.All()) {
    if (chunk->free) return current_ = chunk;
  }
  auto* chunk = new (std::nothrow) Chunk;
  if (!chunk) return nullptr;
  // With made_ at 0 this gives 64 records, at 1 it gives 128, and from 10 on 65536.
  chunk->count = std::min(kFirstRecordChunk << std::min(made_, kGrowthSteps * 2), kLargestRecordChunk);
  chunk->records = new (std::nothrow) rbrecord[chunk->count];
  if (!chunk->records || !index_.Insert(chunk)) {
    delete[] chunk->records;
    delete chunk;
    return nullptr;
  }
  // Pushed from the last slot to the first, so that records are handed out in address order.
  for (size_t i = chunk->count; i-- > 0;) {
    chunk->records[i].nextFree = chunk->free;
    chunk->free = &chunk->records[i];
  }
  // Retire doesn't lower the count, so later chunks don't start small again.
  ++made_;
  if (!first_) first_ = chunk;
  return current_ = chunk;
}

// Release calls this only for an empty chunk that is neither first_ nor current_, so neither
// pointer is left dangling.
void RecordPool::Retire(Chunk* chunk) {
  index_.Erase(chunk);
  delete[] chunk->records;
  delete chunk;
}

ArrayPool::~ArrayPool() {
  for (Chunk* chunk : index_.All()) Destroy(chunk);
}

// Also takes a half-built chunk: slots must be set, if only to null, and inUse may be null.
void ArrayPool::Destroy(Chunk* chunk) {
  ::operator delete(chunk->slots);
  delete[] chunk->inUse;
  delete chunk;
}

void* ArrayPool::NewLarge(size_t size) {
  auto* chunk = new (std::nothrow) Chunk;
  if (!chunk) return nullptr;
  chunk->slots = static_cast<unsigned char*>(::operator new(size, std::nothrow));
  chunk->bytes = size;
  // Tells Release to accept only the array's start and retire the chunk at once.
  chunk->sizeClass = kLargestClass + 1;
  chunk->live = 1;
  if (!chunk->slots || !index_.Insert(chunk)) {
    Destroy(chunk);
    return nullptr;
  }
  return chunk->slots;
}

ArrayPool::Chunk* ArrayPool::ChunkWithRoom(unsigned sizeClass) {
  for (Chunk* chunk : index_.All()) {
    if (chunk->sizeClass == sizeClass && chunk->free != kNone) return current_[sizeClass] = chunk;
  }
  const size_t slotSize = size_t(1) << sizeClass;
  // Class 4 starts with 1024 slots of 16 bytes; class 16 divides to 0, so it starts with one slot.
  const size_t count = std::max<size_t>(1, kFirstArrayChunkBytes / slotSize) << std::min(made_[sizeClass], kGrowthSteps);
  auto* chunk = new (std::nothrow) Chunk;
  if (!chunk) return nullptr;
  chunk->bytes = count * slotSize;
  chunk->slots = static_cast<unsigned char*>(::operator new(chunk->bytes, std::nothrow));
  chunk->inUse = new (std::nothrow) unsigned char[count]();
  chunk->sizeClass = sizeClass;
  if (!chunk->slots || !chunk->inUse || !index_.Insert(chunk)) {
    Destroy(chunk);
    return nullptr;
  }
  for (size_t i = count; i-- > 0;) {
    // Each free slot stores the next one's index in its own first bytes; the last stores kNone.
    std::memcpy(chunk->slots + i * slotSize, &chunk->free, sizeof chunk->free);
    chunk->free = uint32_t(i);
  }
  ++made_[sizeClass];
  if (!first_[sizeClass]) first_[sizeClass] = chunk;
  return current_[sizeClass] = chunk;
}

void ArrayPool::Retire(Chunk* chunk) {
  index_.Erase(chunk);
  Destroy(chunk);
}

}  // namespace recbase
