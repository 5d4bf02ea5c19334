// The pointers the library has handed out, each with a small value, looked up by address alone:
// a stale or foreign pointer is found missing without being followed. Open addressing with
// linear probing, so that the steady state of a walk (a few pointers coming and going)
// allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace recbase {

template <typename V>
class PointerTable {
 public:
  size_t size() const { return used_; }

  // False when `p` is in the table already.
  bool Insert(const void* p, V value) {
    if ((used_ + 1) * 2 > slots_.size()) Resize(slots_.empty() ? 16 : slots_.size() * 2);
    const uintptr_t key = Key(p);
    size_t i = Home(key);
    for (; slots_[i].key != 0; i = Next(i))
      if (slots_[i].key == key) return false;
    slots_[i] = {key, value};
    ++used_;
    return true;
  }

  const V* Find(const void* p) const {
    if (!p || used_ == 0) return nullptr;
    const uintptr_t key = Key(p);
    for (size_t i = Home(key); slots_[i].key != 0; i = Next(i))
      if (slots_[i].key == key) return &slots_[i].value;
    return nullptr;
  }

  // False when `p` is not in the table; its value goes to `value`.
  bool Erase(const void* p, V* value = nullptr) {
    if (!p || used_ == 0) return false;
    const uintptr_t key = Key(p);
    size_t i = Home(key);
    for (; slots_[i].key != key; i = Next(i))
      if (slots_[i].key == 0) return false;
    if (value) *value = slots_[i].value;
    // Shifts later members of the run back into the hole, so that no lookup stops short.
    for (size_t j = Next(i);; j = Next(j)) {
      if (slots_[j].key == 0) break;
      const size_t home = Home(slots_[j].key);
      const bool movable = i <= j ? (home <= i || home > j) : (home <= i && home > j);
      if (movable) {
        slots_[i] = slots_[j];
        i = j;
      }
    }
    slots_[i] = Slot{};
    --used_;
    if (slots_.size() > 64 && used_ * 8 < slots_.size()) Resize(slots_.size() / 2);
    return true;
  }

  template <typename F>
  void ForEach(F f) const {
    for (const Slot& s : slots_)
      if (s.key != 0) f(reinterpret_cast<void*>(s.key), s.value);
  }

 private:
  struct Slot {
    uintptr_t key = 0;  // 0: empty
    V value{};
  };

  static uintptr_t Key(const void* p) { return reinterpret_cast<uintptr_t>(p); }
  size_t Home(uintptr_t key) const { return size_t((uint64_t(key) * 0x9E3779B97F4A7C15ull) >> shift_); }
  size_t Next(size_t i) const { return (i + 1) & (slots_.size() - 1); }

  void Resize(size_t capacity) {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(capacity, Slot{});
    shift_ = 64;
    for (size_t c = capacity; c > 1; c >>= 1) --shift_;
    used_ = 0;
    for (const Slot& s : old)
      if (s.key != 0) Insert(reinterpret_cast<const void*>(s.key), s.value);
  }

  std::vector<Slot> slots_;
  unsigned shift_ = 64;
  size_t used_ = 0;
};

}  // namespace recbase
