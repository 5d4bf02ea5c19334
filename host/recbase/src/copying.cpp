// Copying attribute values out of records: into the caller's buffer, or into an array of the
// library's that the caller releases. A walk copies a few small values of every record, so the
// copy of a few dozen bytes is made inline.
#include <windows.h>

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "library.h"
#include "recbase.h"

namespace recbase {

namespace {

// Copies `n` bytes between buffers that do not overlap. The sizes attributes mostly have are
// copied inline in registers, as a head and a tail that may overlap each other, with no call.
#if defined(__SSE2__)
inline void Copy16(unsigned char* d, const unsigned char* s) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
}
#endif

__attribute__((always_inline)) inline void CopyBytes(void* to, const void* from, size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  if (n <= 16) {
    if (n >= 8) {
      uint64_t head, tail;
      std::memcpy(&head, s, 8);
      std::memcpy(&tail, s + n - 8, 8);
      std::memcpy(d, &head, 8);
      std::memcpy(d + n - 8, &tail, 8);
    } else if (n >= 4) {
      uint32_t head, tail;
      std::memcpy(&head, s, 4);
      std::memcpy(&tail, s + n - 4, 4);
      std::memcpy(d, &head, 4);
      std::memcpy(d + n - 4, &tail, 4);
    } else if (n >= 2) {
      uint16_t head, tail;
      std::memcpy(&head, s, 2);
      std::memcpy(&tail, s + n - 2, 2);
      std::memcpy(d, &head, 2);
      std::memcpy(d + n - 2, &tail, 2);
    } else if (n == 1) {
      *d = *s;
    }
    return;
  }
#if defined(__SSE2__)
  if (n <= 128) {
    // Whole 16-byte pieces from the start, then the last 16 bytes, overlapping the piece before.
    const unsigned char* const lastFrom = s + n - 16;
    unsigned char* const lastTo = d + n - 16;
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lastFrom));
    for (size_t i = 0; i + 16 < n; i += 16) Copy16(d + i, s + i);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lastTo), last);
    return;
  }
#endif
  std::memcpy(d, s, n);
}

// Gives back the lock that a call took by hand, when it took it.
struct Unlock {
  bool held;
  ~Unlock() {
    if (held) g_state.lock.unlock();
  }
};

// rbcopyatt for all but the common case (a live record that has the attribute, copied whole),
// under the lock the caller took (`held`) and gives back here.
RECBASE_COLD void* CopyRarely(bool held, short database, const rbrecord* record, int attribute, int* count,
                              void* buffer, int bufferSize) {
  Unlock unlock{held};
  if (count) *count = 0;
  const Database* db = FindDatabase(database);
  if (!db) return nullptr;
  const rbrecord* live = RecordOf(*db, record);
  if (!live) return nullptr;
  const rbrecord::Value* value = live->Find(attribute);
  if (!value) return nullptr;
  size_t size = value->Size();
  uint32_t n = value->count;
  void* out = buffer;
  if (buffer) {
    // Whole elements only, as many as the buffer holds.
    if (bufferSize < 0 || size > size_t(bufferSize)) {
      n = bufferSize > 0 ? uint32_t(bufferSize) / value->elementSize : 0;
      if (n == 0) return nullptr;
      size = size_t(n) * value->elementSize;
    }
  } else if (!(out = NewArray(size))) {
    return Fail(RB_ERR_MEMORY, "There is no memory for a copy of " + std::to_string(size) + " bytes.",
                static_cast<void*>(nullptr));
  }
  std::memcpy(out, live->Bytes(*value), size);
  if (count) *count = int(n);
  return out;
}

// Under the lock rbreleaseatt took (`held`) and gives back here.
RECBASE_COLD void ReleaseRarely(bool held) {
  Unlock unlock{held};
  SetError(RB_ERR_ARGUMENT, "An attribute array was released that the library did not hand out.");
}

}  // namespace

}  // namespace recbase

using namespace recbase;

// The lock is taken (unless a quick-read pass of this thread holds it) and given back by hand, so
// that the rare cases are handed on whole, leaving this path short.
void* rbcopyatt(short database, rbrecord* record, int attribute, int* count, void* buffer, int bufferSize) {
  const bool held = !OwnsPass();
  if (held) g_state.lock.lock();
  ClearError();
  const Database* db = LookUpDatabase(database);
  const rbrecord* live = LiveRecord(record);
  const rbrecord::Value* value;
  if (!db || !live || live->database != database || !(value = live->Find(attribute))) {
    return CopyRarely(held, database, record, attribute, count, buffer, bufferSize);
  }
  const size_t size = value->Size();
  void* out = buffer;
  if (buffer ? bufferSize < 0 || size > size_t(bufferSize) : !(out = NewArray(size))) {
    return CopyRarely(held, database, record, attribute, count, buffer, bufferSize);
  }
  CopyBytes(out, live->Bytes(*value), size);
  if (count) *count = int(value->count);
  if (held) g_state.lock.unlock();
  return out;
}

void rbreleaseatt(void* attributeData) {
  const bool held = !OwnsPass();
  if (held) g_state.lock.lock();
  // Leaves the last error alone: a walk's reason to end survives the release that follows it.
  if (attributeData && !ReleaseArray(attributeData)) return ReleaseRarely(held);
  if (held) g_state.lock.unlock();
}
