// The system's random number generator over the kernel's random source.
#include <errno.h>
#include <sys/random.h>

#include "bcrypt.h"

WIN32API NTSTATUS WINAPI BCryptGenRandom(BCRYPT_ALG_HANDLE hAlgorithm, PUCHAR pbBuffer, ULONG cbBuffer,
                                         ULONG dwFlags) {
  const ULONG known = BCRYPT_RNG_USE_ENTROPY_IN_BUFFER | BCRYPT_USE_SYSTEM_PREFERRED_RNG;
  if (dwFlags & ~known) return STATUS_INVALID_PARAMETER;
  if (!(dwFlags & BCRYPT_USE_SYSTEM_PREFERRED_RNG)) return STATUS_INVALID_HANDLE;
  if (hAlgorithm != nullptr) return STATUS_INVALID_PARAMETER;
  if (cbBuffer == 0) return STATUS_SUCCESS;
  if (pbBuffer == nullptr) return STATUS_INVALID_PARAMETER;
  size_t done = 0;
  while (done < cbBuffer) {
    // Blocks only until the kernel's pool has been seeded once after boot.
    const ssize_t got = getrandom(pbBuffer + done, cbBuffer - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return STATUS_UNSUCCESSFUL;
    }
    done += size_t(got);
  }
  return STATUS_SUCCESS;
}
