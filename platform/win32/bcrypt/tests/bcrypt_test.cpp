// The system's random number generator: argument rules and output that is not constant.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "bcrypt.h"

namespace {

TEST(BCryptGenRandom, FillsTheWholeBufferWithFreshBytes) {
  // A large buffer crosses the size that one kernel read may return.
  std::vector<UCHAR> first(1 << 20, 0), second(1 << 20, 0);
  ASSERT_EQ(STATUS_SUCCESS, BCryptGenRandom(nullptr, first.data(), ULONG(first.size()),
                                            BCRYPT_USE_SYSTEM_PREFERRED_RNG));
  ASSERT_EQ(STATUS_SUCCESS, BCryptGenRandom(nullptr, second.data(), ULONG(second.size()),
                                            BCRYPT_USE_SYSTEM_PREFERRED_RNG));
  EXPECT_NE(0, memcmp(first.data(), second.data(), first.size()));
  // The last 4 KiB are filled too: all zero by chance has probability 2^-32768.
  bool tailFilled = false;
  for (size_t i = first.size() - 4096; i < first.size(); ++i) tailFilled |= first[i] != 0;
  EXPECT_TRUE(tailFilled);
}

TEST(BCryptGenRandom, RefusesWhatWindowsRefuses) {
  UCHAR buffer[16] = {};
  BCRYPT_ALG_HANDLE someHandle = reinterpret_cast<BCRYPT_ALG_HANDLE>(buffer);
  const struct {
    BCRYPT_ALG_HANDLE handle;
    PUCHAR buffer;
    ULONG size;
    ULONG flags;
    NTSTATUS expected;
  } cases[] = {
      {nullptr, buffer, 16, 0, STATUS_INVALID_HANDLE},  // no provider handles exist
      {someHandle, buffer, 16, BCRYPT_USE_SYSTEM_PREFERRED_RNG, STATUS_INVALID_PARAMETER},
      {nullptr, nullptr, 16, BCRYPT_USE_SYSTEM_PREFERRED_RNG, STATUS_INVALID_PARAMETER},
      {nullptr, buffer, 16, BCRYPT_USE_SYSTEM_PREFERRED_RNG | 0x100, STATUS_INVALID_PARAMETER},
      {nullptr, nullptr, 0, BCRYPT_USE_SYSTEM_PREFERRED_RNG, STATUS_SUCCESS},
      {nullptr, buffer, 16, BCRYPT_USE_SYSTEM_PREFERRED_RNG | BCRYPT_RNG_USE_ENTROPY_IN_BUFFER,
       STATUS_SUCCESS},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, BCryptGenRandom(c.handle, c.buffer, c.size, c.flags))
        << "size " << c.size << " flags " << c.flags;
  }
  EXPECT_FALSE(BCRYPT_SUCCESS(STATUS_INVALID_PARAMETER));
}

TEST(BCryptGenRandom, RefusedCallsLeaveTheBufferAlone) {
  UCHAR buffer[16];
  memset(buffer, 0x5A, sizeof buffer);
  EXPECT_EQ(STATUS_INVALID_HANDLE, BCryptGenRandom(nullptr, buffer, sizeof buffer, 0));
  for (UCHAR b : buffer) EXPECT_EQ(0x5A, b);
}

}  // namespace
