// The C run-time functions under their Windows names: Windows paths, the read-only attribute,
// share flags and the MS mode letters, and the ANSI string functions.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "errhandlingapi.h"
#include "fileapi.h"
#include "io.h"
#include "scratch_prefix.h"
#include "win32personality.h"
#include "share.h"
#include "winerror.h"

namespace {

class CrtTest : public ScratchPrefix {
 protected:
  void SetUp() override {
    ScratchPrefix::SetUp();
    WriteText(Work() + "/plain.txt", "plain");
    WriteText(Work() + "/locked.txt", "locked");
    chmod((Work() + "/locked.txt").c_str(), 0444);
  }
};

TEST_F(CrtTest, AccessChecksExistenceAndTheReadOnlyAttribute) {
  struct Case {
    std::string path;
    int mode;
    int result;
    int error;
  } cases[] = {
      {"plain.txt", 0, 0, 0},          {"plain.txt", 2, 0, 0},           {"plain.txt", 4, 0, 0},
      {"plain.txt", 6, 0, 0},          {Win("PLAIN.TXT"), 0, 0, 0},      {"locked.txt", 4, 0, 0},
      {"locked.txt", 2, -1, EACCES},   {"locked.txt", 6, -1, EACCES},    {"missing.txt", 0, -1, ENOENT},
      {"no\\dir.txt", 0, -1, ENOENT},  {"C:\\plain.txt", 0, -1, ENOENT}, {"plain.txt", 1, -1, EINVAL},
      {".", 2, 0, 0},
  };
  for (const auto& c : cases) {
    errno = 0;
    EXPECT_EQ(_access(c.path.c_str(), c.mode), c.result) << c.path << " mode " << c.mode;
    if (c.result) { EXPECT_EQ(errno, c.error) << c.path << " mode " << c.mode; }
  }
  errno = 0;
  EXPECT_EQ(_access(nullptr, 0), -1);
  EXPECT_EQ(errno, EINVAL);
}

TEST_F(CrtTest, ChmodWithoutWriteMakesAFileReadOnly) {
  ASSERT_EQ(_chmod("plain.txt", _S_IREAD), 0);
  EXPECT_TRUE(GetFileAttributesA("plain.txt") & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(_access("plain.txt", 2), -1);
  ASSERT_EQ(_chmod("PLAIN.txt", _S_IREAD | _S_IWRITE), 0);
  EXPECT_FALSE(GetFileAttributesA("plain.txt") & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(_access("plain.txt", 2), 0);
  errno = 0;
  EXPECT_EQ(_chmod("missing.txt", _S_IWRITE), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(CrtTest, OpenTakesTheWindowsFlags) {
  int fd = _open("made.bin", _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(_write(fd, "abcdef", 6), 6);
  EXPECT_EQ(_close(fd), 0);
  errno = 0;
  EXPECT_EQ(_open("made.bin", _O_CREAT | _O_EXCL | _O_WRONLY, _S_IWRITE), -1);
  EXPECT_EQ(errno, EEXIST);

  fd = _open("MADE.BIN", _O_RDWR | _O_APPEND);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(_write(fd, "gh", 2), 2);
  EXPECT_EQ(_lseek(fd, 0, SEEK_SET), 0);
  char buffer[16] = {};
  EXPECT_EQ(_read(fd, buffer, sizeof buffer), 8);
  EXPECT_STREQ(buffer, "abcdefgh");
  EXPECT_EQ(_close(fd), 0);

  fd = _open("made.bin", _O_WRONLY | _O_TRUNC);
  ASSERT_GE(fd, 0);
  _close(fd);
  EXPECT_EQ(ReadText(Work() + "/made.bin"), "");

  // Created without _S_IWRITE: read-only once closed.
  fd = _open("ro.bin", _O_CREAT | _O_WRONLY, _S_IREAD);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(_write(fd, "x", 1), 1);
  _close(fd);
  EXPECT_TRUE(GetFileAttributesA("ro.bin") & FILE_ATTRIBUTE_READONLY);

  errno = 0;
  EXPECT_EQ(_open("locked.txt", _O_WRONLY), -1);
  EXPECT_EQ(errno, EACCES);
  errno = 0;
  EXPECT_EQ(_open("missing.txt", _O_RDONLY), -1);
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_EQ(_close(-1), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST_F(CrtTest, FsopenAcceptsTheWindowsModeLetters) {
  struct Case {
    const char* mode;
    bool opens;
  } cases[] = {
      {"r", true},   {"rt", true},  {"rb", true},   {"r+", true},  {"w", true},     {"wt", true},
      {"wb", true},  {"w+b", true}, {"a", true},    {"a+t", true}, {"wc", true},    {"rbc", true},
      {"rn", true},  {"wtc", true}, {"rN", true},   {"wx", true},  {"q", false},    {"", false},
      {"rtb", false}, {"wcn", false}, {"rx", false}, {"r?", false},
  };
  for (const auto& c : cases) {
    WriteText(Work() + "/mode.txt", "data");
    unlink((Work() + "/new.txt").c_str());
    const char* name = std::strchr(c.mode, 'x') ? "new.txt" : "mode.txt";
    errno = 0;
    FILE* file = _fsopen(name, c.mode, _SH_DENYNO);
    EXPECT_EQ(file != nullptr, c.opens) << c.mode;
    if (file) fclose(file);
    else EXPECT_EQ(errno, EINVAL) << c.mode;
  }
}

TEST_F(CrtTest, FsopenStreamsReadAppendAndCommit) {
  FILE* file = _fsopen(Win("plain.txt").c_str(), "a+", _SH_DENYNO);
  ASSERT_NE(file, nullptr);
  EXPECT_GE(std::fputs(" more", file), 0);
  EXPECT_EQ(std::fseek(file, 0, SEEK_SET), 0);
  char buffer[32] = {};
  EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, file), 10u);
  EXPECT_STREQ(buffer, "plain more");
  EXPECT_EQ(std::fclose(file), 0);

  file = _fsopen("committed.txt", "wc", _SH_DENYWR);
  ASSERT_NE(file, nullptr);
  std::fputs("flushed", file);
  EXPECT_EQ(std::fflush(file), 0);
  EXPECT_EQ(ReadText(Work() + "/committed.txt"), "flushed");
  std::fclose(file);

  errno = 0;
  EXPECT_EQ(_fsopen("locked.txt", "r+", _SH_DENYNO), nullptr);
  EXPECT_EQ(errno, EACCES);
  errno = 0;
  EXPECT_EQ(_fsopen("missing\\x.txt", "w", _SH_DENYNO), nullptr);
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_EQ(_fsopen("plain.txt", "r", 0x99), nullptr);
  EXPECT_EQ(errno, EINVAL);
}

// A write that the system refuses (a full disk) fails the stream's write, buffered or not, and
// leaves the error flag set; the process goes on.
TEST_F(CrtTest, AStreamWriteTheSystemRefusesFailsTheWrite) {
  const std::string block(1 << 20, 'x');
  for (const bool buffered : {false, true}) {
    SCOPED_TRACE(buffered ? "buffered" : "unbuffered");
    FILE* file = _fsopen("full.bin", "wb", _SH_DENYNO);
    ASSERT_NE(file, nullptr);
    if (!buffered) setvbuf(file, nullptr, _IONBF, 0);
    ASSERT_TRUE(win32p::SetFault("file-write", 1));
    const size_t written = std::fwrite(block.data(), 1, block.size(), file);
    const bool flushed = std::fflush(file) == 0;
    win32p::SetFault("", 0);
    EXPECT_TRUE(written < block.size() || !flushed);
    EXPECT_NE(0, std::ferror(file));
    std::fclose(file);
  }
}

TEST_F(CrtTest, ShareFlagsMeetTheShareModesOfCreateFile) {
  struct Case {
    int shflag;
    const char* mode;
    DWORD laterAccess;
    bool laterOpens;
  } cases[] = {
      {_SH_DENYNO, "r", GENERIC_WRITE, true},   {_SH_DENYWR, "r", GENERIC_READ, true},
      {_SH_DENYWR, "r", GENERIC_WRITE, false},  {_SH_DENYRD, "r+", GENERIC_READ, false},
      {_SH_DENYRD, "r+", GENERIC_WRITE, true},  {_SH_DENYRW, "r", GENERIC_READ, false},
  };
  for (const auto& c : cases) {
    FILE* file = _fsopen("plain.txt", c.mode, c.shflag);
    ASSERT_NE(file, nullptr);
    HANDLE later = CreateFileA("plain.txt", c.laterAccess, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(later != INVALID_HANDLE_VALUE, c.laterOpens) << c.shflag << " " << c.mode << " " << c.laterAccess;
    if (later != INVALID_HANDLE_VALUE) CloseHandle(later);
    else EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    std::fclose(file);
  }
  // A file held without sharing is neither opened nor truncated by "w".
  HANDLE holder = CreateFileA("plain.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  errno = 0;
  EXPECT_EQ(_fsopen("plain.txt", "w", _SH_DENYNO), nullptr);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(_open("plain.txt", _O_RDONLY), -1);
  EXPECT_EQ(ReadText(Work() + "/plain.txt"), "plain");
  CloseHandle(holder);
  FILE* file = _fsopen("plain.txt", "w", _SH_DENYNO);
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_EQ(ReadText(Work() + "/plain.txt"), "");
}

TEST(CrtTime, DateAndTimeHaveTheWindowsFormats) {
  char date[9], clock[9];
  for (int attempt = 0; attempt < 3; ++attempt) {
    time_t before = time(nullptr);
    ASSERT_EQ(_strdate(date), date);
    ASSERT_EQ(_strtime(clock), clock);
    if (time(nullptr) != before) continue;  // a second passed in between
    struct tm local;
    localtime_r(&before, &local);
    char expectedDate[32], expectedTime[32];
    std::snprintf(expectedDate, sizeof expectedDate, "%02d/%02d/%02d", local.tm_mon + 1, local.tm_mday,
                  local.tm_year % 100);
    std::snprintf(expectedTime, sizeof expectedTime, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    EXPECT_STREQ(date, expectedDate);
    EXPECT_STREQ(clock, expectedTime);
    break;
  }
  EXPECT_EQ(_strdate(nullptr), nullptr);
  EXPECT_EQ(_strtime(nullptr), nullptr);
}

TEST(CrtStrings, CompareIgnoringCaseInWindows1252) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"abc", "ABC", 0},   {"Gr\xF6\xDF" "e", "GR\xD6\xDF" "E", 0},  {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F", 0},
      {"a", "b", -1},      {"B", "a", 1},                          {"abc", "ab", 1},
      {"", "", 0},         {"_", "a", -1},  // '_' sorts before letters, which compare as lower case
      {"\xF7", "\xD7", 1},  // division and multiplication signs are no letters
  };
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const auto& c : cases) EXPECT_EQ(sign(_stricmp(c.a, c.b)), c.sign) << c.a << " / " << c.b;
  EXPECT_EQ(_strnicmp("abcX", "ABCy", 3), 0);
  EXPECT_LT(_strnicmp("abcX", "ABCy", 4), 0);
  EXPECT_EQ(_strnicmp(nullptr, nullptr, 0), 0);
  EXPECT_EQ(_stricmp(nullptr, "a"), _NLSCMPERROR);
  EXPECT_EQ(_strnicmp("a", nullptr, 1), _NLSCMPERROR);
}

TEST(CrtStrings, UpperAndLowerCaseInPlace) {
  char text[] = "mixed Gr\xF6\xDF" "e \xE9\x9A\xFF \xB5\xF7 1";
  EXPECT_EQ(_strupr(text), text);
  EXPECT_STREQ(text, "MIXED GR\xD6\xDF" "E \xC9\x8A\x9F \xB5\xF7 1");  // sharp s and micro stay
  EXPECT_EQ(_strlwr(text), text);
  EXPECT_STREQ(text, "mixed gr\xF6\xDF" "e \xE9\x9A\xFF \xB5\xF7 1");
  EXPECT_EQ(_strupr(nullptr), nullptr);
  EXPECT_EQ(_strlwr(nullptr), nullptr);
}

}  // namespace
