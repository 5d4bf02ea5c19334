// Unpacking gzip downloads: the output for plain, gzip and damaged input, judged against zlib's
// own gzread loop over the same bytes, the size limits, and the failures with their messages.
#include <gtest/gtest.h>

#include <windows.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "NativePath.h"

#ifndef _WIN32
#include <win32personality.h>
#endif

#include "CadRuntimeTest.h"
#include "Util/FileUtils.h"
#include "GzipText.h"

namespace {

const char kPluginKey[] = "Software\\Vornhale\\Vornweb\\General\\Settings";

// Data that compresses, yet spans many reads and the reader's buffers.
std::string Sample(size_t size) {
  std::string text;
  for (unsigned i = 0; text.size() < size; ++i) text += "record " + std::to_string(i * 2654435761u) + ";\n";
  text.resize(size);
  return text;
}

class Decompress : public CadRuntimeTest {
 protected:
  void SetUp() override {
    CadRuntimeTest::SetUp();
    char temp[MAX_PATH];
    ASSERT_NE(0u, GetTempPathA(MAX_PATH, temp));
    folder = std::string(temp) + "unpack";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  }
  void TearDown() override {
    RemoveFolderTree(folder.c_str());
    CadRuntimeTest::TearDown();
  }

  std::string Path(const std::string& name) const { return folder + "\\" + name; }
  static std::string Unix(const std::string& windowsPath) { return NativePath(windowsPath); }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(Unix(Path(name)), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(Unix(Path(name)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // zlib's own reading of the file: 1024-byte gzread calls until one gives 0 or less.
  static int ZlibRead(const std::string& unixPath, std::string* data) {
    gzFile file = gzopen(unixPath.c_str(), "rb");
    if (file == nullptr) return -100;
    char buffer[1024];
    int got;
    while ((got = gzread(file, buffer, sizeof buffer)) > 0) data->append(buffer, static_cast<size_t>(got));
    // A member cut short shows only as the close's Z_BUF_ERROR; it counts as a read error.
    const int closed = gzclose(file);
    return got == 0 && closed == Z_BUF_ERROR ? -1 : got;
  }

  std::string folder;
};

TEST_F(Decompress, GivesWhatGzreadGives) {
  const std::string plain = Sample(300 * 1024);
  const std::string packed = Gzip(plain);
  std::string corrupt = packed;
  corrupt[corrupt.size() / 2] ^= 0x55;
  std::string badCheck = packed;
  badCheck[badCheck.size() - 6] ^= 0x01;  // the stored CRC
  const struct {
    const char* what;
    std::string input;
    int result;
    std::string output;  // the whole output, when known and the result is 0
  } cases[] = {
      {"plain input", "not compressed at all\n", 0, "not compressed at all\n"},
      {"empty input", "", 0, ""},
      {"one magic byte", "\x1F", 0, "\x1F"},
      {"gzip", packed, 0, plain},
      {"an empty member", Gzip(""), 0, ""},
      {"two members", packed + Gzip("tail"), 0, plain + "tail"},
      {"bytes after the member", packed + "trailing bytes", 0, plain},
      {"cut inside the data", packed.substr(0, packed.size() / 2), -6, ""},
      {"cut before the trailer", packed.substr(0, packed.size() - 4), -6, ""},
      {"magic bytes alone", "\x1F\x8B", -6, ""},
      {"corrupt data", corrupt, -6, ""},
      {"wrong check value", badCheck, -6, ""},
      {"magic then no gzip header", "\x1F\x8Bxyz", -6, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("in.gz", c.input);
    Write("out", "old content that must go");
    printed.clear();
    EXPECT_EQ(c.result, DecompressFile(Path("in.gz").c_str(), Path("out").c_str()));
    const std::string output = Read("out");
    std::string expected;
    const int zlibLast = ZlibRead(Unix(Path("in.gz")), &expected);
    EXPECT_EQ(c.result < 0, zlibLast < 0) << "zlib's last gzread gave " << zlibLast;
    if (c.result == 0) {
      EXPECT_EQ(expected, output) << "as gzread";
      if (!c.output.empty()) {
        EXPECT_EQ(c.output, output);
      }
      EXPECT_EQ("", printed);
    } else {
      // Part of a file is no file: nothing of it stays, nor of the earlier output.
      EXPECT_FALSE(std::filesystem::exists(Unix(Path("out"))));
      EXPECT_EQ("Vornhale Zentivo plugin: Failed to fogzreadpen file " + Path("in.gz") + "\n", printed);
    }
  }
}

// Unpacking stops at the size limit and at the ratio to the packed size (with a floor for small
// files), fails as a write that cannot be made, and leaves no output behind.
TEST_F(Decompress, TheSizeLimitsStopAnUnpackingThatGrowsTooLarge) {
  const size_t kMiB = 1024 * 1024;
  const std::string records = Sample(2 * kMiB);
  const std::string zeros(2 * kMiB, '\0');
  const struct {
    const char* what;
    std::string plain;
    bool packed;
    const char* setting;  // set to `value` in the plug-in's settings, if any
    DWORD value;
    int result;
    std::string printed;  // after the title and "Unpacking stopped: <out> would be larger than "
  } cases[] = {
      {"within both limits", records, true, nullptr, 0, 0, ""},
      {"over the size limit", records, true, "UnpackedSizeLimitMiB", 1, -5,
       "1 MiB (the setting UnpackedSizeLimitMiB raises the limit).\n"},
      {"plain input over the size limit", records, false, "UnpackedSizeLimitMiB", 1, -5,
       "1 MiB (the setting UnpackedSizeLimitMiB raises the limit).\n"},
      {"no size limit", records, true, "UnpackedSizeLimitMiB", 0, 0, ""},
      {"over the ratio", zeros, true, nullptr, 0, -5,
       "1 MiB, 100 times the packed size and at least 1 MiB (the setting UnpackedSizeRatio raises the limit).\n"},
      {"no ratio", zeros, true, "UnpackedSizeRatio", 0, 0, ""},
      {"a small file above the ratio", zeros.substr(0, kMiB), true, nullptr, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RegDeleteTreeA(HKEY_CURRENT_USER, kPluginKey);
    if (c.setting != nullptr) {
      HKEY key = nullptr;
      ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kPluginKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                               &key, nullptr));
      RegSetValueExA(key, c.setting, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.value), sizeof c.value);
      RegCloseKey(key);
    }
    Write("in.gz", c.packed ? Gzip(c.plain) : c.plain);
    printed.clear();
    EXPECT_EQ(c.result, DecompressFile(Path("in.gz").c_str(), Path("out").c_str()));
    if (c.result == 0) {
      EXPECT_TRUE(c.plain == Read("out"));
      EXPECT_EQ("", printed);
    } else {
      EXPECT_FALSE(std::filesystem::exists(Unix(Path("out"))));
      EXPECT_EQ("Vornhale Zentivo plugin: Unpacking stopped: " + Path("out") + " would be larger than " + c.printed,
                printed);
    }
  }
  RegDeleteTreeA(HKEY_CURRENT_USER, kPluginKey);
}

#ifndef _WIN32
// The system refuses a write of the output (a full disk): the unpacking fails, says so and leaves
// no part of the file, whichever of the writes is refused. The refusal is made by our
// personality's fault switch, which Windows has not.
TEST_F(Decompress, AWriteThatTheSystemRefusesFailsTheUnpacking) {
  const std::string plain = Sample(3 * 1024 * 1024);  // several writes of the copy loop
  Write("in.gz", Gzip(plain));
  for (unsigned long n : {1ul, 2ul, 3ul}) {
    SCOPED_TRACE(n);
    printed.clear();
    ASSERT_TRUE(win32p::SetFault("file-write", n));
    const int result = DecompressFile(Path("in.gz").c_str(), Path("out").c_str());
    win32p::SetFault("", 0);
    EXPECT_EQ(-5, result);
    EXPECT_EQ("Vornhale Zentivo plugin: Failed to fwrite to file " + Path("out") + "\n", printed);
    EXPECT_FALSE(std::filesystem::exists(Unix(Path("out"))));
  }
}
#endif  // _WIN32

TEST_F(Decompress, FailuresAreReportedWithTheirNames) {
  Write("in.gz", Gzip("x"));
  ASSERT_TRUE(CreateDirectoryA(Path("sub").c_str(), nullptr));
  const std::string in = Path("in.gz"), out = Path("out"), sub = Path("sub"), lost = Path("missing\\out");
  const struct {
    const char* input;
    const char* output;
    int result;
    std::string message;
  } cases[] = {
      {nullptr, out.c_str(), -1, "Vornhale Zentivo plugin: Failed to DecompressFile infilename == NULL\n"},
      {in.c_str(), nullptr, -2, "Vornhale Zentivo plugin: Failed to DecompressFile outfilename == NULL\n"},
      {nullptr, nullptr, -1, "Vornhale Zentivo plugin: Failed to DecompressFile infilename == NULL\n"},
      {"Z:\\no\\such\\file.gz", out.c_str(), -3, "Vornhale Zentivo plugin: Failed to gzopen file Z:\\no\\such\\file.gz\n"},
      {sub.c_str(), out.c_str(), -3, "Vornhale Zentivo plugin: Failed to gzopen file " + sub + "\n"},
      {in.c_str(), lost.c_str(), -4, "Vornhale Zentivo plugin: Failed to fopen file " + lost + "\n"},
      {in.c_str(), sub.c_str(), -4, "Vornhale Zentivo plugin: Failed to fopen file " + sub + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    printed.clear();
    EXPECT_EQ(c.result, DecompressFile(c.input, c.output));
    EXPECT_EQ(c.message, printed);
  }
  EXPECT_FALSE(std::filesystem::exists(Unix(out))) << "no output without an input";
  // The input is closed again: it can be deleted at once.
  ASSERT_EQ(0, DecompressFile(in.c_str(), out.c_str()));
  EXPECT_TRUE(DeleteFileA(in.c_str()));
  EXPECT_TRUE(DeleteFileA(out.c_str()));
}

}  // namespace
