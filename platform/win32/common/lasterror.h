// The thread's last error, set from Windows error numbers or, through the one mapping, from POSIX
// errno values.
#pragma once

#include "errhandlingapi.h"
#include "errnomap.h"
#include "windef.h"

namespace win32p {

// Sets the last error and gives `result`, so failure paths read as one statement.
template <typename T>
T Fail(DWORD error, T result) {
  SetLastError(error);
  return result;
}

}  // namespace win32p
