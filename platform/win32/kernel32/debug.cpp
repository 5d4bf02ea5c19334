// The debugger: DebugBreak stops only when one is attached, as the process would otherwise die.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "winbase.h"

WIN32API BOOL WINAPI IsDebuggerPresent(void) {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return FALSE;
  char line[256];
  long tracer = 0;
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      tracer = std::strtol(line + 10, nullptr, 10);
      break;
    }
  }
  std::fclose(status);
  return tracer != 0;
}

WIN32API void WINAPI DebugBreak(void) {
  if (IsDebuggerPresent()) raise(SIGTRAP);
}

WIN32API void WINAPI OutputDebugStringA(LPCSTR lpOutputString) {
  if (lpOutputString && IsDebuggerPresent()) {
    std::fputs(lpOutputString, stderr);
    std::fflush(stderr);
  }
}
