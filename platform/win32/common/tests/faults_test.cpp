// The fault switch: the Nth call of a kind fails as the system would, the calls before and after
// it do not, and the counts tell how many calls a run made.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "scratch_prefix.h"
#include "win32personality.h"
#include "windows.h"
#include "wininet.h"

namespace {

class Faults : public ScratchPrefix {
 protected:
  void TearDown() override {
    win32p::SetFault("", 0);
    ScratchPrefix::TearDown();
  }
};

TEST_F(Faults, TheNthCallOfAKindFailsWithItsError) {
  HANDLE file = CreateFileA("data.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\FaultTest", 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &key, nullptr));
  int made = 0;
  // Each call gives the Windows error it failed with, 0 when it succeeded.
  const struct {
    const char* kind;
    DWORD error;
    std::function<DWORD()> call;
  } cases[] = {
      {"file-create", ERROR_ACCESS_DENIED,
       [&] {
         const std::string name = "new" + std::to_string(++made) + ".bin";
         HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
         if (h == INVALID_HANDLE_VALUE) return GetLastError();
         CloseHandle(h);
         return DWORD(0);
       }},
      {"file-write", ERROR_DISK_FULL,
       [&] {
         DWORD written = 0;
         return WriteFile(file, "abc", 3, &written, nullptr) ? DWORD(0) : GetLastError();
       }},
      {"file-rename", ERROR_ACCESS_DENIED,
       [&] {
         CloseHandle(CreateFileA("from.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
         return MoveFileExA("from.bin", "to.bin", MOVEFILE_REPLACE_EXISTING) ? DWORD(0) : GetLastError();
       }},
      {"file-delete", ERROR_SHARING_VIOLATION,
       [&] {
         CloseHandle(CreateFileA("gone.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
         return DeleteFileA("gone.bin") ? DWORD(0) : GetLastError();
       }},
      {"registry-write", ERROR_ACCESS_DENIED,
       [&] {
         const DWORD value = 1;
         return DWORD(RegSetValueExA(key, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value));
       }},
      {"heap-alloc", ERROR_NOT_ENOUGH_MEMORY,
       [] {
         void* block = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 64);
         if (block == nullptr) return DWORD(ERROR_NOT_ENOUGH_MEMORY);
         HeapFree(GetProcessHeap(), 0, block);
         return DWORD(0);
       }},
      {"cotaskmem-alloc", ERROR_NOT_ENOUGH_MEMORY,
       [] {
         void* block = CoTaskMemAlloc(24);
         if (block == nullptr) return DWORD(ERROR_NOT_ENOUGH_MEMORY);
         CoTaskMemFree(block);
         return DWORD(0);
       }},
      {"global-alloc", ERROR_NOT_ENOUGH_MEMORY,
       [] {
         HGLOBAL block = GlobalAlloc(GMEM_FIXED, 16);
         if (block == nullptr) return GetLastError();
         GlobalFree(block);
         return DWORD(0);
       }},
      {"internet-open", 12029,
       [] {
         HINTERNET session = InternetOpenA("test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
         if (session == nullptr) return GetLastError();
         InternetCloseHandle(session);
         return DWORD(0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_TRUE(win32p::SetFault(c.kind, 2));
    EXPECT_EQ(0u, c.call());
    EXPECT_EQ(c.error, c.call());
    EXPECT_EQ(0u, c.call());
    EXPECT_EQ(3u, win32p::FaultCalls(c.kind));
    // Another error where the switch names one.
    ASSERT_TRUE(win32p::SetFault(c.kind, 1, ERROR_LOCK_VIOLATION));
    const DWORD error = c.call();
    if (std::string(c.kind).find("-alloc") == std::string::npos || std::string(c.kind) == "global-alloc") {
      EXPECT_EQ(DWORD(ERROR_LOCK_VIOLATION), error);
    } else {
      EXPECT_NE(0u, error) << "a block allocator says no more than null";
    }
  }
  win32p::SetFault("", 0);
  RegCloseKey(key);
  CloseHandle(file);
  EXPECT_FALSE(win32p::SetFault("no-such-kind", 1));
}

// The heap: zeroed blocks, their sizes, growth that keeps the contents and zeroes what is new.
TEST_F(Faults, TheProcessHeapGivesSizedBlocks) {
  HANDLE heap = GetProcessHeap();
  auto* block = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 100));
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(100u, HeapSize(heap, 0, block));
  for (int i = 0; i < 100; ++i) EXPECT_EQ(0, block[i]);
  block[99] = 7;
  auto* grown = static_cast<unsigned char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, block, 4000));
  ASSERT_NE(nullptr, grown);
  EXPECT_EQ(7, grown[99]);
  EXPECT_EQ(0, grown[3999]);
  EXPECT_EQ(4000u, HeapSize(heap, 0, grown));
  EXPECT_EQ(nullptr, HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, grown, 5000)) << "cannot grow in place";
  EXPECT_TRUE(HeapFree(heap, 0, grown));
  EXPECT_EQ(nullptr, HeapAlloc(reinterpret_cast<HANDLE>(1), 0, 8)) << "no other heap";
}

}  // namespace
