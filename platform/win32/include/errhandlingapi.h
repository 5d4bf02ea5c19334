// The thread's last-error value.
#pragma once

#include "windef.h"
#include "winerror.h"

WIN32API DWORD WINAPI GetLastError(void);
WIN32API void WINAPI SetLastError(DWORD dwErrCode);
