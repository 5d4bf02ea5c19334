// The process's current directory.
#pragma once

#include "windef.h"

WIN32API DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
WIN32API BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName);

#ifndef UNICODE
#define GetCurrentDirectory GetCurrentDirectoryA
#define SetCurrentDirectory SetCurrentDirectoryA
#endif
