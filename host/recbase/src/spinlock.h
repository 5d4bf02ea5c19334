// The library's lock. Every interface call takes it once, and a walk makes millions of calls
// from one thread, so the uncontended path is one compare-exchange to take it and one store to
// give it back; a caller that finds it held spins briefly, then yields its time slice.
#pragma once

#include <atomic>

namespace recbase {

class SpinLock {
 public:
  constexpr SpinLock() = default;
  SpinLock(const SpinLock&) = delete;
  SpinLock& operator=(const SpinLock&) = delete;

  void lock() {
    int expected = 0;
    if (!held_.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed)) Wait();
  }
  void unlock() { held_.store(0, std::memory_order_release); }

 private:
  void Wait();

  std::atomic<int> held_{0};
};

}  // namespace recbase
