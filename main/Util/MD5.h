// MD5 message digest over a buffer in memory.
#pragma once

#include <stddef.h>

// Writes the 16-byte digest of `length` bytes of `data` into `digestOut`.
void MD5Digest(unsigned char digestOut[16], const void* data, size_t length);

// Writes the digest as 32 upper-case hexadecimal characters and a terminator.
// Returns 0, or -1 when `out` or `data` is null or `outSize` is below 33 (nothing written).
int MD5HexString(char* out, size_t outSize, const void* data, size_t length);
