// Section headers of ELF files, read from the file: modules keep their resource tables in a
// section of their own, which is found without loading the module.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace win32p {

enum class ElfFileKind { Missing, NotElf, Elf };

// Whether `path` is an ELF object (by its first bytes).
ElfFileKind ClassifyElfFile(const std::string& path);

struct ElfSection {
  uint64_t offset = 0;   // in the file
  uint64_t size = 0;
  uint64_t address = 0;  // sh_addr: where it lies relative to the load address
};

// Finds the section `name` of a 64-bit little-endian ELF file. False when the file cannot be
// read, is not such a file, its headers are damaged, or it has no such section with contents.
bool FindElfSection(const std::string& path, const char* name, ElfSection& out);

// Reads the contents of the section `name`. False as for FindElfSection.
bool ReadElfSection(const std::string& path, const char* name, std::vector<unsigned char>& out);

}  // namespace win32p
