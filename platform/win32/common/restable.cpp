// Reading resource tables. Every offset and size is checked against the table's bounds, so a
// damaged or truncated table reads as "not found".
#include "restable.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "codepages.h"
#include "libloaderapi.h"
#include "win32restable.h"
#include "winerror.h"

namespace win32p {
namespace {

// Searches the resource tables in a module's section and answers with pointers into that section,
// so its bytes must outlive the results. ForEachTable walks the section and passes on tables whose
// header holds up; Matches and Entry then check names and data ranges against the table size.
// FindResourceEntry gathers the entries of one type and name and picks one by language, while
// ResourceEntryAt turns an entry pointer back into its resource.
uint32_t U16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t U32(const unsigned char* p) { return U16(p) | (U16(p + 2) << 16); }

struct Table {
  const unsigned char* base;
  uint32_t size;
  uint32_t count;
  uint32_t entrySize;
};

// Calls `visit` for each sound table of the section.
void ForEachTable(const unsigned char* section, size_t size, const std::function<void(const Table&)>& visit) {
  if (!section) return;
  size_t offset = 0;
  while (offset + WIN32RES_HEADER_SIZE <= size) {
    const unsigned char* p = section + offset;
    if (U32(p) != WIN32RES_MAGIC) {
      offset += WIN32RES_TABLE_ALIGN;  // padding between tables
      continue;
    }
    uint32_t version = U16(p + 4), entrySize = U16(p + 6), count = U32(p + 8), tableSize = U32(p + 12);
    // The order matters: entrySize is at least 20 before it divides, and tableSize covers the
    // header before the header is subtracted. Dividing avoids an overflowing product: a 100-byte
    // table of 20-byte entries may claim at most (100 - 16) / 20 = 4.
    bool sound = version == WIN32RES_VERSION && entrySize >= WIN32RES_ENTRY_SIZE && tableSize <= size - offset &&
                 tableSize >= WIN32RES_HEADER_SIZE &&
                 count <= (tableSize - WIN32RES_HEADER_SIZE) / entrySize;
    if (!sound) {
      offset += WIN32RES_TABLE_ALIGN;
      continue;
    }
    visit(Table{p, tableSize, count, entrySize});
    // Rounds up to the next boundary, so a 100-byte table advances the scan by 112. Widening to
    // size_t first keeps a size near 4 GiB from wrapping.
    offset += (static_cast<size_t>(tableSize) + WIN32RES_TABLE_ALIGN - 1) / WIN32RES_TABLE_ALIGN * WIN32RES_TABLE_ALIGN;
  }
}

// Whether the type or name field `ref` of a table matches `key`.
bool Matches(const Table& t, uint32_t ref, const ResourceKey& key) {
  if (!(ref & WIN32RES_NAMED)) return key.isNumber && ref == key.number;
  if (key.isNumber) return false;
  uint32_t offset = ref & ~WIN32RES_NAMED;
  if (offset > t.size - 2) return false;
  uint32_t length = U16(t.base + offset);
  // The length counts UTF-16 units: a name of 5 needs 10 bytes after its 2-byte length. It is at
  // most 0xFFFF, so doubling cannot overflow.
  if (length != key.text.size() || length * 2 > t.size - offset - 2) return false;
  for (uint32_t i = 0; i < length; ++i) {
    if (U16(t.base + offset + 2 + 2 * i) != key.text[i]) return false;
  }
  return true;
}

bool Entry(const Table& t, uint32_t index, ResourceEntry& out) {
  const unsigned char* e = t.base + WIN32RES_HEADER_SIZE + static_cast<size_t>(index) * t.entrySize;
  uint32_t offset = U32(e + 12), size = U32(e + 16);
  // Compared by subtraction because offset + size could wrap in 32 bits. On failure `out` is left
  // untouched.
  if (offset > t.size || size > t.size - offset) return false;
  out.entry = e;
  out.data = t.base + offset;
  out.size = size;
  out.language = static_cast<WORD>(U16(e + 8));
  return true;
}

WORD Primary(WORD lang) { return lang & 0x3FF; }

}  // namespace

bool ResourceKeyFromAnsi(LPCSTR value, ResourceKey& key) {
  // Tested before the first dereference, since such a value is a number and not an address; null
  // thus becomes number 0.
  if (IS_INTRESOURCE(value)) {
    key.isNumber = true;
    key.number = static_cast<WORD>(reinterpret_cast<uintptr_t>(value));
    return true;
  }
  if (!*value) return false;
  if (value[0] == '#') {
    char* end = nullptr;
    unsigned long n = std::strtoul(value + 1, &end, 10);
    // "#12" gives number 12, while "#12x" and "#70000" fall through and are kept as texts.
    if (end != value + 1 && *end == '\0' && n <= 0xFFFF) {
      key.isNumber = true;
      key.number = static_cast<WORD>(n);
      return true;
    }
  }
  key.isNumber = false;
  key.text.clear();
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(value); *p; ++p) {
    key.text.push_back(Win32ResUpper(AnsiToUnicode(*p)));
  }
  return true;
}

DWORD FindResourceEntry(const unsigned char* section, size_t size, const ResourceKey& type,
                        const ResourceKey& name, WORD language, ResourceEntry& found) {
  bool anyTable = false, typeSeen = false, nameSeen = false;
  std::vector<ResourceEntry> candidates;
  ForEachTable(section, size, [&](const Table& t) {
    anyTable = true;
    for (uint32_t i = 0; i < t.count; ++i) {
      const unsigned char* e = t.base + WIN32RES_HEADER_SIZE + static_cast<size_t>(i) * t.entrySize;
      if (!Matches(t, U32(e), type)) continue;
      typeSeen = true;
      if (!Matches(t, U32(e + 4), name)) continue;
      nameSeen = true;
      ResourceEntry r;
      if (Entry(t, i, r)) candidates.push_back(r);
    }
  });
  if (!anyTable) return ERROR_RESOURCE_DATA_NOT_FOUND;
  if (!typeSeen) return ERROR_RESOURCE_TYPE_NOT_FOUND;
  // A name whose matching entries all point outside their table counts as not found.
  if (!nameSeen || candidates.empty()) return ERROR_RESOURCE_NAME_NOT_FOUND;
  std::vector<std::function<bool(WORD)>> order;
  if (language != 0) {
    // For 0x0809 the choices are 0x0809, then 0x0009, then 0; a resource held only in 0x0409 gives
    // ERROR_RESOURCE_LANG_NOT_FOUND.
    order.push_back([=](WORD l) { return l == language; });
    order.push_back([=](WORD l) { return l == Primary(language); });
    order.push_back([](WORD l) { return l == 0; });
  } else {
    order.push_back([](WORD l) { return Primary(l) == 0; });  // neutral
    order.push_back([](WORD l) { return l == 0x0409; });     // the user's language: English (US)
    order.push_back([](WORD l) { return Primary(l) == 0x09; });
    order.push_back([](WORD) { return true; });
  }
  // Preference is the outer loop, so a better language in a later table beats a weaker one in an
  // earlier table; ties go to the first in section order.
  for (const auto& accept : order) {
    for (const ResourceEntry& c : candidates) {
      if (accept(c.language)) {
        found = c;
        return ERROR_SUCCESS;
      }
    }
  }
  return ERROR_RESOURCE_LANG_NOT_FOUND;
}

bool ResourceEntryAt(const unsigned char* section, size_t size, const void* entry, ResourceEntry& found) {
  bool ok = false;
  const unsigned char* e = static_cast<const unsigned char*>(entry);
  ForEachTable(section, size, [&](const Table& t) {
    const unsigned char* first = t.base + WIN32RES_HEADER_SIZE;
    // The walk cannot be stopped early, so once an entry is found the remaining tables are skipped
    // here.
    if (ok || e < first || e >= first + static_cast<size_t>(t.count) * t.entrySize) return;
    size_t delta = static_cast<size_t>(e - first);
    // A pointer into the middle of an entry is refused: with 20-byte entries, delta 40 is index 2
    // but delta 30 is nothing.
    if (delta % t.entrySize) return;
    ok = Entry(t, static_cast<uint32_t>(delta / t.entrySize), found);
  });
  return ok;
}

}  // namespace win32p
