// Threads over the platform's threads. A thread runs on its own, whatever becomes of its handle;
// the handle's object, which the running thread keeps alive too, records the end and the exit
// code that WaitForSingleObject and GetExitCodeThread report.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "handles.h"
#include "lasterror.h"
#include "processthreadsapi.h"
#include "synchapi.h"
#include "winerror.h"

using namespace win32p;

namespace {

struct ThreadObject : KernelObject {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  DWORD exitCode = STILL_ACTIVE;
};

}  // namespace

WIN32API HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE lpStartAddress,
                                    LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId) {
  if (!lpStartAddress || dwCreationFlags != 0) return Fail(ERROR_INVALID_PARAMETER, nullptr);
  try {
    auto object = std::make_shared<ThreadObject>();
    std::thread thread([object, lpStartAddress, lpParameter] {
      const DWORD code = lpStartAddress(lpParameter);
      std::lock_guard<std::mutex> lock(object->mutex);
      object->exitCode = code;
      object->done = true;
      object->ended.notify_all();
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

WIN32API DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  std::shared_ptr<ThreadObject> thread = FindHandleOf<ThreadObject>(hHandle);
  if (!thread) return Fail(ERROR_INVALID_HANDLE, DWORD(WAIT_FAILED));
  std::unique_lock<std::mutex> lock(thread->mutex);
  if (dwMilliseconds == INFINITE) {
    thread->ended.wait(lock, [&] { return thread->done; });
    return WAIT_OBJECT_0;
  }
  return thread->ended.wait_for(lock, std::chrono::milliseconds(dwMilliseconds), [&] { return thread->done; })
             ? WAIT_OBJECT_0
             : WAIT_TIMEOUT;
}

WIN32API BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  std::shared_ptr<ThreadObject> thread = FindHandleOf<ThreadObject>(hThread);
  if (!thread) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (!lpExitCode) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  std::lock_guard<std::mutex> lock(thread->mutex);
  *lpExitCode = thread->exitCode;
  return TRUE;
}
