// The held path of the library's lock.
#include "spinlock.h"

#include <thread>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
#include <immintrin.h>
#define RECBASE_PAUSE() _mm_pause()
#else
#define RECBASE_PAUSE() ((void)0)
#endif

namespace recbase {

void SpinLock::Wait() {
  for (;;) {
    // A holder keeps the lock for one call; a few hundred pauses see most of them out.
    for (int i = 0; i < 256; ++i) {
      if (held_.load(std::memory_order_relaxed) == 0) {
        int expected = 0;
        if (held_.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed)) return;
      }
      RECBASE_PAUSE();
    }
    std::this_thread::yield();
  }
}

}  // namespace recbase
