// Threads: starting one, waiting for its end (WaitForSingleObject) and its exit code.
#pragma once

#include "windef.h"

typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

#ifndef STILL_ACTIVE
#define STILL_ACTIVE 259
#endif

// Starts `lpStartAddress(lpParameter)` on a new thread; its handle, signalled when the thread
// ends, or null. The stack size and the creation flags (other than 0) are not honoured.
WIN32API HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                                    LPDWORD lpThreadId);
WIN32API BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
