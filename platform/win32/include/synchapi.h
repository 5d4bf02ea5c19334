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

#ifndef INFINITE
#define INFINITE 0xFFFFFFFF
#endif
