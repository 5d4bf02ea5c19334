// The process heap over the C heap. Each block carries its size in a header, which HeapSize and
// a zeroing HeapReAlloc need.
#include <cstdlib>
#include <cstring>

#include "faults.h"
#include "heapapi.h"
#include "lasterror.h"
#include "winerror.h"

namespace {

// Aligned as malloc's blocks are, so that the caller's part keeps malloc's alignment.
struct alignas(16) Header {
  SIZE_T size;
};

// The one heap there is: its handle is only ever compared.
HANDLE const kProcessHeap = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x50000));

constexpr SIZE_T kLargestBlock = SIZE_T(1) << 39;

Header* HeaderOf(LPCVOID block) { return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(block)) - sizeof(Header)); }

}  // namespace

WIN32API HANDLE WINAPI GetProcessHeap(void) { return kProcessHeap; }

WIN32API LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
  if (hHeap != kProcessHeap || dwBytes > kLargestBlock) return nullptr;
  if (DWORD fault; win32p::FaultHere(win32p::FaultKind::HeapAlloc, &fault)) return nullptr;
  auto* header = static_cast<Header*>(dwFlags & HEAP_ZERO_MEMORY ? std::calloc(1, sizeof(Header) + dwBytes)
                                                                : std::malloc(sizeof(Header) + dwBytes));
  if (header == nullptr) return nullptr;
  header->size = dwBytes;
  return header + 1;
}

WIN32API LPVOID WINAPI HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes) {
  if (hHeap != kProcessHeap || lpMem == nullptr || dwBytes > kLargestBlock) return nullptr;
  Header* old = HeaderOf(lpMem);
  const SIZE_T oldSize = old->size;
  if (dwFlags & HEAP_REALLOC_IN_PLACE_ONLY) {
    if (dwBytes > oldSize) return nullptr;
    old->size = dwBytes;
    return lpMem;
  }
  if (DWORD fault; win32p::FaultHere(win32p::FaultKind::HeapAlloc, &fault)) return nullptr;
  auto* header = static_cast<Header*>(std::realloc(old, sizeof(Header) + dwBytes));
  if (header == nullptr) return nullptr;  // the block stays as it was
  if ((dwFlags & HEAP_ZERO_MEMORY) && dwBytes > oldSize) {
    std::memset(reinterpret_cast<char*>(header + 1) + oldSize, 0, dwBytes - oldSize);
  }
  header->size = dwBytes;
  return header + 1;
}

WIN32API BOOL WINAPI HeapFree(HANDLE hHeap, DWORD, LPVOID lpMem) {
  if (hHeap != kProcessHeap) return win32p::Fail(ERROR_INVALID_HANDLE, FALSE);
  if (lpMem != nullptr) std::free(HeaderOf(lpMem));
  return TRUE;
}

WIN32API SIZE_T WINAPI HeapSize(HANDLE hHeap, DWORD, LPCVOID lpMem) {
  if (hHeap != kProcessHeap || lpMem == nullptr) return static_cast<SIZE_T>(-1);
  return HeaderOf(lpMem)->size;
}
