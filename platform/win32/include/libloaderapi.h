// Modules and their resources: loading libraries, finding exports, reading resources.
#pragma once

#include "windef.h"

// ---- Modules ----------------------------------------------------------------------------------

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001
// Bits for the dwFlags of LoadLibraryExA, combined with or: the DLL's own folder plus the default
// folders is 0x100 | 0x1000 = 0x1100.
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008
#define LOAD_IGNORE_CODE_AUTHZ_LEVEL 0x00000010
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020
#define LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE 0x00000040
#define LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR 0x00000100
#define LOAD_LIBRARY_SEARCH_APPLICATION_DIR 0x00000200
#define LOAD_LIBRARY_SEARCH_USER_DIRS 0x00000400
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000

WIN32API HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);
WIN32API HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
// Loads are counted per module, so each successful load needs its own FreeLibrary.
// GetModuleHandleA adds no count, and its result must not be freed.
WIN32API BOOL WINAPI FreeLibrary(HMODULE hLibModule);
// The result must be cast to the export's exact signature and calling convention, since the
// compiler can't check it. Null means the export was not found.
WIN32API FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
WIN32API HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
WIN32API DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
WIN32API BOOL WINAPI DisableThreadLibraryCalls(HMODULE hLibModule);

#ifndef UNICODE
#define LoadLibrary LoadLibraryA
#define LoadLibraryEx LoadLibraryExA
#define GetModuleHandle GetModuleHandleA
#define GetModuleFileName GetModuleFileNameA
#endif

// ---- Resources ----------------------------------------------------------------------------

#ifndef IS_INTRESOURCE
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#endif
#ifndef MAKEINTRESOURCEA
// The WORD cast keeps the low 16 bits, so the result passes IS_INTRESOURCE: 70000 would become
// 4464. It is a number in pointer form and must not be read as a string.
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#endif

#ifndef RT_CURSOR
#define RT_CURSOR MAKEINTRESOURCEA(1)
#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_MENU MAKEINTRESOURCEA(4)
#define RT_DIALOG MAKEINTRESOURCEA(5)
#define RT_STRING MAKEINTRESOURCEA(6)
#define RT_FONTDIR MAKEINTRESOURCEA(7)
#define RT_FONT MAKEINTRESOURCEA(8)
#define RT_ACCELERATOR MAKEINTRESOURCEA(9)
#define RT_RCDATA MAKEINTRESOURCEA(10)
#define RT_MESSAGETABLE MAKEINTRESOURCEA(11)
// A group entry is the directory that lists the single images stored under RT_CURSOR or RT_ICON;
// its number is the image type plus 11 (1 + 11 = 12, 3 + 11 = 14).
#define RT_GROUP_CURSOR MAKEINTRESOURCEA(12)
#define RT_GROUP_ICON MAKEINTRESOURCEA(14)
#define RT_VERSION MAKEINTRESOURCEA(16)
#define RT_DLGINCLUDE MAKEINTRESOURCEA(17)
#define RT_PLUGPLAY MAKEINTRESOURCEA(19)
#define RT_VXD MAKEINTRESOURCEA(20)
#define RT_ANICURSOR MAKEINTRESOURCEA(21)
#define RT_ANIICON MAKEINTRESOURCEA(22)
#define RT_HTML MAKEINTRESOURCEA(23)
#define RT_MANIFEST MAKEINTRESOURCEA(24)
#endif

// Names are numbers (MAKEINTRESOURCE), "#123", or texts compared without regard to letter case.
WIN32API HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
// Type comes before name here, the reverse of FindResourceA. Both are LPCSTR, so swapped arguments
// still compile.
WIN32API HRSRC WINAPI FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage);
// The second step of find, load, lock. The HGLOBAL is only passed on to LockResource, which gives
// the pointer to the bytes; it is not a block for GlobalFree.
WIN32API HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
WIN32API LPVOID WINAPI LockResource(HGLOBAL hResData);
// Takes the HRSRC from the find step, not the loaded HGLOBAL. The data has no terminator to rely
// on, so readers need this length.
WIN32API DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);
WIN32API BOOL WINAPI FreeResource(HGLOBAL hResData);
// The string `uID` of the module's string table, in the ANSI code page.
WIN32API int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);

#ifndef UNICODE
#define FindResource FindResourceA
#define FindResourceEx FindResourceExA
#define LoadString LoadStringA
#endif
