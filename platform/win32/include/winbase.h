// Global and local memory blocks, file copying and moving, and the debugger.
#pragma once

#include "windef.h"
#include "winnt.h"
#include "fileapi.h"

// Global memory.
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_LOCKCOUNT 0x00FF
#define GMEM_INVALID_HANDLE 0x8000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

WIN32API HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
WIN32API HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
WIN32API LPVOID WINAPI GlobalLock(HGLOBAL hMem);
WIN32API BOOL WINAPI GlobalUnlock(HGLOBAL hMem);
WIN32API HGLOBAL WINAPI GlobalFree(HGLOBAL hMem);
WIN32API SIZE_T WINAPI GlobalSize(HGLOBAL hMem);
WIN32API HGLOBAL WINAPI GlobalHandle(LPCVOID pMem);

// Local memory: the same blocks as global memory, as on 32- and 64-bit Windows.
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

WIN32API HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes);
WIN32API HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags);
WIN32API LPVOID WINAPI LocalLock(HLOCAL hMem);
WIN32API BOOL WINAPI LocalUnlock(HLOCAL hMem);
WIN32API HLOCAL WINAPI LocalFree(HLOCAL hMem);
WIN32API SIZE_T WINAPI LocalSize(HLOCAL hMem);

// Copying and moving files.
WIN32API BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
WIN32API BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_WRITE_THROUGH 0x00000008
// With MOVEFILE_REPLACE_EXISTING a file of the new name is replaced in one step (never a folder,
// never a read-only file); MOVEFILE_COPY_ALLOWED lets a file move across volumes by copying.
WIN32API BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);

// The debugger. DebugBreak stops in an attached debugger and does nothing without one.
WIN32API void WINAPI DebugBreak(void);
WIN32API BOOL WINAPI IsDebuggerPresent(void);
WIN32API void WINAPI OutputDebugStringA(LPCSTR lpOutputString);

#ifndef UNICODE
#define CopyFile CopyFileA
#define MoveFile MoveFileA
#define MoveFileEx MoveFileExA
#define OutputDebugString OutputDebugStringA
#endif
