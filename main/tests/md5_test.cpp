#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Util/MD5.h"

namespace {

std::string Hex(const void* data, size_t length) {
  char out[33];
  EXPECT_EQ(0, MD5HexString(out, sizeof out, data, length));
  return out;
}

struct DigestCase {
  const char* input;
  const char* digest;
};

// The test suite of RFC 1321.
const DigestCase kRfcSuite[] = {
    {"", "D41D8CD98F00B204E9800998ECF8427E"},
    {"a", "0CC175B9C0F1B6A831C399E269772661"},
    {"abc", "900150983CD24FB0D6963F7D28E17F72"},
    {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
    {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "D174AB98D277D9F5A5611C2C9F419D9F"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57EDF4A22BE3C955AC49DA2E2107B67A"},
};

TEST(MD5, Rfc1321TestSuite) {
  for (const DigestCase& c : kRfcSuite) EXPECT_EQ(c.digest, Hex(c.input, strlen(c.input))) << c.input;
}

// Inputs around the padding boundaries, and one spanning many blocks.
TEST(MD5, PaddingBoundaries) {
  const struct {
    size_t length;
    const char* digest;
  } cases[] = {
      {55, "52C0E574E1198DE5FE3F8F11440DCB1B"}, {56, "46C9907FC908EE68B1E7B8E71286A518"},
      {63, "A62F6D59E837867693F042F5B8F5A236"}, {64, "7160B8FB5E9E4023D549C3971FBAEEAD"},
      {65, "70BD662E7AEFBDA85A0F7244167B7897"}, {1000, "10046F077F2082AC19676B8079F1CB1A"},
  };
  for (const auto& c : cases) {
    std::vector<unsigned char> data(c.length);
    for (size_t i = 0; i < c.length; ++i) data[i] = static_cast<unsigned char>(i * 7 + 3);
    EXPECT_EQ(c.digest, Hex(data.data(), data.size())) << c.length;
  }
}

TEST(MD5, ZeroLengthDoesNotReadData) {
  unsigned char digest[16];
  MD5Digest(digest, nullptr, 0);
  char out[33];
  const char dummy = 'x';
  ASSERT_EQ(0, MD5HexString(out, sizeof out, &dummy, 0));
  EXPECT_STREQ("D41D8CD98F00B204E9800998ECF8427E", out);
  EXPECT_EQ(0xD4, digest[0]);
  EXPECT_EQ(0x7E, digest[15]);
}

TEST(MD5, HexStringRefusesBadArguments) {
  char out[40];
  memset(out, '#', sizeof out);
  EXPECT_EQ(-1, MD5HexString(out, 32, "a", 1));
  EXPECT_EQ('#', out[0]) << "a buffer of 32 characters is left untouched";
  EXPECT_EQ(-1, MD5HexString(nullptr, 33, "a", 1));
  EXPECT_EQ(-1, MD5HexString(out, 33, nullptr, 1));
  EXPECT_EQ(0, MD5HexString(out, 33, "a", 1));
  EXPECT_EQ(32u, strlen(out));
}

}  // namespace
