// Symbolic links seen through the Windows API: listed as reparse points, and removing one removes
// the link, never what it points at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "errhandlingapi.h"
#include "fileapi.h"
#include "scratch_prefix.h"
#include "winerror.h"

namespace {

class LinksTest : public ScratchPrefix {
 protected:
  void SetUp() override {
    ScratchPrefix::SetUp();
    std::filesystem::create_directories(Work() + "/target/inner");
    WriteText(Work() + "/target/inner/kept.txt", "kept");
    WriteText(Work() + "/file.txt", "file");
    std::filesystem::create_directory(Work() + "/dir");
    ASSERT_EQ(symlink((Work() + "/target").c_str(), (Work() + "/dir/folderlink").c_str()), 0);
    ASSERT_EQ(symlink((Work() + "/file.txt").c_str(), (Work() + "/dir/filelink").c_str()), 0);
    ASSERT_EQ(symlink((Work() + "/nowhere").c_str(), (Work() + "/dir/dangling").c_str()), 0);
  }

  DWORD Listed(const std::string& name) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(("dir\\" + name).c_str(), &data);
    EXPECT_NE(find, INVALID_HANDLE_VALUE) << name;
    if (find == INVALID_HANDLE_VALUE) return 0;
    FindClose(find);
    return data.dwFileAttributes;
  }
};

TEST_F(LinksTest, LinksAreListedAsReparsePointsOfTheirTargetsKind) {
  const struct {
    const char* name;
    DWORD attributes;
  } cases[] = {
      {"folderlink", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT},
      {"filelink", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT},
      {"dangling", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT},
  };
  for (const auto& c : cases) EXPECT_EQ(Listed(c.name), c.attributes) << c.name;

  // The same through a listing of the whole folder.
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA("dir\\*", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  int links = 0;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ++links;
  } while (FindNextFileA(find, &data));
  FindClose(find);
  EXPECT_EQ(links, 3);
}

TEST_F(LinksTest, RemovingALinkLeavesItsTarget) {
  // A folder link is removed as a folder even though its target is not empty.
  EXPECT_TRUE(RemoveDirectoryA("dir\\folderlink"));
  EXPECT_FALSE(std::filesystem::is_symlink(Work() + "/dir/folderlink"));
  EXPECT_EQ(ReadText(Work() + "/target/inner/kept.txt"), "kept");

  // A file link is no folder; it is deleted as a file.
  EXPECT_FALSE(RemoveDirectoryA("dir\\filelink"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));
  EXPECT_TRUE(DeleteFileA("dir\\filelink"));
  EXPECT_TRUE(DeleteFileA("dir\\dangling"));
  EXPECT_EQ(ReadText(Work() + "/file.txt"), "file");
  EXPECT_TRUE(std::filesystem::is_empty(Work() + "/dir"));

  // The real folder still refuses removal while it holds something.
  EXPECT_FALSE(RemoveDirectoryA("target\\inner"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_DIR_NOT_EMPTY));
}

// What temporary names rely on: a new file is never made through a link, not even one to
// nowhere, so that a name planted in the way is skipped.
TEST_F(LinksTest, ANewFileIsNotMadeThroughALink) {
  for (const char* name : {"dir\\dangling", "dir\\filelink"}) {
    HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(file, INVALID_HANDLE_VALUE) << name;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(Work() + "/nowhere"));
  EXPECT_EQ(ReadText(Work() + "/file.txt"), "file");
}

}  // namespace
