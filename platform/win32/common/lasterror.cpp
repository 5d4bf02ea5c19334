// The per-thread last error.
#include "errhandlingapi.h"
#include "lasterror.h"
#include "win32personality.h"
#include "winerror.h"

namespace win32p {

// Keeps one error number per thread, so a failure on one thread does not disturb what another
// reads; errno values are mapped before being stored.
thread_local DWORD tlsLastError = ERROR_SUCCESS;

void SetLastErrorFromErrno(int posixErrno) { tlsLastError = ErrorFromErrno(posixErrno); }

}  // namespace win32p

WIN32API DWORD WINAPI GetLastError(void) { return win32p::tlsLastError; }

WIN32API void WINAPI SetLastError(DWORD dwErrCode) { win32p::tlsLastError = dwErrCode; }
