// The resource table of a module: the one format that the resource compiler (vornrc) writes and
// the personality's resource functions read. Not part of the Windows API.
//
// vornrc turns a resource script into a C++ file holding one table in the ELF section
// WIN32RES_SECTION of the module that links it. The personality finds that section through the
// module's section headers, both for loaded modules and for files that are not loaded.
//
// Layout (all integers little-endian, offsets counted from the first byte of the table):
//
//   header, 16 bytes
//     u32 magic        WIN32RES_MAGIC ("VRES")
//     u16 version      WIN32RES_VERSION
//     u16 entrySize    WIN32RES_ENTRY_SIZE; readers skip what they do not know of a larger entry
//     u32 entryCount
//     u32 tableSize    bytes of the whole table: header, entries, names and data
//   entries, entryCount x entrySize bytes, sorted by type, name, language (numbers before names)
//     u32 type         a number (0..0xFFFF), or WIN32RES_NAMED | offset of a name
//     u32 name         likewise
//     u16 language     LANGID
//     u16 reserved     0
//     u32 dataOffset   first byte of the resource's data
//     u32 dataSize     bytes of data
//   names, each 2-aligned: u16 length in UTF-16 units, then the units (upper case, as the
//     Windows resource compiler stores names; see Win32ResUpper), no terminator
//   data, each block starting on an 8-byte boundary, holding the bytes of the resource as
//     Windows keeps them (DLGTEMPLATE(EX), VS_VERSIONINFO, string blocks, icon images...)
//
// The section may hold several tables back to back, each starting on a 16-byte boundary, with
// zero bytes between them. A table whose sizes or offsets fall outside its bounds is ignored.
#pragma once

#include <stdint.h>

#define WIN32RES_SECTION ".rsrc"
#define WIN32RES_MAGIC 0x53455256u
#define WIN32RES_VERSION 1
#define WIN32RES_HEADER_SIZE 16
#define WIN32RES_ENTRY_SIZE 20
#define WIN32RES_NAMED 0x80000000u
#define WIN32RES_TABLE_ALIGN 16
#define WIN32RES_DATA_ALIGN 8

// Letter case of resource names: ASCII and the Latin-1 letters, the same on both sides.
inline char16_t Win32ResUpper(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  if (c == 0xFF) return 0x178;
  return c;
}
