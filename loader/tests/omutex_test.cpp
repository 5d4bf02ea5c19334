/*
 * Checks that the owning thread can enter twice and that another thread gets in only after the
 * second Release: the counter is still 10 after the first and 11 after the join.
 */
#include <gtest/gtest.h>

#include <thread>

#include "OMutex.h"

namespace {

TEST(OMutex, IsRecursiveAndExcludesOtherThreads) {
  OMutex mutex;
  int counter = 0;
  mutex.Acquire();
  mutex.Acquire();  // the owner may enter again
  std::thread other([&] {
    mutex.Acquire();
    ++counter;
    mutex.Release();
  });
  counter = 10;
  mutex.Release();
  EXPECT_EQ(10, counter) << "still held once: the other thread waits";
  mutex.Release();
  other.join();
  EXPECT_EQ(11, counter);
}

}  // namespace
