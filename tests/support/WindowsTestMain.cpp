// GoogleTest's main for the tests built for Windows.
// - The code under test breaks into a debugger (DebugBreak) where its diagnostics ask for it;
//   without a debugger Wine ends the process there, so the breakpoint is stepped over and the
//   test goes on, as under a debugger that continues.
// - Every test process gets a temporary folder of its own (TMP), removed at its end, as the
//   fresh prefix of each test process gives it on our personality: test processes run at once.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

LONG CALLBACK StepOverBreakpoint(EXCEPTION_POINTERS* info) {
  if (info->ExceptionRecord->ExceptionCode != EXCEPTION_BREAKPOINT) return EXCEPTION_CONTINUE_SEARCH;
  // Wine reports the address of the int3 instruction itself; go on after it.
  if (info->ContextRecord->Rip == reinterpret_cast<DWORD64>(info->ExceptionRecord->ExceptionAddress))
    info->ContextRecord->Rip += 1;
  return EXCEPTION_CONTINUE_EXECUTION;
}

class OwnTemporaryFolder {
 public:
  OwnTemporaryFolder() {
    char temp[MAX_PATH];
    if (GetTempPathA(MAX_PATH, temp) == 0) return;
    std::string path = std::string(temp) + "vorn-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(GetTickCount64());
    if (!CreateDirectoryA(path.c_str(), nullptr)) return;
    path_ = path;
    SetEnvironmentVariableA("TMP", path_.c_str());
    SetEnvironmentVariableA("TEMP", path_.c_str());
  }
  ~OwnTemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::string path_;
};

}  // namespace

int main(int argc, char** argv) {
  AddVectoredExceptionHandler(1, StepOverBreakpoint);
  OwnTemporaryFolder temporary;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
