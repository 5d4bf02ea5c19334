// Writing in blocks on a helper thread: every block lands in order, whole, however the ring
// wraps; a failed write is reported by Finish and the blocks after it are not written.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TempFile.h"
#include "Util/BlockWriter.h"

namespace {

class Blocks : public TempFile {
 protected:
  // Hands over `sizes` (the last one as the last block), block k filled with the letter 'a' + k.
  static BlockWriter::Outcome WriteBlocks(HANDLE file, const std::vector<size_t>& sizes, std::string* expected) {
    BlockWriter writer(file);
    EXPECT_TRUE(writer.Ready());
    for (size_t k = 0; k < sizes.size(); ++k) {
      char* block = writer.Block();
      std::fill(block, block + sizes[k], char('a' + k % 26));
      expected->append(sizes[k], char('a' + k % 26));
      writer.Submit(sizes[k], k + 1 == sizes.size());
    }
    return writer.Finish();
  }
};

TEST_F(Blocks, EveryBlockLandsInOrder) {
  const size_t full = BlockWriter::kBlockSize;
  const struct {
    const char* name;
    std::vector<size_t> sizes;
  } cases[] = {
      {"one small block", {17}},
      {"an empty last block", {full, 0}},
      {"the ring wraps twice", {full, full, full, full, full, full, full, full, full, 4097}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::string expected;
    EXPECT_EQ(BlockWriter::Written, WriteBlocks(file, c.sizes, &expected));
    CloseHandle(file);
    EXPECT_TRUE(ReadBytes() == expected) << ReadBytes().size() << " bytes of " << expected.size();
  }
}

TEST_F(Blocks, AFailedWriteIsReportedAndStopsTheWriting) {
  const size_t full = BlockWriter::kBlockSize;
  for (const std::vector<size_t>& sizes : {std::vector<size_t>{100}, std::vector<size_t>(7, full)}) {
    SCOPED_TRACE(sizes.size());
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::string expected;
    EXPECT_EQ(BlockWriter::WriteFailed, WriteBlocks(file, sizes, &expected));
    CloseHandle(file);
    EXPECT_EQ("", ReadBytes());
  }
}

// A writer given up before its end waits for the helper: nothing writes to a closed file.
TEST_F(Blocks, AWriterLeftEarlyIsGoneWithItsHelper) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  {
    BlockWriter writer(file);
    for (int k = 0; k < 6; ++k) {
      char* block = writer.Block();
      std::fill(block, block + BlockWriter::kBlockSize, 'z');
      writer.Submit(BlockWriter::kBlockSize, false);
    }
  }
  CloseHandle(file);
  EXPECT_EQ(6 * BlockWriter::kBlockSize, ReadBytes().size());
}

}  // namespace
