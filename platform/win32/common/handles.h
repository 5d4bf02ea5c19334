// The process's table of kernel-object handles. Handles are small numbers, never pointers, so
// a bad, stale or closed handle is recognised instead of being dereferenced.
#pragma once

#include <memory>

#include "windef.h"

namespace win32p {

// Anything that a handle names. The object lives while its handle is open or a call uses it.
class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // Whether CloseHandle may close it (a search handle, for one, is closed by FindClose).
  virtual bool ClosedByCloseHandle() const { return true; }
};

HANDLE AddHandle(std::shared_ptr<KernelObject> object);

// The object of an open handle, or null.
std::shared_ptr<KernelObject> FindHandle(HANDLE handle);

template <typename T>
std::shared_ptr<T> FindHandleOf(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(FindHandle(handle));
}

// Removes the handle; false when it was not open (or is not closed by CloseHandle when
// `byCloseHandle` is set).
bool RemoveHandle(HANDLE handle, bool byCloseHandle);

}  // namespace win32p
