// The handle table and CloseHandle.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "handleapi.h"
#include "handles.h"
#include "lasterror.h"
#include "winerror.h"

namespace win32p {

namespace {

// Maps small numeric handles to shared kernel objects for the whole process. AddHandle stores an
// object under a fresh number, FindHandle gives out a shared copy, so an object in use outlives
// the removal of its handle, and RemoveHandle takes the entry out, for CloseHandle only if the
// object permits it. One mutex guards both the map and the counter.
struct HandleTable {
  std::mutex mutex;
  std::map<uintptr_t, std::shared_ptr<KernelObject>> objects;
  uintptr_t next = 0x100;  // multiples of 4, as on Windows; never reused
};

HandleTable& Table() {
  static HandleTable* table = new HandleTable;  // outlives every static destructor
  return *table;
}

}  // namespace

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  uintptr_t value = table.next;
  // Handles run 0x100, 0x104, 0x108, so a null handle matches no entry.
  table.next += 4;
  table.objects[value] = std::move(object);
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> FindHandle(HANDLE handle) {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  return it == table.objects.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE handle, bool byCloseHandle) {
  // Locals are destroyed in reverse order, so the mutex is free before the object's destructor
  // runs; one that used the table would otherwise deadlock.
  std::shared_ptr<KernelObject> object;  // released outside the lock
  HandleTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (it == table.objects.end() || (byCloseHandle && !it->second->ClosedByCloseHandle())) return false;
  object = std::move(it->second);
  table.objects.erase(it);
  return true;
}

}  // namespace win32p

WIN32API BOOL WINAPI CloseHandle(HANDLE hObject) {
  if (!win32p::RemoveHandle(hObject, true)) return win32p::Fail(ERROR_INVALID_HANDLE, FALSE);
  return TRUE;
}
