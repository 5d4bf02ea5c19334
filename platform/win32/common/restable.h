// Reading resource tables (layout in win32restable.h) from a module's resource section.
#pragma once

#include <cstddef>
#include <string>

#include "windef.h"

namespace win32p {

// A resource type or name as the Windows functions take it: a number or an upper-case text.
struct ResourceKey {
  bool isNumber = true;
  WORD number = 0;
  std::u16string text;
};

// MAKEINTRESOURCE(n), "#n" or a text (ANSI code page). False for an empty text.
bool ResourceKeyFromAnsi(LPCSTR value, ResourceKey& key);

struct ResourceEntry {
  const unsigned char* entry = nullptr;  // the table entry: what HRSRC points at
  const unsigned char* data = nullptr;
  DWORD size = 0;
  WORD language = 0;
};

// Finds a resource in a section. `language` 0 chooses as FindResource does (neutral, then
// English, then the first); otherwise that language, its primary language, then neutral.
// Returns ERROR_SUCCESS or the ERROR_RESOURCE_*_NOT_FOUND number.
DWORD FindResourceEntry(const unsigned char* section, size_t size, const ResourceKey& type,
                        const ResourceKey& name, WORD language, ResourceEntry& found);

// The resource whose entry is `entry`, when it is one of the section's entries.
bool ResourceEntryAt(const unsigned char* section, size_t size, const void* entry, ResourceEntry& found);

}  // namespace win32p
