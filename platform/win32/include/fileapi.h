// Files, folders and their attributes.
#pragma once

#include "windef.h"
#include "winnt.h"
#include "handleapi.h"

// Pairs calls around a handle: CreateFileA opens a file for the read, write, size and pointer
// calls, while FindFirstFileA starts a folder search that FindNextFileA advances and FindClose
// ends. Names are ANSI strings, and 64-bit sizes and positions often travel as two 32-bit halves.
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

// The union and its struct are named, so an offset is written through u.s.Offset. The two halves
// form one position: 0x100000010 is Offset 0x10 with OffsetHigh 1.
typedef struct _OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  union {
    struct {
      DWORD Offset;
      DWORD OffsetHigh;
    } s;
    PVOID Pointer;
  } u;
  HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

typedef struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  // Widen the high half to 64 bits before shifting it: a 5 GiB file has high 1 and low 0x40000000.
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *PWIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;
typedef WIN32_FIND_DATAA WIN32_FIND_DATA;
typedef LPWIN32_FIND_DATAA LPWIN32_FIND_DATA;

WIN32API HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
WIN32API BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                              LPOVERLAPPED lpOverlapped);
WIN32API BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
// INVALID_FILE_SIZE can also be the low half of a real size, so with a high pointer given only
// GetLastError tells failure from success.
WIN32API DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
WIN32API BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize);
// With a high pointer the two parts form one signed 64-bit distance: moving back 10 bytes takes
// low -10 and high -1.
WIN32API DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                                     DWORD dwMoveMethod);
WIN32API BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                                      DWORD dwMoveMethod);
WIN32API BOOL WINAPI SetEndOfFile(HANDLE hFile);
WIN32API BOOL WINAPI FlushFileBuffers(HANDLE hFile);
WIN32API BOOL WINAPI DeleteFileA(LPCSTR lpFileName);
WIN32API DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName);
WIN32API BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes);

WIN32API BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
WIN32API BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName);
// Failure is INVALID_HANDLE_VALUE, not null. The search handle goes to FindClose, not CloseHandle.
WIN32API HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
WIN32API BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
WIN32API BOOL WINAPI FindClose(HANDLE hFindFile);
WIN32API DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);
WIN32API UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique,
                                      LPSTR lpTempFileName);

// The ANSI names without the suffix, as the SDK maps them when UNICODE is not defined.
#ifndef UNICODE
#define CreateFile CreateFileA
// These are plain text replacements, so a class method called DeleteFile is renamed too in files
// that include this header.
#define DeleteFile DeleteFileA
#define GetFileAttributes GetFileAttributesA
#define SetFileAttributes SetFileAttributesA
#define CreateDirectory CreateDirectoryA
#define RemoveDirectory RemoveDirectoryA
#define FindFirstFile FindFirstFileA
#define FindNextFile FindNextFileA
#define GetTempPath GetTempPathA
#define GetTempFileName GetTempFileNameA
#endif
