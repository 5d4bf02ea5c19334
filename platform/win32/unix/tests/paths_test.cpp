// Windows paths: the forms that name the same file, letter case, errors, the current directory
// and the prefix folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "errhandlingapi.h"
#include "processenv.h"
#include "scratch_prefix.h"
#include "win32personality.h"
#include "winerror.h"

namespace {

class PathsTest : public ScratchPrefix {
 protected:
  void SetUp() override {
    ScratchPrefix::SetUp();
    std::filesystem::create_directories(Work() + "/Sub/Deeper");
    WriteText(Work() + "/Sub/Data.TXT", "x");
    WriteText(Work() + "/Gr\xC3\xB6\xC3\x9F" "e.txt", "y");  // "Größe.txt" in UTF-8 on disk
  }

  std::string Unix(const std::string& windowsPath) {
    std::string unixPath;
    DWORD error = 12345;
    EXPECT_TRUE(win32p::ToUnixPath(windowsPath.c_str(), unixPath, &error)) << windowsPath << " error " << error;
    EXPECT_EQ(error, DWORD(ERROR_SUCCESS));
    return unixPath;
  }

  DWORD ErrorOf(const char* windowsPath) {
    std::string unixPath = "unchanged";
    DWORD error = ERROR_SUCCESS;
    EXPECT_FALSE(win32p::ToUnixPath(windowsPath, unixPath, &error)) << (windowsPath ? windowsPath : "(null)");
    EXPECT_EQ(unixPath, "unchanged");
    return error;
  }
};

TEST_F(PathsTest, EveryFormOfAPathNamesTheSameFile) {
  const std::string file = Work() + "/Sub/Data.TXT";
  std::string winWork = Win();          // Z:\tmp\w32t.xxx\work
  std::string rooted = winWork.substr(2);  // \tmp\w32t.xxx\work
  std::string slashed = winWork;
  for (char& c : slashed) c = c == '\\' ? '/' : c;
  const std::string forms[] = {
      winWork + "\\Sub\\Data.TXT",
      "z:" + winWork.substr(2) + "\\Sub\\Data.TXT",
      slashed + "/Sub/Data.TXT",
      rooted + "\\Sub\\Data.TXT",
      "Sub\\Data.TXT",
      ".\\Sub\\.\\Deeper\\..\\Data.TXT",
      "Z:Sub\\Data.TXT",
      winWork + "\\\\Sub\\\\Data.TXT",
      "\\\\?\\" + winWork + "\\Sub\\Data.TXT",
      winWork + "\\sUB\\data.txt",  // neither spelling exists: found ignoring case
      "SUB\\DATA.TXT",
  };
  for (const auto& form : forms) EXPECT_EQ(Unix(form), file) << form;
}

TEST_F(PathsTest, CaseIsFoldedInTheAnsiCodePage) {
  // "GRÖßE.TXT" in Windows-1252 finds "Größe.txt" (UTF-8 on disk).
  EXPECT_EQ(Unix("GR\xD6\xDF" "E.TXT"), Work() + "/Gr\xC3\xB6\xC3\x9F" "e.txt");
}

TEST_F(PathsTest, AMissingLastComponentKeepsItsSpellingInUtf8) {
  EXPECT_EQ(Unix("sub\\New \xE9t\xE9.txt"), Work() + "/Sub/New \xC3\xA9t\xC3\xA9.txt");
}

TEST_F(PathsTest, ParentOfTheRootIsTheRoot) {
  EXPECT_EQ(Unix("Z:\\..\\..\\"), "/");
  EXPECT_EQ(Unix("\\"), "/");
}

TEST_F(PathsTest, MalformedOrUnreachablePathsGiveWindowsErrors) {
  const std::string tooLong(MAX_PATH, 'a');
  struct Case {
    std::string path;
    DWORD error;
  } cases[] = {
      {"C:\\Windows\\win.ini", ERROR_PATH_NOT_FOUND},
      {"d:relative", ERROR_PATH_NOT_FOUND},
      {"", ERROR_PATH_NOT_FOUND},
      {"Missing\\file.txt", ERROR_PATH_NOT_FOUND},
      {"Sub\\Data.TXT\\inside", ERROR_PATH_NOT_FOUND},  // a file is no folder
      {tooLong, ERROR_FILENAME_EXCED_RANGE},
      {"a<b.txt", ERROR_INVALID_NAME},
      {"Sub\\*.txt", ERROR_INVALID_NAME},
      {"file.txt:stream", ERROR_INVALID_NAME},
      {"\\\\server\\share\\file", ERROR_BAD_NETPATH},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.path.c_str()), c.error) << c.path;
  EXPECT_EQ(ErrorOf(nullptr), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(PathsTest, AFullPathOfMaxPathCharactersIsRefused) {
  // A short relative name that makes the full path reach MAX_PATH.
  std::string folder = Work();
  while (win32p::ToWindowsPath(folder).size() < 200) {
    folder += "/" + std::string(30, 'd');
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  }
  folder += "/" + std::string(240 - win32p::ToWindowsPath(folder).size() - 1, 'e');
  ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  ASSERT_EQ(win32p::ToWindowsPath(folder).size(), 240u);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  EXPECT_EQ(ErrorOf(std::string(25, 'f').c_str()), DWORD(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(Unix("f"), folder + "/f");
}

TEST(ToWindowsPath, GivesDriveZWithBackslashesInAnsi) {
  EXPECT_EQ(win32p::ToWindowsPath("/"), "Z:\\");
  EXPECT_EQ(win32p::ToWindowsPath("/work/x"), "Z:\\work\\x");
  EXPECT_EQ(win32p::ToWindowsPath("/work//x/./y/../"), "Z:\\work\\x");
  EXPECT_EQ(win32p::ToWindowsPath("/t\xC3\xA9st/\xE2\x82\xAC"), "Z:\\t\xE9st\\\x80");
}

TEST_F(PathsTest, CurrentDirectoryIsAWindowsPathWithTheRealSpelling) {
  ASSERT_TRUE(SetCurrentDirectoryA((Win() + "\\SUB\\deeper").c_str()));
  const std::string expected = Win("Sub/Deeper");
  char buffer[MAX_PATH];
  EXPECT_EQ(GetCurrentDirectoryA(MAX_PATH, buffer), expected.size());
  EXPECT_EQ(std::string(buffer), expected);
  // Too small: the size needed, terminator included.
  EXPECT_EQ(GetCurrentDirectoryA(DWORD(expected.size()), buffer), expected.size() + 1);
  EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), expected.size() + 1);
  ASSERT_TRUE(SetCurrentDirectoryA(".."));
  EXPECT_EQ(GetCurrentDirectoryA(MAX_PATH, buffer), Win("Sub").size());
}

TEST_F(PathsTest, SetCurrentDirectoryRefusesFilesAndMissingFolders) {
  struct Case {
    const char* path;
    DWORD error;
  } cases[] = {
      {"Sub\\Data.TXT", ERROR_DIRECTORY},
      {"Nowhere", ERROR_FILE_NOT_FOUND},
      {"Nowhere\\deeper", ERROR_PATH_NOT_FOUND},
      {"C:\\", ERROR_PATH_NOT_FOUND},
      {nullptr, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(SetCurrentDirectoryA(c.path));
    EXPECT_EQ(GetLastError(), c.error) << (c.path ? c.path : "(null)");
  }
  char buffer[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, buffer);
  EXPECT_EQ(std::string(buffer), Win());
}

TEST_F(PathsTest, PrefixFolderComesFromTheEnvironmentAndIsCreated) {
  const std::string prefix = Work() + "/fresh/prefix";
  setenv("WIN32_PREFIX", prefix.c_str(), 1);
  EXPECT_EQ(win32p::PrefixFolder(), prefix);
  struct stat st;
  ASSERT_EQ(stat(prefix.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
