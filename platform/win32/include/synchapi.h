// Critical sections and sleeping.
#pragma once

#include "windef.h"

// Opaque: room for a recursive mutex of the platform.
typedef struct _RTL_CRITICAL_SECTION {
  ULONGLONG Opaque[8];
} RTL_CRITICAL_SECTION, CRITICAL_SECTION, *PCRITICAL_SECTION, *LPCRITICAL_SECTION;

WIN32API void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
WIN32API BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount);
WIN32API void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
WIN32API BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
WIN32API void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
WIN32API void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

WIN32API void WINAPI Sleep(DWORD dwMilliseconds);

// Waits until the object is signalled (a thread: it has ended) or the time is up: WAIT_OBJECT_0,
// WAIT_TIMEOUT, or WAIT_FAILED for a handle that names no waitable object.
WIN32API DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);

#ifndef WAIT_OBJECT_0
#define WAIT_OBJECT_0 0x00000000
#endif
#ifndef WAIT_TIMEOUT
#define WAIT_TIMEOUT 0x00000102
#endif
#ifndef WAIT_FAILED
#define WAIT_FAILED 0xFFFFFFFF
#endif

#ifndef INFINITE
#define INFINITE 0xFFFFFFFF
#endif
