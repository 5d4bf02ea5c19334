// Failures made on purpose where the system answers, so that tests reach every failure path of
// the code above: the Nth call of one kind fails with a chosen Windows error. Off unless the
// environment variable WIN32_FAULT names a kind when the library starts (see win32personality.h).
#pragma once

#include "windef.h"

namespace win32p {

enum class FaultKind {
  FileCreate,     // CreateFileA that may create, CreateDirectoryA, GetTempFileNameA that creates, _fsopen and _sopen that create
  FileWrite,      // WriteFile, and the CRT's writes (_write, the streams of _fsopen)
  FileRename,     // MoveFileA, MoveFileExA
  FileDelete,     // DeleteFileA, RemoveDirectoryA
  RegistryWrite,  // RegCreateKeyExA, RegSetValueExA, RegDeleteValueA, RegDeleteKeyA (and ExA), RegDeleteTreeA
  HeapAlloc,      // HeapAlloc, HeapReAlloc
  CoTaskMemAlloc, // CoTaskMemAlloc, CoTaskMemRealloc
  GlobalAlloc,    // GlobalAlloc, LocalAlloc
  InternetOpen,   // InternetOpenA, InternetOpenUrlA
  InternetRead,   // InternetReadFile
  Count
};

// Counts a call of `kind`; true when this call is the one to fail, with `*error` the Windows error
// it fails with (the caller sets it the way its function reports errors).
bool FaultHere(FaultKind kind, DWORD* error);

}  // namespace win32p
