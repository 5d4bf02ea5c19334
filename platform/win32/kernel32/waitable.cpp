// Waiting for kernel objects.
#include "waitable.h"

#include <chrono>

#include "lasterror.h"
#include "synchapi.h"
#include "winerror.h"

namespace win32p {

void Waitable::Signal() {
  std::lock_guard<std::mutex> lock(mutex_);
  signalled_ = true;
  // One waiter of an auto-reset object takes the signal; the others would only wait again.
  if (autoReset_) {
    changed_.notify_one();
  } else {
    changed_.notify_all();
  }
}

void Waitable::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  signalled_ = false;
}

bool Waitable::Wait(unsigned long milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto signalled = [this] { return signalled_; };
  if (milliseconds == INFINITE) {
    changed_.wait(lock, signalled);
  } else if (!changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), signalled)) {
    return false;
  }
  if (autoReset_) signalled_ = false;
  return true;
}

}  // namespace win32p

using namespace win32p;

WIN32API DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  std::shared_ptr<Waitable> object = FindHandleOf<Waitable>(hHandle);
  if (!object) return Fail(ERROR_INVALID_HANDLE, DWORD(WAIT_FAILED));
  return object->Wait(dwMilliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}
