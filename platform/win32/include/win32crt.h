// The C run-time functions of the Windows CRT under their Windows names. Every path they take is
// a Windows path.
#pragma once

#include <stddef.h>
#include <stdio.h>

#include "windef.h"

// Open flags (_open, _sopen), with the values of the Windows CRT.
#define _O_RDONLY 0x0000
#define _O_WRONLY 0x0001
#define _O_RDWR 0x0002
#define _O_APPEND 0x0008
#define _O_RANDOM 0x0010
#define _O_SEQUENTIAL 0x0020
#define _O_TEMPORARY 0x0040
#define _O_NOINHERIT 0x0080
#define _O_CREAT 0x0100
#define _O_TRUNC 0x0200
#define _O_EXCL 0x0400
#define _O_SHORT_LIVED 0x1000
#define _O_OBTAIN_DIR 0x2000
#define _O_TEXT 0x4000
#define _O_BINARY 0x8000
#define _O_RAW _O_BINARY
#define _O_WTEXT 0x10000
#define _O_U16TEXT 0x20000
#define _O_U8TEXT 0x40000

// Permission modes (_chmod, _open with _O_CREAT). Without _S_IWRITE a file is read-only.
#define _S_IFMT 0xF000
#define _S_IFDIR 0x4000
#define _S_IFCHR 0x2000
#define _S_IFIFO 0x1000
#define _S_IFREG 0x8000
#define _S_IREAD 0x0100
#define _S_IWRITE 0x0080
#define _S_IEXEC 0x0040

// Share flags (_fsopen, _sopen).
#define _SH_DENYRW 0x10
#define _SH_DENYWR 0x20
#define _SH_DENYRD 0x30
#define _SH_DENYNO 0x40
#define _SH_SECURE 0x80

// What the string comparisons return for invalid arguments.
#define _NLSCMPERROR 2147483647

#ifdef __cplusplus
extern "C" {
#endif

// Files. Failures return -1 (or NULL) and set errno.
__attribute__((visibility("default"))) int _access(const char* path, int mode);
__attribute__((visibility("default"))) int _chmod(const char* path, int pmode);
__attribute__((visibility("default"))) int _open(const char* path, int oflag, ...);
__attribute__((visibility("default"))) int _sopen(const char* path, int oflag, int shflag, ...);
__attribute__((visibility("default"))) int _close(int fd);
__attribute__((visibility("default"))) int _read(int fd, void* buffer, unsigned int count);
__attribute__((visibility("default"))) int _write(int fd, const void* buffer, unsigned int count);
__attribute__((visibility("default"))) long _lseek(int fd, long offset, int origin);
__attribute__((visibility("default"))) FILE* _fsopen(const char* path, const char* mode, int shflag);

// Date and time as texts: "MM/DD/YY" and "HH:MM:SS" (9 characters with the terminator).
__attribute__((visibility("default"))) char* _strdate(char* buffer);
__attribute__((visibility("default"))) char* _strtime(char* buffer);

// Strings; as in the "C" locale, only A-Z and a-z have a case (not the ANSI code page's other letters).
__attribute__((visibility("default"))) int _stricmp(const char* a, const char* b);
__attribute__((visibility("default"))) int _strnicmp(const char* a, const char* b, size_t count);
__attribute__((visibility("default"))) char* _strupr(char* s);
__attribute__((visibility("default"))) char* _strlwr(char* s);
__attribute__((visibility("default"))) char* _strdup(const char* s);

#ifdef __cplusplus
}
#endif
