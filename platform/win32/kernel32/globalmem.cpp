// Global and local memory blocks. Every block is in a table, so an unknown handle is reported
// and never dereferenced. A fixed block's handle is its address; a moveable block's handle is a
// number that no allocation can have (its low bits are not those of a 16-byte-aligned address).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "faults.h"
#include "errhandlingapi.h"
#include "lasterror.h"
#include "winbase.h"
#include "winerror.h"

namespace {

struct Block {
  void* data = nullptr;  // null for a moveable block of 0 bytes (discarded)
  SIZE_T size = 0;
  bool moveable = false;
  unsigned locks = 0;
};

struct BlockTable {
  std::mutex mutex;
  std::map<uintptr_t, Block> blocks;
  uintptr_t nextMoveable = 0x10004;
};

BlockTable& Table() {
  static BlockTable* table = new BlockTable;  // outlives every static destructor
  return *table;
}

uintptr_t Key(HGLOBAL handle) { return reinterpret_cast<uintptr_t>(handle); }

void* AllocateBytes(SIZE_T bytes, bool zero) {
  void* data = zero ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
  return data;
}

}  // namespace

using win32p::Fail;

WIN32API HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  if (DWORD fault; win32p::FaultHere(win32p::FaultKind::GlobalAlloc, &fault)) return Fail(fault, HGLOBAL(nullptr));
  const bool moveable = uFlags & GMEM_MOVEABLE;
  Block block;
  block.size = dwBytes;
  block.moveable = moveable;
  if (!moveable || dwBytes) {
    block.data = AllocateBytes(dwBytes, uFlags & GMEM_ZEROINIT);
    if (!block.data) return Fail(ERROR_NOT_ENOUGH_MEMORY, HGLOBAL(nullptr));
  }
  BlockTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  uintptr_t key;
  if (moveable) {
    key = table.nextMoveable;
    table.nextMoveable += 16;
  } else {
    key = reinterpret_cast<uintptr_t>(block.data);
  }
  table.blocks[key] = block;
  return reinterpret_cast<HGLOBAL>(key);
}

WIN32API LPVOID WINAPI GlobalLock(HGLOBAL hMem) {
  BlockTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.blocks.find(Key(hMem));
  if (it == table.blocks.end()) return Fail(ERROR_INVALID_HANDLE, LPVOID(nullptr));
  Block& block = it->second;
  if (!block.data) return Fail(ERROR_DISCARDED, LPVOID(nullptr));
  if (block.moveable && block.locks < GMEM_LOCKCOUNT) ++block.locks;
  return block.data;
}

WIN32API BOOL WINAPI GlobalUnlock(HGLOBAL hMem) {
  BlockTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.blocks.find(Key(hMem));
  if (it == table.blocks.end()) return Fail(ERROR_INVALID_HANDLE, FALSE);
  Block& block = it->second;
  if (!block.moveable) return TRUE;  // fixed memory is never locked
  if (block.locks == 0) return Fail(ERROR_NOT_LOCKED, FALSE);
  if (--block.locks > 0) return TRUE;
  return Fail(NO_ERROR, FALSE);
}

WIN32API HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) {
  if (!hMem) return nullptr;
  void* data;
  {
    BlockTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.blocks.find(Key(hMem));
    if (it == table.blocks.end()) return Fail(ERROR_INVALID_HANDLE, hMem);
    data = it->second.data;
    table.blocks.erase(it);
  }
  std::free(data);
  return nullptr;
}

WIN32API SIZE_T WINAPI GlobalSize(HGLOBAL hMem) {
  BlockTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.blocks.find(Key(hMem));
  if (it == table.blocks.end()) return Fail(ERROR_INVALID_HANDLE, SIZE_T(0));
  return it->second.data ? it->second.size : 0;
}

WIN32API HGLOBAL WINAPI GlobalHandle(LPCVOID pMem) {
  BlockTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  for (const auto& entry : table.blocks) {
    if (entry.second.data == pMem && pMem) return reinterpret_cast<HGLOBAL>(entry.first);
  }
  return Fail(ERROR_INVALID_HANDLE, HGLOBAL(nullptr));
}

WIN32API HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) {
  BlockTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.blocks.find(Key(hMem));
  if (it == table.blocks.end()) return Fail(ERROR_INVALID_HANDLE, HGLOBAL(nullptr));
  if (uFlags & GMEM_MODIFY) return hMem;  // no flags that matter here can change
  Block block = it->second;
  // A fixed block may only move when the caller allows it; then its handle changes with it.
  if (!block.moveable && dwBytes > block.size && !(uFlags & GMEM_MOVEABLE)) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY, HGLOBAL(nullptr));
  }
  void* data = block.data ? std::realloc(block.data, dwBytes ? dwBytes : 1) : AllocateBytes(dwBytes, false);
  if (!data) return Fail(ERROR_NOT_ENOUGH_MEMORY, HGLOBAL(nullptr));
  const SIZE_T oldSize = block.data ? block.size : 0;
  if ((uFlags & GMEM_ZEROINIT) && dwBytes > oldSize) std::memset(static_cast<char*>(data) + oldSize, 0, dwBytes - oldSize);
  block.data = data;
  block.size = dwBytes;
  if (block.moveable) {
    it->second = block;
    return hMem;
  }
  if (data != reinterpret_cast<void*>(Key(hMem))) {
    table.blocks.erase(it);
    table.blocks[reinterpret_cast<uintptr_t>(data)] = block;
  } else {
    it->second = block;
  }
  return reinterpret_cast<HGLOBAL>(data);
}

WIN32API HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) { return GlobalAlloc(uFlags, uBytes); }
WIN32API HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags) { return GlobalReAlloc(hMem, uBytes, uFlags); }
WIN32API LPVOID WINAPI LocalLock(HLOCAL hMem) { return GlobalLock(hMem); }
WIN32API BOOL WINAPI LocalUnlock(HLOCAL hMem) { return GlobalUnlock(hMem); }
WIN32API HLOCAL WINAPI LocalFree(HLOCAL hMem) { return GlobalFree(hMem); }
WIN32API SIZE_T WINAPI LocalSize(HLOCAL hMem) { return GlobalSize(hMem); }
