// CRC-32C (Castagnoli, reflected polynomial 0x82F63B78) of the database file's header and
// records: the processor's crc32 instruction where it has one, the same checksum from tables
// where not.
#pragma once

#include <cstddef>
#include <cstdint>

namespace recbase {

uint32_t Crc32c(const unsigned char* data, size_t size);

// The checksums of three buffers at once; on a processor with the instruction the three run
// interleaved, so that they cost little more than one. Reading verifies records in threes.
void Crc32cOfThree(const unsigned char* const data[3], const size_t size[3], uint32_t crc[3]);

// The table-driven computation alone, whatever the processor has: the fuzz target checks that
// both ways agree.
uint32_t Crc32cPortable(const unsigned char* data, size_t size);

}  // namespace recbase
