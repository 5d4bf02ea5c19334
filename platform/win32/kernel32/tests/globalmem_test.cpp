// Global memory: moveable handles, lock counts, sizes, reallocation and invalid handles.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "errhandlingapi.h"
#include "winbase.h"
#include "winerror.h"

namespace {

// Exercises the GlobalAlloc family through its two kinds of block: moveable ones, whose handle
// must be locked to reach the data, and fixed ones, whose handle is the data address. The
// single-threaded tests prime the last error before a call whose outcome depends on it, since a
// return value alone can be ambiguous. Later tests feed in dead and made-up handles, resize blocks
// of both kinds, and run eight threads that each work on blocks of their own.
TEST(GlobalMemory, MoveableBlocksAreLockedThroughAHandle) {
  HGLOBAL handle = GlobalAlloc(GHND, 13);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(GlobalSize(handle), 13u);
  auto* first = static_cast<char*>(GlobalLock(handle));
  ASSERT_NE(first, nullptr);
  EXPECT_NE(static_cast<void*>(first), handle);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(first[i], 0) << i;  // GMEM_ZEROINIT
  std::memcpy(first, "clipboard", 10);
  // This second lock raises the count to two and must give the same address, because a locked
  // block may not move.
  EXPECT_EQ(GlobalLock(handle), first);
  EXPECT_EQ(GlobalHandle(first), handle);

  // GlobalUnlock returns FALSE both when the last lock goes and when it fails, so only the last
  // error tells them apart. The count goes 2 to 1 (TRUE), 1 to 0 (FALSE, NO_ERROR), then stays at
  // 0 (FALSE, ERROR_NOT_LOCKED). Priming with 12345 proves that NO_ERROR was written by the call.
  SetLastError(12345);
  EXPECT_TRUE(GlobalUnlock(handle));  // still locked once
  SetLastError(12345);
  EXPECT_FALSE(GlobalUnlock(handle));
  EXPECT_EQ(GetLastError(), DWORD(NO_ERROR));
  EXPECT_FALSE(GlobalUnlock(handle));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_LOCKED));

  EXPECT_STREQ(static_cast<char*>(GlobalLock(handle)), "clipboard");
  GlobalUnlock(handle);
  EXPECT_EQ(GlobalFree(handle), nullptr);
}

TEST(GlobalMemory, FixedBlocksAreTheirOwnHandles) {
  HGLOBAL block = GlobalAlloc(GPTR, 8);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalLock(block), block);
  EXPECT_EQ(std::memcmp(block, "\0\0\0\0\0\0\0\0", 8), 0);
  // A fixed block keeps no lock count, so unlocking it reports TRUE, unlike the last unlock of a
  // moveable block.
  EXPECT_TRUE(GlobalUnlock(block));
  EXPECT_EQ(GlobalSize(block), 8u);
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(GlobalMemory, UnknownHandlesAreReportedNeverFollowed) {
  HGLOBAL freed = GlobalAlloc(GMEM_MOVEABLE, 4);
  ASSERT_EQ(GlobalFree(freed), nullptr);
  HGLOBAL freedFixed = GlobalAlloc(GMEM_FIXED, 4);
  ASSERT_EQ(GlobalFree(freedFixed), nullptr);
  int local = 0;
  const HGLOBAL bad[] = {freed, freedFixed, reinterpret_cast<HGLOBAL>(0x1234), reinterpret_cast<HGLOBAL>(&local),
                         reinterpret_cast<HGLOBAL>(-1)};
  for (HGLOBAL handle : bad) {
    SetLastError(0);
    EXPECT_EQ(GlobalLock(handle), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(GlobalUnlock(handle));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_EQ(GlobalSize(handle), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_EQ(GlobalFree(handle), handle);  // failure gives the handle back
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalReAlloc(handle, 8, GMEM_MOVEABLE), nullptr);
  }
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST(GlobalMemory, ReAllocKeepsContentsAndMoveableHandles) {
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, 4);
  std::memcpy(GlobalLock(handle), "abcd", 4);
  GlobalUnlock(handle);
  EXPECT_EQ(GlobalReAlloc(handle, 4096, GMEM_ZEROINIT), handle);
  EXPECT_EQ(GlobalSize(handle), 4096u);
  // The handle survived the resize but the data may have moved, so the block is locked afresh.
  auto* data = static_cast<char*>(GlobalLock(handle));
  EXPECT_EQ(std::memcmp(data, "abcd", 4), 0);
  EXPECT_EQ(data[4095], 0);
  GlobalUnlock(handle);
  GlobalFree(handle);

  // A fixed block grows only where it may move, and its handle moves with it.
  HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 4);
  std::memcpy(fixed, "wxyz", 4);
  SetLastError(0);
  // Without GMEM_MOVEABLE the block may not change address, so growth from 4 bytes to 1 MiB is
  // refused. The failed call must leave the block intact, as the next call still uses it.
  EXPECT_EQ(GlobalReAlloc(fixed, 1 << 20, 0), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
  HGLOBAL moved = GlobalReAlloc(fixed, 1 << 20, GMEM_MOVEABLE);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(std::memcmp(moved, "wxyz", 4), 0);
  EXPECT_EQ(GlobalSize(moved), size_t(1) << 20);
  // If the block did move, its old address is no longer a handle and has size 0. If it grew in
  // place, both names mean the same live block.
  if (moved != fixed) { EXPECT_EQ(GlobalSize(fixed), 0u); }
  GlobalFree(moved);
}

TEST(GlobalMemory, ManyThreadsAllocateLockAndFree) {
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, so no lock is needed, and the slots are read after the
  // joins.
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 2000; ++i) {
        // Sizes run from 1 to 64 and start over: i = 63 gives 64, i = 64 gives 1. Zero never
        // occurs, so data[0] exists.
        HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, size_t(i % 64 + 1));
        auto* data = static_cast<unsigned char*>(GlobalLock(handle));
        if (!data) {
          ++failures[size_t(t)];
          continue;
        }
        data[0] = static_cast<unsigned char>(t);
        // The block was locked once, so FALSE from GlobalUnlock is the expected result here.
        if (GlobalUnlock(handle) || GlobalFree(handle) != nullptr) ++failures[size_t(t)];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
