// Threads: the start routine runs with its parameter, the handle is signalled at its end with the
// exit code, a wait can time out, and a handle that names no thread is refused.
#include <gtest/gtest.h>

#include <atomic>

#include "errhandlingapi.h"
#include "handleapi.h"
#include "processthreadsapi.h"
#include "synchapi.h"
#include "winerror.h"

namespace {

struct Gate {
  std::atomic<bool> open{false};
  std::atomic<int> seen{0};
};

DWORD WINAPI WaitAtGate(LPVOID parameter) {
  Gate* gate = static_cast<Gate*>(parameter);
  while (!gate->open) Sleep(1);
  return DWORD(++gate->seen + 41);
}

TEST(ThreadTest, RunsUntilItsEndSignalsTheHandleWithTheExitCode) {
  Gate gate;
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, WaitAtGate, &gate, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  DWORD code = 0;
  EXPECT_EQ(WaitForSingleObject(thread, 20), DWORD(WAIT_TIMEOUT));
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, DWORD(STILL_ACTIVE));
  gate.open = true;
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), DWORD(WAIT_OBJECT_0));
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(gate.seen.load(), 1);
  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_EQ(WaitForSingleObject(thread, 0), DWORD(WAIT_FAILED));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(ThreadTest, ARoutineIsNeeded) {
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

}  // namespace
