// Events: a manual-reset event lets every wait through until it is reset, an auto-reset one lets
// exactly one through; a set from another thread ends a wait there; names and bad handles are
// refused.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "windows.h"  // first: the SDK's headers build on it
#include "errhandlingapi.h"
#include "handleapi.h"
#include "synchapi.h"
#include "winerror.h"

namespace {

TEST(EventTest, ResetKinds) {
  const struct {
    const char* name;
    BOOL manual;
    BOOL initial;
    DWORD first, second;  // two waits of 0 ms one after the other
  } cases[] = {
      {"manual, set", TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0},
      {"manual, not set", TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {"auto, set", FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT},
      {"auto, not set", FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE event = CreateEventA(nullptr, c.manual, c.initial, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), c.first);
    EXPECT_EQ(WaitForSingleObject(event, 0), c.second);
    ASSERT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(event, 0), c.manual ? DWORD(WAIT_OBJECT_0) : DWORD(WAIT_TIMEOUT));
    ASSERT_TRUE(SetEvent(event));
    ASSERT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), DWORD(WAIT_TIMEOUT));
    EXPECT_TRUE(CloseHandle(event));
  }
}

// Each set of an auto-reset event hands one wake-up to one of the waiting threads.
TEST(EventTest, AutoResetWakesOneWaiterPerSet) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  std::atomic<int> woken{0};
  std::thread waiters[3];
  for (std::thread& waiter : waiters) {
    waiter = std::thread([&] {
      if (WaitForSingleObject(event, 5000) == WAIT_OBJECT_0) ++woken;
    });
  }
  for (int set = 1; set <= 3; ++set) {
    ASSERT_TRUE(SetEvent(event));
    while (woken < set) Sleep(1);  // no set is lost to one that came before it
    Sleep(20);
    EXPECT_EQ(woken.load(), set);
  }
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_TRUE(CloseHandle(event));
}

TEST(EventTest, Refusals) {
  EXPECT_EQ(CreateEventA(nullptr, TRUE, FALSE, "Global\\shared"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  ASSERT_TRUE(CloseHandle(event));
  EXPECT_FALSE(SetEvent(event));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(ResetEvent(event));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_EQ(WaitForSingleObject(event, 0), DWORD(WAIT_FAILED));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

}  // namespace
