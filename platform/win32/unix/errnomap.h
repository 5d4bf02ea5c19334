// The one mapping of POSIX errno values to Windows error numbers.
#pragma once

#include "windef.h"

namespace win32p {

// The Windows error number for a POSIX errno value.
DWORD ErrorFromErrno(int posixErrno);

}  // namespace win32p
