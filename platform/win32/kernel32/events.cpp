// Events: unnamed ones only, which is all that threads of one process need to hand work over.
#include <new>

#include "lasterror.h"
#include "synchapi.h"
#include "waitable.h"
#include "winerror.h"

using namespace win32p;

namespace {

struct EventObject : Waitable {
  using Waitable::Waitable;
};

}  // namespace

WIN32API HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName) {
  // A named event is shared between processes, which this personality does not provide.
  if (lpName != nullptr) return Fail(ERROR_NOT_SUPPORTED, nullptr);
  try {
    return AddHandle(std::make_shared<EventObject>(!bManualReset, bInitialState != FALSE));
  } catch (const std::bad_alloc&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  }
}

WIN32API BOOL WINAPI SetEvent(HANDLE hEvent) {
  std::shared_ptr<EventObject> event = FindHandleOf<EventObject>(hEvent);
  if (!event) return Fail(ERROR_INVALID_HANDLE, FALSE);
  event->Signal();
  return TRUE;
}

WIN32API BOOL WINAPI ResetEvent(HANDLE hEvent) {
  std::shared_ptr<EventObject> event = FindHandleOf<EventObject>(hEvent);
  if (!event) return Fail(ERROR_INVALID_HANDLE, FALSE);
  event->Reset();
  return TRUE;
}
