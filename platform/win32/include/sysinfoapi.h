// The system tick count.
#pragma once

#include "windef.h"

// Milliseconds since the system started; the 32-bit count wraps after 49.7 days.
WIN32API DWORD WINAPI GetTickCount(void);
WIN32API ULONGLONG WINAPI GetTickCount64(void);
