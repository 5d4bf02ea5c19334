// File mappings: sections backed by a file or by memory, and views of them in the address space.
#pragma once

#include "windef.h"
#include "winnt.h"
#include "handleapi.h"

// Page protections of a section.
#define PAGE_NOACCESS 0x01
#define PAGE_READONLY 0x02
#define PAGE_READWRITE 0x04
#define PAGE_WRITECOPY 0x08

// Access of a view.
#define FILE_MAP_COPY 0x0001
#define FILE_MAP_WRITE 0x0002
#define FILE_MAP_READ 0x0004
#define FILE_MAP_ALL_ACCESS 0x000F001F

#ifndef ERROR_FILE_INVALID
#define ERROR_FILE_INVALID 1006L
#endif
#ifndef ERROR_INVALID_ADDRESS
#define ERROR_INVALID_ADDRESS 487L
#endif
#ifndef ERROR_MAPPED_ALIGNMENT
#define ERROR_MAPPED_ALIGNMENT 1132L
#endif

// A section of the file `hFile` (INVALID_HANDLE_VALUE: of memory alone) of the given maximum
// size; size 0 takes the file's size. Null on failure. Named sections are not supported.
WIN32API HANDLE WINAPI CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes,
                                          DWORD flProtect, DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow,
                                          LPCSTR lpName);
// A view of `dwNumberOfBytesToMap` bytes (0: to the end of the section) from an offset that is a
// multiple of the allocation granularity (64 KiB). Null on failure.
WIN32API LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                                     DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap);
WIN32API BOOL WINAPI FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T dwNumberOfBytesToFlush);
WIN32API BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress);

#ifndef UNICODE
#define CreateFileMapping CreateFileMappingA
#endif
