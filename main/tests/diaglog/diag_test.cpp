// The debug log lies beside the executable, so these tests run in a folder of their own and
// never in parallel with each other.
#include <gtest/gtest.h>

#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>
#include <win32personality.h>

#include "Util/Diag.h"

namespace {

std::string UnixPath(const std::string& windowsPath) {
  std::string unix;
  DWORD error = 0;
  EXPECT_TRUE(win32p::ToUnixPath(windowsPath.c_str(), unix, &error)) << windowsPath;
  return unix;
}

// Cuts the executable's path at its last backslash, so C:\t\diag.exe gives C:\t\odbg_log.txt, then
// converts it because the standard file streams here take the Unix form.
std::string ExpectedLogPath() {
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string folder(exe);
  return UnixPath(folder.substr(0, folder.rfind('\\')) + "\\odbg_log.txt");
}

// A file that is missing or cannot be opened reads as an empty string, which is how a test sees
// that no log was written.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The log's lines after its "Start log" stamp.
std::string LoggedLines() {
  // The log is still open here and is read through a separate stream, so buffered lines have to
  // reach the file first.
  DiagLogFlush();
  std::string text = ReadFile(ExpectedLogPath());
  size_t start = text.find('\n');
  return start == std::string::npos ? std::string() : text.substr(start + 1);
}

void RemoveLog() {
  // With an error code passed in, removing a log that does not exist is no failure and throws
  // nothing.
  std::error_code ignored;
  std::filesystem::remove(ExpectedLogPath(), ignored);
}

class DiagLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // Closing comes before the removal, so that the next report opens a new file with a stamp of
    // its own, which LoggedLines skips.
    DiagLogClose();
    RemoveLog();
    // The flags outlive a test, so all four levels are put back, in the order fatal, error,
    // warning, trace. A zero leaves its level unchanged, so a test can pass 0 for the levels it
    // does not need.
    DiagSetFlags(0x3386, 0x3182, 0x3182, 0x3181);  // the built-in defaults
  }
  void TearDown() override {
    DiagLogClose();
    RemoveLog();
  }
};

TEST_F(DiagLog, ReportLinesFollowTheFlagWords) {
  // The function name appears in the rows with 0x2000 set, the details and the source place in
  // those with 0x1000 set. The percent sign must come out as it went in, so details cannot serve
  // as a format string.
  const struct {
    unsigned int errorFlags;
    const char* details;
    const char* expectedLine;
  } cases[] = {
      {0x3182, "Can not allocate memory.",
       "Error  -  gwGmallocH(...)  -  \"Can not allocate memory.\"  -  Util\\DlgFunc#62\n"},
      // The separator after the title stands even though no function name follows.
      {0x1081, "Can not allocate memory.",
       "Error  -    -  \"Can not allocate memory.\"  -  Util\\DlgFunc#62\n"},
      {0x1081, "100% done", "Error  -    -  \"100% done\"  -  Util\\DlgFunc#62\n"},
      {0x2080, "", "Error  -  gwGmallocH(...)\n"},
  };
  for (const auto& c : cases) {
    // Runs again for each row to drop the previous row's log; otherwise LoggedLines would return
    // the earlier lines too.
    SetUp();
    DiagSetFlags(0, c.errorFlags, 0, 0);
    EXPECT_EQ(static_cast<int>(c.errorFlags), DiagError(c.details, "Util\\DlgFunc", 62, "gwGmallocH"));
    EXPECT_EQ(c.expectedLine, LoggedLines()) << std::hex << c.errorFlags;
  }
}

TEST_F(DiagLog, BuiltInErrorFlagsAskForABreak) {
  // SetUp left the error level at 0x3182. That word and the 0x1081 set below differ so that
  // DIAG_BREAK must show in the first and be absent from the second.
  EXPECT_TRUE(DiagError("x", "f", 1, "g") & DIAG_BREAK);
  DiagSetFlags(0x1081, 0x1081, 0x3080, 0x0080);
  EXPECT_FALSE(DiagError("x", "f", 1, "g") & DIAG_BREAK);
}

TEST_F(DiagLog, TraceWithEmptyDetailsIsABareLineBreak) {
  DiagSetFlags(0, 0, 0, 0x0080);
  // File, line and function are dropped along with the empty details, yet the call still returns
  // the level's flag word.
  EXPECT_EQ(0x0080, DiagTrace("", "file", 3, "fn"));
  EXPECT_EQ("\n", LoggedLines());
}

TEST_F(DiagLog, SilentAndUnsetChannelsWriteNothing) {
  DiagSetFlags(0, 0x00C0, 0, 0);  // log file, but silent
  DiagError("quiet", "f", 1, "g");
  // The raw file is compared, not LoggedLines, so even a lone "Start log" stamp would fail the
  // test.
  EXPECT_EQ("", ReadFile(ExpectedLogPath()));
}

TEST_F(DiagLog, SetFlagsChangesOnlyLevelsWithStoredBits) {
  DiagSetFlags(0, 0x80, 0, 0);
  DiagSettings s = DiagGetSettings();
  EXPECT_EQ(0x3386u, s.fatalFlags);
  EXPECT_EQ(0x0080u, s.errorFlags);
  EXPECT_EQ(0x3182u, s.warningFlags);
  EXPECT_EQ(0x3181u, s.traceFlags);
  DiagSetFlags(0x8000 | 0x0001, 0x0800, 0, 0xFFFFFFFF);  // bits outside 0x37C7 are dropped
  // Worked through the mask 0x37C7: 0x8001 keeps 0x0001, 0x0800 keeps nothing and so acts like a
  // 0, and all bits set keep 0x37C7.
  s = DiagGetSettings();
  EXPECT_EQ(0x0001u, s.fatalFlags);
  EXPECT_EQ(0x0080u, s.errorFlags) << "a value with no stored bit leaves the level alone";
  EXPECT_EQ(0x37C7u, s.traceFlags);
}

TEST_F(DiagLog, OpenStampsAndEmptiesAnOversizedLog) {
  // The limit is inclusive: a log of 16384 bytes is kept and appended to, one byte more and it is
  // emptied on opening.
  for (size_t size : {size_t(16384), size_t(16385)}) {
    DiagLogClose();
    {
      std::ofstream out(ExpectedLogPath(), std::ios::binary | std::ios::trunc);
      out << std::string(size, 'x');
    }
    ASSERT_EQ(0, DiagLogOpen());
    EXPECT_EQ(ExpectedLogPath(), UnixPath(DiagLogPath()));
    DiagLogClose();
    const std::string text = ReadFile(ExpectedLogPath());
    const std::string kept = size == 16384 ? std::string(size, 'x') : std::string();
    ASSERT_GE(text.size(), kept.size()) << size;
    EXPECT_EQ(kept, text.substr(0, kept.size())) << size;
    // "Start log MM/DD/YY HH:MM:SS" then "Stop log ..." on close.
    const std::string rest = text.substr(kept.size());
    // The date and time take 17 characters, so the lines are 10 + 17 + 1 = 28 and 9 + 17 + 1 = 27
    // bytes with their line breaks.
    ASSERT_EQ(28u + 27u, rest.size()) << rest;
    EXPECT_EQ("Start log ", rest.substr(0, 10));
    EXPECT_EQ('/', rest[12]);
    EXPECT_EQ(':', rest[21]);
    EXPECT_EQ("Stop log ", rest.substr(28, 9));
  }
}

TEST_F(DiagLog, MessageBoxChannelShowsTheDetails) {
  std::string shown;
  // Lambdas without captures convert to plain function pointers, so the string travels through the
  // context pointer. The box's text is collected there instead of waiting for a user.
  win32p::ConsoleHost host = {
      [](const char* text, void* ctx) { *static_cast<std::string*>(ctx) += text; },
      [](std::string&, void*) { return false; }, &shown, nullptr};
  win32p::SetConsoleHost(&host);
  DiagFatal("boom", "Lib\\Registry", 7, "Registry::SetKeyPath");  // built-in fatal: box + log
  // The host is unset before the local host and string go out of scope, since a later message
  // would otherwise write through dangling pointers.
  win32p::SetConsoleHost(nullptr);
  EXPECT_NE(std::string::npos, shown.find("Fatal Error"));
  EXPECT_NE(std::string::npos, shown.find("Details\t:  boom")) << shown;
  EXPECT_NE(std::string::npos, shown.find("Function\t:  Registry::SetKeyPath(...)")) << shown;
  EXPECT_NE(std::string::npos, shown.find("Line\t:  7")) << shown;
}

}  // namespace
