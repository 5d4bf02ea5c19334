// Critical sections under many threads, the tick count and DebugBreak without a debugger.
#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <thread>
#include <vector>

#include "synchapi.h"
#include "sysinfoapi.h"
#include "winbase.h"

namespace {

class CriticalSectionTest : public ::testing::Test {
 protected:
  void SetUp() override { InitializeCriticalSection(&section_); }
  void TearDown() override { DeleteCriticalSection(&section_); }
  CRITICAL_SECTION section_;
};

TEST_F(CriticalSectionTest, IsRecursiveForItsOwnerAndExclusiveForOthers) {
  EnterCriticalSection(&section_);
  EnterCriticalSection(&section_);
  EXPECT_TRUE(TryEnterCriticalSection(&section_));
  auto otherGetsIt = [this] {
    bool got = false;
    std::thread other([&] {
      got = TryEnterCriticalSection(&section_);
      if (got) LeaveCriticalSection(&section_);
    });
    other.join();
    return got;
  };
  EXPECT_FALSE(otherGetsIt());
  LeaveCriticalSection(&section_);
  LeaveCriticalSection(&section_);
  EXPECT_FALSE(otherGetsIt());  // still entered once
  LeaveCriticalSection(&section_);
  EXPECT_TRUE(otherGetsIt());
}

TEST_F(CriticalSectionTest, KeepsManyThreadsFromLosingUpdates) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 20000;
  long counter = 0;  // unprotected but for the section
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        EnterCriticalSection(&section_);
        EnterCriticalSection(&section_);  // nested, as callers that lock twice do
        if (inside.fetch_add(1) != 0) overlapped = true;
        ++counter;
        inside.fetch_sub(1);
        LeaveCriticalSection(&section_);
        LeaveCriticalSection(&section_);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, long(kThreads) * kRounds);
  EXPECT_FALSE(overlapped);
}

TEST(TickCount, CountsMillisecondsSinceTheSystemStarted) {
  struct timespec now;
  ASSERT_EQ(clock_gettime(CLOCK_BOOTTIME, &now), 0);
  const ULONGLONG expected = ULONGLONG(now.tv_sec) * 1000 + ULONGLONG(now.tv_nsec) / 1000000;
  const ULONGLONG count64 = GetTickCount64();
  const DWORD count = GetTickCount();
  EXPECT_GE(count64, expected);
  EXPECT_LT(count64 - expected, 1000u);
  // The 32-bit count is the low part of the same clock.
  EXPECT_LT(DWORD(count - DWORD(count64)), 1000u);
}

TEST(Debugger, DebugBreakWithoutADebuggerDoesNothing) {
  ASSERT_FALSE(IsDebuggerPresent());
  DebugBreak();
  OutputDebugStringA("not shown without a debugger");
  SUCCEED();
}

}  // namespace
