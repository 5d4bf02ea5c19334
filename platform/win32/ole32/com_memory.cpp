// The COM task allocator, over the C heap.
#include <cstdlib>

#include "faults.h"
#include "objbase.h"

namespace {

// Larger requests fail with a null block, as on Windows, rather than reaching the C heap (whose
// checked builds stop the process on absurd sizes).
constexpr SIZE_T kLargestBlock = SIZE_T(1) << 39;

}  // namespace

WIN32API LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb) {
  if (cb > kLargestBlock) return nullptr;
  if (DWORD fault; win32p::FaultHere(win32p::FaultKind::CoTaskMemAlloc, &fault)) return nullptr;
  // Windows gives a usable block even for 0 bytes.
  return std::malloc(cb == 0 ? 1 : cb);
}

WIN32API LPVOID WINAPI CoTaskMemRealloc(LPVOID pv, SIZE_T cb) {
  if (pv == nullptr) return CoTaskMemAlloc(cb);
  if (cb == 0) {
    std::free(pv);
    return nullptr;
  }
  if (cb > kLargestBlock) return nullptr;  // the block stays as it was
  if (DWORD fault; win32p::FaultHere(win32p::FaultKind::CoTaskMemAlloc, &fault)) return nullptr;
  return std::realloc(pv, cb);
}

WIN32API void WINAPI CoTaskMemFree(LPVOID pv) { std::free(pv); }
