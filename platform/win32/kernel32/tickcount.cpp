// The system tick count: milliseconds since the system started, sleep included.
#include <time.h>

#include "sysinfoapi.h"

WIN32API ULONGLONG WINAPI GetTickCount64(void) {
  struct timespec now;
  if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) clock_gettime(CLOCK_MONOTONIC, &now);
  return ULONGLONG(now.tv_sec) * 1000u + ULONGLONG(now.tv_nsec) / 1000000u;
}

WIN32API DWORD WINAPI GetTickCount(void) { return DWORD(GetTickCount64() & 0xFFFFFFFFu); }
