// Threads over the platform's threads. A thread runs on its own, whatever becomes of its handle;
// the handle's object, which the running thread keeps alive too, records the end and the exit
// code that WaitForSingleObject and GetExitCodeThread report.
#include <atomic>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "lasterror.h"
#include "processthreadsapi.h"
#include "synchapi.h"
#include "waitable.h"
#include "winerror.h"

using namespace win32p;

namespace {

// Signalled, for good, once the thread has ended; the exit code is set before that.
struct ThreadObject : Waitable {
  ThreadObject() : Waitable(false, false) {}
  std::atomic<DWORD> exitCode{STILL_ACTIVE};
};

}  // namespace

WIN32API HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE lpStartAddress,
                                    LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId) {
  if (!lpStartAddress || dwCreationFlags != 0) return Fail(ERROR_INVALID_PARAMETER, nullptr);
  try {
    auto object = std::make_shared<ThreadObject>();
    std::thread thread([object, lpStartAddress, lpParameter] {
      object->exitCode = lpStartAddress(lpParameter);
      object->Signal();
    });
    static std::atomic<DWORD> lastId{0};
    if (lpThreadId) *lpThreadId = ++lastId;
    thread.detach();
    return AddHandle(object);
  } catch (const std::system_error&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  } catch (const std::bad_alloc&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  }
}

WIN32API BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  std::shared_ptr<ThreadObject> thread = FindHandleOf<ThreadObject>(hThread);
  if (!thread) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (!lpExitCode) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  *lpExitCode = thread->exitCode;
  return TRUE;
}
