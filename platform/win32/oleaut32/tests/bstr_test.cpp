// BSTR layout and lengths.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "windows.h"  // first: the SDK's headers build on it
#include "oleauto.h"

namespace {

uint32_t Prefix(BSTR s) {
  uint32_t count;
  std::memcpy(&count, reinterpret_cast<const char*>(s) - 4, 4);
  return count;
}

TEST(Bstr, IsPrefixedWithItsByteCountAndTerminated) {
  struct Case {
    std::basic_string<OLECHAR> text;
    UINT length;
  } cases[] = {{OLESTR("abc"), 3}, {OLESTR(""), 0}, {std::basic_string<OLECHAR>(OLESTR("a\0b"), 3), 3}, {OLESTR("\U0001F600"), 2}};
  for (const auto& c : cases) {
    BSTR s = SysAllocStringLen(c.text.data(), UINT(c.text.size()));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), c.length);
    EXPECT_EQ(SysStringByteLen(s), c.length * 2);
    EXPECT_EQ(Prefix(s), c.length * 2);
    EXPECT_EQ(std::basic_string<OLECHAR>(s, c.length), c.text);
    EXPECT_EQ(s[c.length], u'\0');
    SysFreeString(s);
  }
}

TEST(Bstr, AllocStringCopiesUpToTheTerminator) {
  BSTR s = SysAllocString(OLESTR("hello"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SysStringLen(s), 5u);
  EXPECT_EQ(std::basic_string<OLECHAR>(s), OLESTR("hello"));
  SysFreeString(s);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
}

TEST(Bstr, LengthWithoutTextGivesAnEmptyTerminatedBuffer) {
  BSTR s = SysAllocStringLen(nullptr, 4);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SysStringLen(s), 4u);
  EXPECT_EQ(s[4], u'\0');
  std::memcpy(s, OLESTR("wxyz"), 8);  // the caller fills it
  EXPECT_EQ(std::basic_string<OLECHAR>(s), OLESTR("wxyz"));
  SysFreeString(s);
}

TEST(Bstr, ByteLengthStringsKeepOddCounts) {
  BSTR s = SysAllocStringByteLen("abc", 3);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SysStringByteLen(s), 3u);
  EXPECT_EQ(SysStringLen(s), 1u);
  EXPECT_EQ(std::memcmp(s, "abc\0\0", 5), 0);
  SysFreeString(s);
}

TEST(Bstr, NullIsTheEmptyString) {
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  SysFreeString(nullptr);
}

TEST(Bstr, ReAllocMayTakeTextFromTheOldString) {
  BSTR s = SysAllocString(OLESTR("abcdef"));
  ASSERT_TRUE(SysReAllocString(&s, s + 2));
  EXPECT_EQ(std::basic_string<OLECHAR>(s), OLESTR("cdef"));
  ASSERT_TRUE(SysReAllocStringLen(&s, s, 2));
  EXPECT_EQ(SysStringLen(s), 2u);
  EXPECT_EQ(std::basic_string<OLECHAR>(s), OLESTR("cd"));
  SysFreeString(s);
}

}  // namespace
