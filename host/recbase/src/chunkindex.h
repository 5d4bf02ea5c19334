// The chunks of a pool, in address order, to tell whether an address the caller gives lies in
// one of them without following it. A walk asks about the same chunk again and again, so the
// chunk found last is tried first.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace recbase {

// C has Begin() and Size(): the first address and the number of bytes it spans.
template <typename C>
class ChunkIndex {
 public:
  C* Find(uintptr_t address) {
    if (address - lastBegin_ < lastSize_) return last_;
    return Search(address);
  }

  // False when there is no memory for it.
  bool Insert(C* chunk) {
    try {
      chunks_.insert(std::upper_bound(chunks_.begin(), chunks_.end(), chunk, Before), chunk);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  void Erase(C* chunk) {
    chunks_.erase(std::find(chunks_.begin(), chunks_.end(), chunk));
    if (last_ == chunk) Remember(nullptr);
  }

  const std::vector<C*>& All() const { return chunks_; }

 private:
  static bool Before(const C* a, const C* b) { return a->Begin() < b->Begin(); }

  C* Search(uintptr_t address) {
    auto after = std::upper_bound(chunks_.begin(), chunks_.end(), address,
                                  [](uintptr_t a, const C* c) { return a < c->Begin(); });
    if (after == chunks_.begin()) return nullptr;
    C* chunk = *(after - 1);
    if (address - chunk->Begin() >= chunk->Size()) return nullptr;
    Remember(chunk);
    return chunk;
  }

  void Remember(C* chunk) {
    last_ = chunk;
    lastBegin_ = chunk ? chunk->Begin() : 0;
    lastSize_ = chunk ? chunk->Size() : 0;
  }

  std::vector<C*> chunks_;
  // The chunk found last, with its range kept here so that trying it reads nothing else.
  C* last_ = nullptr;
  uintptr_t lastBegin_ = 0;
  uintptr_t lastSize_ = 0;
};

}  // namespace recbase
