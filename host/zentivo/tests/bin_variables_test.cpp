// Bin variables: sizing, filling from hexadecimal text, freeing, and every refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BinVariables.h"
#include "Status.h"

namespace zent {
namespace {

// Takes BinVariables through the life of a variable: SetSize has to come first and gives a zeroed
// buffer, SetData decodes hexadecimal text into it at a byte offset, Find shows the bytes, and
// Free makes the number unused again. Refused calls return kBinVariable and put a sentence into
// error, which the tests search for a fragment.
TEST(BinVariables, FillsChunksAtTheirOffsets) {
  BinVariables bins;
  std::string error;
  ASSERT_EQ(kOk, bins.SetSize(1, 5, error));
  ASSERT_EQ(kOk, bins.SetData(1, 0, "0aFF", error)) << error;
  ASSERT_EQ(kOk, bins.SetData(1, 3, "1020", error)) << error;
  ASSERT_NE(nullptr, bins.Find(1));
  // Two digits make one byte, in either case: "0aFF" fills bytes 0 and 1, "1020" fills bytes 3 and
  // 4, and byte 2 keeps the zero from SetSize.
  EXPECT_EQ((std::vector<unsigned char>{0x0A, 0xFF, 0x00, 0x10, 0x20}), *bins.Find(1));
  EXPECT_EQ(nullptr, bins.Find(0)) << "each number is its own variable";
  ASSERT_EQ(kOk, bins.SetSize(1, 2, error));
  EXPECT_EQ((std::vector<unsigned char>{0, 0}), *bins.Find(1)) << "sizing again clears";
  ASSERT_EQ(kOk, bins.Free(1, error));
  EXPECT_EQ(nullptr, bins.Find(1));
}

TEST(BinVariables, RefusesWithASentence) {
  const struct {
    const char* what;
    long number;
    long size;  // 0: not sized
    long offset;
    const char* hex;
    const char* fragment;
  } cases[] = {
      {"not sized", 0, 0, 0, "00", "has not been sized"},
      {"not hexadecimal", 0, 4, 0, "0G", "not hexadecimal: character 2"},
      {"odd length", 0, 4, 0, "ABC", "odd number"},
      {"empty", 0, 4, 0, "", "No data"},
      {"past the end", 0, 4, 2, "000000", "runs past its size: 3 bytes at offset 2 into 4"},
      {"negative offset", 0, 4, -1, "00", "runs past"},
      {"offset past the end", 0, 4, 5, "00", "runs past"},
      {"huge offset", 0, 4, 2147483647, "00", "runs past"},
      {"number out of range", 256, 0, 0, "00", "no bin variable 256"},
      {"negative number", -1, 0, 0, "00", "no bin variable -1"},
  };
  for (const auto& c : cases) {
    BinVariables bins;
    std::string error;
    // Rows with size 0 skip SetSize, so they meet either a number in range that has no buffer yet
    // or a number outside the range, such as 256.
    if (c.size > 0) {
      ASSERT_EQ(kOk, bins.SetSize(c.number, c.size, error)) << c.what;
    }
    EXPECT_EQ(kBinVariable, bins.SetData(c.number, c.offset, c.hex, error)) << c.what;
    EXPECT_NE(std::string::npos, error.find(c.fragment)) << c.what << ": " << error;
    if (c.size > 0) {
      // The buffer must also keep its length: 3 bytes at offset 2 would need 5, yet the size stays
      // 4.
      EXPECT_EQ(std::vector<unsigned char>(static_cast<size_t>(c.size), 0), *bins.Find(c.number))
          << c.what << ": nothing written";
    }
  }
}

TEST(BinVariables, RefusesBadSizesAndUnknownFrees) {
  BinVariables bins;
  std::string error;
  // The list needs elements of one type to be deduced, hence the L suffixes beside kMaxSize + 1,
  // which is one byte too many.
  for (long size : {0L, -5L, BinVariables::kMaxSize + 1}) {
    EXPECT_EQ(kBinVariable, bins.SetSize(0, size, error)) << size;
    EXPECT_NE(std::string::npos, error.find("not " + std::to_string(size))) << error;
  }
  EXPECT_EQ(kBinVariable, bins.Free(3, error));
  EXPECT_NE(std::string::npos, error.find("Bin variable 3 is not in use")) << error;
  // Number 3 was refused by Free just above and can still be sized afterwards.
  ASSERT_EQ(kOk, bins.SetSize(3, 1, error));
  ASSERT_EQ(kOk, bins.Free(3, error));
  EXPECT_EQ(kBinVariable, bins.Free(3, error)) << "freed twice";
}

}  // namespace
}  // namespace zent
