// What WaitForSingleObject waits for: a kernel object that is signalled or not. A thread is
// signalled once it has ended; an event when it is set, and an auto-reset event is unsignalled
// again by the one wait that it ends.
#pragma once

#include <condition_variable>
#include <mutex>

#include "handles.h"

namespace win32p {

class Waitable : public KernelObject {
 public:
  Waitable(bool autoReset, bool signalled) : autoReset_(autoReset), signalled_(signalled) {}

  void Signal();
  void Reset();
  // True when the object was signalled within `milliseconds` (INFINITE: no limit); an
  // auto-reset object is unsignalled again by that.
  bool Wait(unsigned long milliseconds);

 private:
  const bool autoReset_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool signalled_;
};

}  // namespace win32p
