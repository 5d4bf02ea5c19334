// Cryptographic primitives of the system: the random number generator.
#pragma once

#include "windef.h"

typedef LONG NTSTATUS;
typedef UCHAR* PUCHAR;
typedef void* BCRYPT_ALG_HANDLE;

#ifndef STATUS_SUCCESS
#define STATUS_SUCCESS ((NTSTATUS)0x00000000L)
#endif
#ifndef STATUS_UNSUCCESSFUL
#define STATUS_UNSUCCESSFUL ((NTSTATUS)0xC0000001L)
#endif
#ifndef STATUS_INVALID_HANDLE
#define STATUS_INVALID_HANDLE ((NTSTATUS)0xC0000008L)
#endif
#ifndef STATUS_INVALID_PARAMETER
#define STATUS_INVALID_PARAMETER ((NTSTATUS)0xC000000DL)
#endif
#define BCRYPT_SUCCESS(Status) (((NTSTATUS)(Status)) >= 0)

// Ignored, as by current systems: the caller's buffer is never mixed into the output.
#define BCRYPT_RNG_USE_ENTROPY_IN_BUFFER 0x00000001
// The system's preferred generator; then the algorithm handle must be null.
#define BCRYPT_USE_SYSTEM_PREFERRED_RNG 0x00000002

// Fills cbBuffer bytes with random data from the system's source. Only the system's preferred
// generator is provided (no algorithm providers): a null handle without
// BCRYPT_USE_SYSTEM_PREFERRED_RNG gives STATUS_INVALID_HANDLE; a handle with it, unknown flags or
// a null buffer with a nonzero size give STATUS_INVALID_PARAMETER.
WIN32API NTSTATUS WINAPI BCryptGenRandom(BCRYPT_ALG_HANDLE hAlgorithm, PUCHAR pbBuffer, ULONG cbBuffer,
                                         ULONG dwFlags);
