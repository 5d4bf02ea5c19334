// Files and folders through the Windows API: dispositions, sharing, handles, attributes,
// listing, temporary names and the errors Windows gives.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "errhandlingapi.h"
#include "fileapi.h"
#include "scratch_prefix.h"
#ifdef _WIN32
#include <io.h>  // _chmod
#else
#include "win32crt.h"
#include "win32personality.h"
#endif
#include "winbase.h"
#include "winerror.h"

namespace {

class FilesTest : public ScratchPrefix {
 protected:
  HANDLE Open(const std::string& name, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0) {
    return CreateFileA(name.c_str(), access, share, nullptr, disposition, flags, nullptr);
  }

  std::string ReadAll(HANDLE file) {
    std::string text;
    char buffer[64];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) text.append(buffer, got);
    return text;
  }

  bool Write(HANDLE file, const std::string& text) {
    DWORD written = 0;
    return WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
  }

  std::vector<std::string> List(const std::string& pattern, DWORD* error = nullptr) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
      if (error) *error = GetLastError();
      return names;
    }
    do names.push_back(data.cFileName);
    while (FindNextFileA(find, &data));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(find));
    return names;
  }
};

TEST_F(FilesTest, WrittenBytesAreReadBack) {
  HANDLE file = Open("note.txt", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(Write(file, "hello, world"));
  DWORD high = 99;
  EXPECT_EQ(GetFileSize(file, &high), 12u);
  EXPECT_EQ(high, 0u);
  EXPECT_EQ(SetFilePointer(file, 7, nullptr, FILE_BEGIN), 7u);
  EXPECT_EQ(ReadAll(file), "world");
  DWORD got = 5;
  EXPECT_TRUE(ReadFile(file, &got, 4, &got, nullptr));  // at the end: success with 0 bytes
  EXPECT_EQ(got, 0u);
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_EQ(ReadText(Work() + "/note.txt"), "hello, world");
}

TEST_F(FilesTest, DispositionsCreateTruncateOrRefuseAsOnWindows) {
  struct Case {
    DWORD disposition;
    bool existsBefore;
    bool opens;
    DWORD error;
    const char* contentAfter;  // null: no file
  } cases[] = {
      {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
  };
  for (const auto& c : cases) {
    const std::string unixPath = Work() + "/case.txt";
    unlink(unixPath.c_str());
    if (c.existsBefore) WriteText(unixPath, "old");
    SetLastError(12345);
    HANDLE file = Open("case.txt", GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
    SCOPED_TRACE("disposition " + std::to_string(c.disposition) + (c.existsBefore ? " on a file" : " on nothing"));
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens);
    EXPECT_EQ(GetLastError(), c.error);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    EXPECT_EQ(access(unixPath.c_str(), F_OK) == 0, c.contentAfter != nullptr);
    if (c.contentAfter) { EXPECT_EQ(ReadText(unixPath), c.contentAfter); }
  }
}

TEST_F(FilesTest, ShareModesDecideWhetherAFileOpensTwice) {
  WriteText(Work() + "/shared.txt", "keep");
  struct Case {
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
  } cases[] = {
      {GENERIC_READ, 0, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},
      {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, false},  // the second denies the writer
      {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
       true},
      {GENERIC_READ, 0, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, true},  // attributes only
      {0, 0, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
  };
  for (const auto& c : cases) {
    HANDLE first = Open("shared.txt", c.firstAccess, c.firstShare, OPEN_EXISTING);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    // Through another spelling of the same file, too.
    HANDLE second = Open(Win("SHARED.TXT"), c.secondAccess, c.secondShare, OPEN_EXISTING);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens)
        << std::hex << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/" << c.secondShare;
    if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
    else EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    CloseHandle(first);
  }
  // A refused CREATE_ALWAYS leaves the contents alone; after the close it succeeds.
  HANDLE holder = Open("shared.txt", GENERIC_READ, 0, OPEN_EXISTING);
  EXPECT_EQ(Open("shared.txt", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(ReadText(Work() + "/shared.txt"), "keep");
  EXPECT_FALSE(DeleteFileA("shared.txt"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
  CloseHandle(holder);
  HANDLE writer = Open("shared.txt", GENERIC_WRITE, 0, CREATE_ALWAYS);
  EXPECT_NE(writer, INVALID_HANDLE_VALUE);
  CloseHandle(writer);
  // Sharing deletion lets the file go while it is open.
  HANDLE lenient = Open("shared.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
  ASSERT_NE(lenient, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(DeleteFileA("shared.txt"));
  CloseHandle(lenient);
}

TEST_F(FilesTest, BadHandlesAreReportedNotFollowed) {
  HANDLE closed = Open("h.txt", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(closed, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(CloseHandle(closed));
  int local = 0;
  const HANDLE bad[] = {closed, INVALID_HANDLE_VALUE, nullptr, reinterpret_cast<HANDLE>(0x12345),
                        reinterpret_cast<HANDLE>(&local), reinterpret_cast<HANDLE>(intptr_t(1))};
  for (HANDLE handle : bad) {
    char buffer[4];
    DWORD count = 7;
    SetLastError(0);
    EXPECT_FALSE(ReadFile(handle, buffer, sizeof buffer, &count, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(WriteFile(handle, buffer, sizeof buffer, &count, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_EQ(GetFileSize(handle, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(handle));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(FindClose(handle));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  }
}

TEST_F(FilesTest, HandlesOnlyDoWhatTheyWereOpenedFor) {
  HANDLE writer = Open("rw.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_NEW);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  char buffer[4];
  DWORD count;
  EXPECT_FALSE(ReadFile(writer, buffer, sizeof buffer, &count, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  HANDLE reader = Open("rw.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteFile(reader, "x", 1, &count, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(ReadFile(reader, nullptr, 4, &count, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(ReadFile(reader, buffer, 4, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  CloseHandle(reader);
  CloseHandle(writer);
}

TEST_F(FilesTest, ReadOnlyFilesRefuseWritingAndDeleting) {
  WriteText(Work() + "/ro.txt", "data");
  ASSERT_TRUE(SetFileAttributesA("ro.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesA("ro.txt"), DWORD(FILE_ATTRIBUTE_READONLY));  // the attributes are replaced
  struct stat st;
  ASSERT_EQ(stat((Work() + "/ro.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u);

  for (DWORD disposition : {DWORD(OPEN_EXISTING), DWORD(CREATE_ALWAYS), DWORD(TRUNCATE_EXISTING)}) {
    EXPECT_EQ(Open("ro.txt", GENERIC_WRITE, 0, disposition), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  }
  HANDLE reader = Open("ro.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  CloseHandle(reader);
  EXPECT_FALSE(DeleteFileA("ro.txt"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_EQ(ReadText(Work() + "/ro.txt"), "data");

  ASSERT_TRUE(SetFileAttributesA("ro.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesA("ro.txt"), DWORD(FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileA("ro.txt"));
}

TEST_F(FilesTest, AttributesReportFoldersFilesAndTheArchiveBit) {
  std::filesystem::create_directory(Work() + "/folder");
  HANDLE file = Open("new.txt", GENERIC_WRITE, 0, CREATE_NEW);
  CloseHandle(file);
  EXPECT_EQ(GetFileAttributesA("folder"), DWORD(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(GetFileAttributesA("new.txt"), DWORD(FILE_ATTRIBUTE_ARCHIVE));  // a new file is not backed up
  ASSERT_TRUE(SetFileAttributesA("new.txt", FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetFileAttributesA("NEW.TXT"), DWORD(FILE_ATTRIBUTE_HIDDEN));
  // Writing marks it as changed again.
  file = Open("new.txt", GENERIC_WRITE, 0, OPEN_EXISTING);
  ASSERT_TRUE(Write(file, "x"));
  CloseHandle(file);
  EXPECT_EQ(GetFileAttributesA("new.txt"), DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));

  struct Case {
    const char* path;
    DWORD error;
  } missing[] = {{"absent.txt", ERROR_FILE_NOT_FOUND},
                 {"absent\\file.txt", ERROR_PATH_NOT_FOUND},
                 {"C:\\autoexec.bat", ERROR_PATH_NOT_FOUND},
                 {nullptr, ERROR_INVALID_PARAMETER}};
  for (const auto& c : missing) {
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesA(c.path), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), c.error) << (c.path ? c.path : "(null)");
  }
}

TEST_F(FilesTest, OverwritingTakesTheNewAttributesAndDeleteOnCloseRemoves) {
  WriteText(Work() + "/hidden.txt", "secret");
  ASSERT_TRUE(SetFileAttributesA("hidden.txt", FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(Open("hidden.txt", GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  HANDLE file = Open("hidden.txt", GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(Write(file, "new"));  // the handle writes although the file is read-only now
  CloseHandle(file);
  EXPECT_EQ(GetFileAttributesA("hidden.txt"),
            DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(ReadText(Work() + "/hidden.txt"), "new");

  file = Open("scratch.tmp", GENERIC_WRITE, 0, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_NE(GetFileAttributesA("scratch.tmp"), INVALID_FILE_ATTRIBUTES);
  CloseHandle(file);
  EXPECT_EQ(GetFileAttributesA("scratch.tmp"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FilesTest, OpeningFailuresGiveTheWindowsErrors) {
  std::filesystem::create_directory(Work() + "/folder");
  const std::string tooLong = Win() + "\\" + std::string(MAX_PATH, 'n');
  struct Case {
    const char* path;
    DWORD disposition;
    DWORD error;
  } cases[] = {
      {"C:\\file.txt", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {"nofolder\\file.txt", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {"folder", OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"folder", CREATE_NEW, ERROR_FILE_EXISTS},
      {tooLong.c_str(), CREATE_ALWAYS, ERROR_FILENAME_EXCED_RANGE},
      {nullptr, OPEN_EXISTING, ERROR_INVALID_PARAMETER},
      {"x.txt", 0, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(CreateFileA(c.path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error) << (c.path ? c.path : "(null)");
  }
}

TEST_F(FilesTest, FoldersAreCreatedAndRemovedWithWindowsErrors) {
  EXPECT_TRUE(CreateDirectoryA("made", nullptr));
  EXPECT_FALSE(CreateDirectoryA("MADE", nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(CreateDirectoryA("no\\such", nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
  WriteText(Work() + "/made/inner.txt", "x");
  EXPECT_FALSE(RemoveDirectoryA("made"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_DIR_NOT_EMPTY));
  EXPECT_FALSE(RemoveDirectoryA("made\\inner.txt"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));
  EXPECT_FALSE(RemoveDirectoryA("gone"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(DeleteFileA("made"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(DeleteFileA("made\\INNER.txt"));
  EXPECT_TRUE(RemoveDirectoryA("Made"));
  EXPECT_FALSE(DeleteFileA("made\\inner.txt"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

class FindTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    std::filesystem::create_directory(Work() + "/dir");
    std::filesystem::create_directory(Work() + "/dir/sub");
    for (const char* name : {"a.txt", "B.TXT", "c.doc", "abc", "x", "a.txt.bak", "caf\xC3\xA9.txt"}) {
      WriteText(Work() + "/dir/" + name, name);
    }
  }
};

TEST_F(FindTest, PatternsFollowTheWindowsWildcardRules) {
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"dir\\*", {".", "..", "a.txt", "a.txt.bak", "abc", "B.TXT", "c.doc", "caf\xE9.txt", "sub", "x"}},
      {"dir\\*.*", {".", "..", "a.txt", "a.txt.bak", "abc", "B.TXT", "c.doc", "caf\xE9.txt", "sub", "x"}},
      {"dir\\*.txt", {"a.txt", "B.TXT", "caf\xE9.txt"}},
      {"dir\\A*", {"a.txt", "a.txt.bak", "abc"}},
      {"dir\\a*.TXT", {"a.txt"}},
      {"dir\\?", {"x"}},
      {"dir\\?.txt", {"a.txt", "B.TXT"}},
      {"dir\\ab?", {"abc"}},
      {"dir\\*.", {".", "..", "abc", "sub", "x"}},
      {"dir\\CAF\xC9.TXT", {"caf\xE9.txt"}},
      {"Z:dir\\c.*", {"c.doc"}},
  };
  for (const auto& c : cases) EXPECT_EQ(List(c.pattern), c.names) << c.pattern;
}

TEST_F(FindTest, EntriesCarryAttributesSizesAndTimes) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((Win("dir") + "\\c.doc").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, "c.doc");
  EXPECT_EQ(data.dwFileAttributes, DWORD(FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  const uint64_t written = uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
#ifdef _WIN32
  WIN32_FILE_ATTRIBUTE_DATA attributes;
  ASSERT_TRUE(GetFileAttributesExA((Win("dir") + "\\c.doc").c_str(), GetFileExInfoStandard, &attributes));
  EXPECT_EQ(written, uint64_t(attributes.ftLastWriteTime.dwHighDateTime) << 32 | attributes.ftLastWriteTime.dwLowDateTime);
#else
  struct stat st;
  ASSERT_EQ(stat((Work() + "/dir/c.doc").c_str(), &st), 0);
  EXPECT_EQ(written, (uint64_t(st.st_mtim.tv_sec) + 11644473600ull) * 10000000ull + st.st_mtim.tv_nsec / 100);
#endif
  EXPECT_FALSE(FindNextFileA(find, &data));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
  EXPECT_FALSE(CloseHandle(find));  // a search handle is closed by FindClose
  EXPECT_TRUE(FindClose(find));
  EXPECT_FALSE(FindClose(find));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

  find = FindFirstFileA("dir\\s*", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, DWORD(FILE_ATTRIBUTE_DIRECTORY));
  FindClose(find);
}

TEST_F(FindTest, SearchFailuresGiveTheWindowsErrors) {
  struct Case {
    const char* pattern;
    DWORD error;
  } cases[] = {
      {"dir\\nothing*", ERROR_FILE_NOT_FOUND}, {"dir\\", ERROR_FILE_NOT_FOUND},
      {"nodir\\*", ERROR_PATH_NOT_FOUND},      {"C:\\*", ERROR_PATH_NOT_FOUND},
      {"dir\\a.txt\\*", ERROR_DIRECTORY},
  };
  for (const auto& c : cases) {
    DWORD error = 0;
    EXPECT_TRUE(List(c.pattern, &error).empty()) << c.pattern;
    EXPECT_EQ(error, c.error) << c.pattern;
  }
  WIN32_FIND_DATAA data;
  EXPECT_EQ(FindFirstFileA(nullptr, &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  HANDLE file = Open("dir\\x", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_FALSE(FindNextFileA(file, &data));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  CloseHandle(file);
}

TEST_F(FindTest, TheRootHasNoDotEntries) {
  std::vector<std::string> names = List("Z:\\*");
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(std::count(names.begin(), names.end(), "."), 0);
  EXPECT_NE(std::find(names.begin(), names.end(), "tmp"), names.end());
}

// Removing a tree the way the plug-in does: list, make read-only files writable, delete.
int RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  do {
    std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    std::string path = folder + "\\" + name;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      RemoveTree(path);
      RemoveDirectoryA(path.c_str());
    } else {
      if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) _chmod(path.c_str(), _S_IWRITE);
      DeleteFileA(path.c_str());
    }
  } while (FindNextFileA(find, &data));
  if (GetLastError() != ERROR_NO_MORE_FILES) {
    FindClose(find);
    return 0;
  }
  FindClose(find);
  return RemoveDirectoryA(folder.c_str());
}

TEST_F(FindTest, ATreeWithReadOnlyFilesCanBeRemoved) {
  std::filesystem::create_directories(Work() + "/dir/sub/deeper");
  WriteText(Work() + "/dir/sub/deeper/locked.txt", "x");
  ASSERT_TRUE(SetFileAttributesA("dir\\sub\\deeper\\locked.txt", FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(SetFileAttributesA("dir\\x", FILE_ATTRIBUTE_READONLY));
  EXPECT_NE(RemoveTree(Win("dir")), 0);
  EXPECT_FALSE(std::filesystem::exists(Work() + "/dir"));
  EXPECT_EQ(RemoveTree(Win("dir")), 0);
}

#ifndef _WIN32  // where our personality keeps the temporary folder
TEST_F(FilesTest, TempPathComesFromTmpTempOrThePrefix) {
  char buffer[MAX_PATH + 1];
  // Nothing set: a private folder under the prefix.
  DWORD length = GetTempPathA(sizeof buffer, buffer);
  ASSERT_GT(length, 0u);
  std::string path(buffer, length);
  EXPECT_EQ(path.back(), '\\');
  std::string unixPath;
  ASSERT_TRUE(win32p::ToUnixPath(path.c_str(), unixPath, nullptr));
  EXPECT_EQ(unixPath.rfind(Prefix() + "/users/", 0), 0u) << unixPath;
  struct stat st;
  ASSERT_EQ(stat(unixPath.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Too small a buffer: the size needed, terminator included.
  EXPECT_EQ(GetTempPathA(length, buffer), length + 1);

  std::filesystem::create_directory(Work() + "/TempFolder");
  setenv("TEMP", (Work() + "/TempFolder").c_str(), 1);  // a Unix path
  EXPECT_EQ(std::string(buffer, GetTempPathA(sizeof buffer, buffer)), Win("TempFolder") + "\\");
  setenv("TMP", (Win() + "\\tempfolder").c_str(), 1);  // a Windows path, in any case
  EXPECT_EQ(std::string(buffer, GetTempPathA(sizeof buffer, buffer)), Win("TempFolder") + "\\");
}
#endif

TEST_F(FilesTest, TempFileNamesAreUniqueAndCreatedOnlyForNumberZero) {
  const std::string folder = Win();
  char first[MAX_PATH], second[MAX_PATH];
  UINT a = GetTempFileNameA(folder.c_str(), "Vornweb", 0, first);
  UINT b = GetTempFileNameA((folder + "\\").c_str(), "Vornweb", 0, second);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(std::string(first), std::string(second));
  char expected[MAX_PATH];
  std::snprintf(expected, sizeof expected, "%s\\Vor%X.tmp", folder.c_str(), a);
  EXPECT_STREQ(first, expected);
  EXPECT_NE(GetFileAttributesA(first), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesA(second), INVALID_FILE_ATTRIBUTES);

  char named[MAX_PATH];
  EXPECT_EQ(GetTempFileNameA(folder.c_str(), "pq", 0x1A2B, named), 0x1A2Bu);
  EXPECT_EQ(std::string(named), folder + "\\pq1A2B.tmp");
  EXPECT_EQ(GetFileAttributesA(named), INVALID_FILE_ATTRIBUTES);

  EXPECT_EQ(GetTempFileNameA((folder + "\\missing").c_str(), "x", 0, named), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(GetTempFileNameA(nullptr, "x", 0, named), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetTempFileNameA(std::string(MAX_PATH - 10, 'p').c_str(), "x", 0, named), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_BUFFER_OVERFLOW));
}

TEST_F(FilesTest, CopyAndMoveKeepContentsAndRefuseExistingTargets) {
  WriteText(Work() + "/src.txt", "payload");
  EXPECT_TRUE(CopyFileA("src.txt", "copy.txt", TRUE));
  EXPECT_EQ(ReadText(Work() + "/copy.txt"), "payload");
  EXPECT_FALSE(CopyFileA("src.txt", "copy.txt", TRUE));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
  EXPECT_FALSE(CopyFileA("none.txt", "copy2.txt", FALSE));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(MoveFileA("src.txt", "COPY.TXT"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(MoveFileA("src.txt", "moved.txt"));
  EXPECT_EQ(ReadText(Work() + "/moved.txt"), "payload");
  EXPECT_TRUE(MoveFileA("moved.txt", "MOVED.txt"));  // only the letter case changes
  EXPECT_TRUE(std::filesystem::exists(Work() + "/MOVED.txt"));
  EXPECT_FALSE(std::filesystem::exists(Work() + "/moved.txt"));
}

TEST_F(FilesTest, MoveWithReplaceTakesThePlaceOfAFileInOneStep) {
  std::filesystem::create_directory(Work() + "/folder");
  WriteText(Work() + "/ro.txt", "read-only");
  ASSERT_TRUE(SetFileAttributesA("ro.txt", FILE_ATTRIBUTE_READONLY));
  WriteText(Work() + "/held.txt", "held");
  HANDLE held = CreateFileA("held.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  struct Case {
    const char* target;
    DWORD flags;
    DWORD error;  // ERROR_SUCCESS: the move is done
  } cases[] = {
      {"old.txt", MOVEFILE_REPLACE_EXISTING, ERROR_SUCCESS},
      {"old.txt", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, ERROR_SUCCESS},
      {"old.txt", 0, ERROR_ALREADY_EXISTS},
      {"old.txt", 0x100, ERROR_INVALID_PARAMETER},
      {"folder", MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED},
      {"ro.txt", MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED},
      {"held.txt", MOVEFILE_REPLACE_EXISTING, ERROR_SHARING_VIOLATION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " flags " + std::to_string(c.flags));
    WriteText(Work() + "/new.txt", "new");
    WriteText(Work() + "/old.txt", "old");
    const BOOL moved = MoveFileExA("new.txt", c.target, c.flags);
    EXPECT_EQ(moved != FALSE, c.error == ERROR_SUCCESS);
    if (c.error == ERROR_SUCCESS) {
      EXPECT_EQ(ReadText(Work() + "/" + c.target), "new");
      EXPECT_FALSE(std::filesystem::exists(Work() + "/new.txt"));
    } else {
      EXPECT_EQ(GetLastError(), c.error);
      EXPECT_EQ(ReadText(Work() + "/new.txt"), "new");
    }
  }
  EXPECT_EQ(ReadText(Work() + "/held.txt"), "held");
  CloseHandle(held);
  SetFileAttributesA("ro.txt", FILE_ATTRIBUTE_NORMAL);
}

TEST(LastError, IsKeptPerThread) {
  SetLastError(ERROR_ACCESS_DENIED);
  DWORD seenByOther = 1;
  std::thread other([&] {
    seenByOther = GetLastError();
    SetLastError(ERROR_FILE_NOT_FOUND);
  });
  other.join();
  EXPECT_EQ(seenByOther, DWORD(ERROR_SUCCESS));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
}

#ifndef _WIN32  // the personality's own translation of POSIX errors
TEST(LastError, ComesFromErrnoInOnePlace) {
  struct Case {
    int posixErrno;
    DWORD error;
  } cases[] = {{0, ERROR_SUCCESS},           {ENOENT, ERROR_FILE_NOT_FOUND}, {ENOTDIR, ERROR_PATH_NOT_FOUND},
               {EACCES, ERROR_ACCESS_DENIED}, {EEXIST, ERROR_ALREADY_EXISTS}, {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
               {ENOSPC, ERROR_DISK_FULL},     {EBADF, ERROR_INVALID_HANDLE},  {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE}};
  for (const auto& c : cases) {
    win32p::SetLastErrorFromErrno(c.posixErrno);
    EXPECT_EQ(GetLastError(), c.error) << c.posixErrno;
  }
}
#endif

}  // namespace
