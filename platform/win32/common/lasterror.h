// The thread's last error and the one mapping of POSIX errno values to Windows error numbers.
#pragma once

#include "errhandlingapi.h"
#include "windef.h"

namespace win32p {

// The Windows error number for a POSIX errno value.
DWORD ErrorFromErrno(int posixErrno);

// Sets the last error and gives `result`, so failure paths read as one statement.
template <typename T>
T Fail(DWORD error, T result) {
  SetLastError(error);
  return result;
}

}  // namespace win32p
