// GoogleTest's main for the tests built for Windows. The code under test breaks into a debugger
// (DebugBreak) where its diagnostics ask for it; without a debugger Wine ends the process there,
// so the breakpoint is stepped over and the test goes on, as under a debugger that continues.
#include <windows.h>

#include <gtest/gtest.h>

namespace {

LONG CALLBACK StepOverBreakpoint(EXCEPTION_POINTERS* info) {
  if (info->ExceptionRecord->ExceptionCode != EXCEPTION_BREAKPOINT) return EXCEPTION_CONTINUE_SEARCH;
  // Wine reports the address of the int3 instruction itself; go on after it.
  if (info->ContextRecord->Rip == reinterpret_cast<DWORD64>(info->ExceptionRecord->ExceptionAddress))
    info->ContextRecord->Rip += 1;
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

int main(int argc, char** argv) {
  AddVectoredExceptionHandler(1, StepOverBreakpoint);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
