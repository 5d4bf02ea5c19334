// Critical sections, events, sleeping and waiting.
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

// An unnamed event (a name gives ERROR_NOT_SUPPORTED): manual-reset events stay set until
// ResetEvent, auto-reset ones are reset by the one wait that they end.
WIN32API HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                                    LPCSTR lpName);
WIN32API BOOL WINAPI SetEvent(HANDLE hEvent);
WIN32API BOOL WINAPI ResetEvent(HANDLE hEvent);

// Waits until the object is signalled (a thread: it has ended; an event: it is set) or the time
// is up: WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_FAILED for a handle that names no waitable object.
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
