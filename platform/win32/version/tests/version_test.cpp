// Version information read from module files that are not loaded: the VS_VERSIONINFO layout, the
// fixed part, the translation table and ANSI texts, and the failures.
#include <cstring>
#include <string>
#include <vector>

#include "errhandlingapi.h"
#include "libloaderapi.h"
#include "scratch_prefix.h"
#include "win32personality.h"
#include "winver.h"

namespace {

// The API under test takes Windows paths, so the fixture's path is converted before it is handed
// over.
std::string WinFixture(const std::string& relative) {
  return win32p::ToWindowsPath(std::string(WIN32_FIXTURE_DIR) + "/" + relative);
}

class VersionTest : public ScratchPrefix {
 protected:
  // Sizes and fills a block in the order the API needs. The handle starts at 99, so finding 0
  // proves that the call wrote it. A file without version information gives an empty vector, which
  // callers must rule out before they index it. The checks are EXPECT because a gtest ASSERT
  // cannot be used in a function that returns a value.
  std::vector<unsigned char> Read(const std::string& file) {
    DWORD handle = 99;
    DWORD size = GetFileVersionInfoSizeA(file.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    std::vector<unsigned char> block(size);
    if (size) {
      EXPECT_TRUE(GetFileVersionInfoA(file.c_str(), 0, size, block.data()));
    }
    return block;
  }
};

TEST_F(VersionTest, FixedInfoOfAFileThatIsNotLoaded) {
  // Checked before and after the read: the first check shows the module was not loaded already,
  // the second that reading its version did not load it.
  ASSERT_EQ(GetModuleHandleA("fixture_a.dll"), nullptr);
  std::vector<unsigned char> block = Read(WinFixture("fixture_a.dll"));
  ASSERT_FALSE(block.empty());
  EXPECT_EQ(GetModuleHandleA("fixture_a.dll"), nullptr);

  // The genuine layout: wLength, wValueLength 52, wType 0, "VS_VERSION_INFO", fixed part at 40.
  uint16_t length = static_cast<uint16_t>(block[0] | (block[1] << 8));
  // Room for the block, a 4-byte marker and an ANSI area as long as the block: a wLength of 700
  // would give 1404.
  EXPECT_EQ(block.size(), 2u * length + 4);
  EXPECT_EQ(block[2] | (block[3] << 8), 52);
  EXPECT_EQ(block[4] | (block[5] << 8), 0);
  const char* key = "VS_VERSION_INFO";
  // Compares the low byte of each UTF-16 unit, terminator included. Sixteen units from offset 6
  // end at 38, and padding to a multiple of 4 puts the fixed part at 40.
  for (size_t i = 0; i <= std::strlen(key); ++i) EXPECT_EQ(block[6 + 2 * i], key[i]) << i;

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT size = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &size));
  // Binary values are handed out in place, so the pointer must lie inside the caller's own block.
  EXPECT_EQ(reinterpret_cast<unsigned char*>(fixed), block.data() + 40);
  EXPECT_EQ(size, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, static_cast<DWORD>(VS_FFI_SIGNATURE));
  EXPECT_EQ(fixed->dwStrucVersion, static_cast<DWORD>(VS_FFI_STRUCVERSION));
  // Two 16-bit numbers share each DWORD, the more significant one on top: 2013.5 here and 1.0 in
  // the LS half, together the 2013, 5, 1, 0 of the text.
  EXPECT_EQ(fixed->dwFileVersionMS, (2013u << 16) | 5u);
  EXPECT_EQ(fixed->dwFileVersionLS, 1u << 16);
  EXPECT_EQ(fixed->dwProductVersionMS, (2013u << 16) | 5u);
  EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translation), &size));
  // Binary values are measured in bytes: one pair of WORDs is 4. Written in hex the pair is 0409
  // and 04b0, the table name in the string paths of the next test.
  ASSERT_EQ(size, 4u);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 1200);
}

TEST_F(VersionTest, StringsComeBackAsAnsiTexts) {
  std::vector<unsigned char> block = Read(WinFixture("fixture_a.dll"));
  ASSERT_FALSE(block.empty());
  struct Case {
    const char* path;
    const char* text;
  } cases[] = {
      {"\\StringFileInfo\\040904b0\\FileDescription", "Fixture A"},      // "text\0"
      {"\\StringFileInfo\\040904B0\\fileversion", "2013, 5, 1, 0"},     // pieces, any letter case
      {"\\StringFileInfo\\040904b0\\Comments", "Gr\xfc\xdf dich"},     // Windows-1252
      {"StringFileInfo\\040904b0\\FileDescription", "Fixture A"},
  };
  for (const Case& c : cases) {
    char* text = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), c.path, reinterpret_cast<LPVOID*>(&text), &size)) << c.path;
    EXPECT_STREQ(text, c.text) << c.path;
    // Text sizes count characters with the terminator, so "Fixture A" reports 10.
    EXPECT_EQ(size, std::strlen(c.text) + 1) << c.path;
    // For a block of L bytes the midpoint is L + 2 and the ANSI area starts at L + 4, so a pointer
    // to the UTF-16 original would fall below the bound.
    EXPECT_GE(reinterpret_cast<unsigned char*>(text), block.data() + block.size() / 2) << "the ANSI copy";
  }
  // An unknown string, an unknown table, an unknown top-level name, and a step below a text, which
  // has no children to search.
  for (const char* missing : {"\\StringFileInfo\\040904b0\\Nothing", "\\StringFileInfo\\04070000\\FileDescription",
                              "\\Nothing", "\\StringFileInfo\\040904b0\\FileDescription\\Deeper"}) {
    LPVOID value = nullptr;
    UINT size = 0;
    // Cleared on each round, so that the error left by the previous path cannot satisfy the check.
    SetLastError(0);
    EXPECT_FALSE(VerQueryValueA(block.data(), missing, &value, &size)) << missing;
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND) << missing;
  }
}

TEST_F(VersionTest, FilesWithoutVersionInformation) {
  WriteText(Work() + "/text.dll", "just text, no module");
  struct Case {
    const char* what;
    std::string file;
    DWORD error;
  } cases[] = {
      {"missing file", Win("missing.dll"), ERROR_FILE_NOT_FOUND},
      {"no resources at all", WinFixture("fixture_plain.arx"), ERROR_RESOURCE_DATA_NOT_FOUND},
      {"resources but no version", WinFixture("Fixture_B.dll"), ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"not a module", Win("text.dll"), ERROR_RESOURCE_DATA_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // Nonzero at first, to show that the handle is cleared on failure too.
    DWORD handle = 5;
    SetLastError(0);
    EXPECT_EQ(GetFileVersionInfoSizeA(c.file.c_str(), &handle), 0u) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    EXPECT_EQ(handle, 0u) << c.what;
  }
  SetLastError(0);
  EXPECT_EQ(GetFileVersionInfoSizeA(nullptr, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(VersionTest, NullPointersAndShortBuffersAreHarmless) {
  std::string file = WinFixture("fixture_a.dll");
  DWORD size = GetFileVersionInfoSizeA(file.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  SetLastError(0);
  EXPECT_FALSE(GetFileVersionInfoA(file.c_str(), 0, size, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  std::vector<unsigned char> full(size);
  ASSERT_TRUE(GetFileVersionInfoA(file.c_str(), 0, size, full.data()));
  LPVOID value = nullptr;
  UINT length = 0;
  // The unary plus turns each lambda into a plain function pointer; without it the three would
  // have different types and could not share one list.
  for (auto call : {+[](LPCVOID b, LPVOID* v, PUINT l) { return VerQueryValueA(nullptr, "\\", v, l); },
                    +[](LPCVOID b, LPVOID* v, PUINT l) { return VerQueryValueA(b, nullptr, v, l); },
                    +[](LPCVOID b, LPVOID* v, PUINT l) { return VerQueryValueA(b, "\\", nullptr, l); }}) {
    SetLastError(0);
    EXPECT_FALSE(call(full.data(), &value, &length));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }

  // Buffers smaller than asked for: exactly sized heap blocks, so a read past them would show.
  DWORD resource = (size - 4) / 2;
  // The block's own length still leaves no room for a marker, so all five are cut short. 24 keeps
  // a root of 20 bytes, which ends inside its key; 9 and 2 keep a root length of 0.
  for (DWORD len : {resource, resource - 6, 24u, 9u, 2u}) {
    std::vector<unsigned char> block(len);
    ASSERT_TRUE(GetFileVersionInfoA(file.c_str(), 0, len, block.data())) << len;
    // The result is left unchecked because it depends on the length: the root survives a small cut
    // but not a cut through its key.
    VerQueryValueA(block.data(), "\\", &value, &length);
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\FileDescription", &value, &length)) << len;
  }
}

}  // namespace
