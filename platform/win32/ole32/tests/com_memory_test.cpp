// The task allocator: blocks of any size, growing in place of copying, freeing by realloc.
#include <gtest/gtest.h>

#include <cstring>

#include "objbase.h"

namespace {

TEST(ComMemory, ReallocKeepsTheContentsAndFreesAtZero) {
  void* block = CoTaskMemRealloc(nullptr, 4);  // allocates
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "abcd", 4);
  block = CoTaskMemRealloc(block, 1 << 16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::memcmp(block, "abcd", 4), 0);
  EXPECT_EQ(CoTaskMemRealloc(block, 0), nullptr);  // freed: the sanitizer build sees a leak otherwise
}

TEST(ComMemory, ZeroBytesAndNull) {
  void* empty = CoTaskMemAlloc(0);
  EXPECT_NE(empty, nullptr);
  CoTaskMemFree(empty);
  CoTaskMemFree(nullptr);
  EXPECT_EQ(CoTaskMemAlloc(SIZE_T(-1)), nullptr);
}

}  // namespace
