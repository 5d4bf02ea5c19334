// Removing a working folder with everything in it.
#include <gtest/gtest.h>

#include <windows.h>

#include <io.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "NativePath.h"

#include "Util/FileUtils.h"

namespace {

class FolderTree : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    ASSERT_NE(0u, GetTempPathA(MAX_PATH, temp));
    char name[MAX_PATH];
    ASSERT_NE(0u, GetTempFileNameA(temp, "tre", 0, name));
    ASSERT_TRUE(DeleteFileA(name));
    ASSERT_TRUE(CreateDirectoryA(name, nullptr));
    root = name;
  }
  void TearDown() override { RemoveFolderTree(root.c_str()); }

  static void MakeFile(const std::string& path, bool readOnly = false) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << path;
    DWORD written = 0;
    WriteFile(file, "data", 4, &written, nullptr);
    CloseHandle(file);
    if (readOnly) {
      ASSERT_EQ(0, _chmod(path.c_str(), _S_IREAD));
    }
  }
  static bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

  std::string root;
};

TEST_F(FolderTree, RemovesReadOnlyFilesAndNestedFolders) {
  MakeFile(root + "\\plain.txt");
  MakeFile(root + "\\locked.txt", true);
  ASSERT_TRUE(CreateDirectoryA((root + "\\sub").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((root + "\\sub\\deeper").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((root + "\\empty").c_str(), nullptr));
  MakeFile(root + "\\sub\\deeper\\locked.bin", true);
  MakeFile(root + "\\sub\\a.xml");
  EXPECT_NE(0, RemoveFolderTree(root.c_str()));
  EXPECT_FALSE(Exists(root));
}

TEST_F(FolderTree, LinksGoButNotWhatTheyPointAt) {
  const std::string unixRoot = NativePath(root);
  const std::filesystem::path outside = unixRoot + ".outside";
  std::filesystem::create_directories(outside / "inner");
  std::ofstream(outside / "inner" / "kept.txt") << "kept";
  std::ofstream(outside / "file.txt") << "file";
  ASSERT_TRUE(CreateDirectoryA((root + "\\sub").c_str(), nullptr));
  std::filesystem::create_directory_symlink(outside, unixRoot + "/folder-link");
  std::filesystem::create_directory_symlink(outside / "inner", unixRoot + "/sub/inner-link");
  std::filesystem::create_symlink(outside / "file.txt", unixRoot + "/file-link");
  std::filesystem::create_symlink(outside / "nowhere", unixRoot + "/dangling-link");

  EXPECT_NE(0, RemoveFolderTree(root.c_str()));
  EXPECT_FALSE(Exists(root));
  EXPECT_TRUE(std::filesystem::exists(outside / "inner" / "kept.txt"));
  EXPECT_TRUE(std::filesystem::exists(outside / "file.txt"));
  std::filesystem::remove_all(outside);
}

TEST_F(FolderTree, NothingToRemoveGivesZero) {
  EXPECT_EQ(0, RemoveFolderTree(nullptr));
  EXPECT_EQ(0, RemoveFolderTree(""));
  EXPECT_EQ(0, RemoveFolderTree((root + "\\missing").c_str()));
  EXPECT_TRUE(Exists(root));
  EXPECT_NE(0, RemoveFolderTree(root.c_str())) << "an empty folder goes";
}

TEST_F(FolderTree, EntriesBeyondTheLongestPathAreSkipped) {
  // The folder's own path fits; "short" inside it does too, the long name does not.
  std::string folder = root + "\\";
  folder += std::string(MAX_PATH - 20 - folder.size(), 'f');
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder.size();
  MakeFile(folder + "\\short");
  const std::string unixFolder = NativePath(folder);
  const std::string longFile = unixFolder + "/" + std::string(30, 'n');
  std::ofstream(longFile) << "x";
  ASSERT_TRUE(std::filesystem::exists(longFile));

  EXPECT_EQ(0, RemoveFolderTree(folder.c_str()));
  EXPECT_FALSE(Exists(folder + "\\short"));
  EXPECT_TRUE(std::filesystem::exists(longFile)) << "skipped, not cut to another name";
  EXPECT_TRUE(Exists(folder));
  std::filesystem::remove_all(unixFolder);
}

}  // namespace
