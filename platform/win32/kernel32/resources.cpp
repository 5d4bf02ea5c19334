// Resources of modules: FindResource, LoadResource, LoadString over the resource table that the
// resource compiler links into each module. A resource handle points at the table entry.
#include <cstring>

#include "codepages.h"
#include "lasterror.h"
#include "libloaderapi.h"
#include "modules.h"
#include "restable.h"
#include "winerror.h"

using namespace win32p;

namespace {

bool Section(HMODULE module, const unsigned char*& data, size_t& size) {
  DWORD error = ERROR_SUCCESS;
  if (ModuleResourceSection(module, data, size, error)) return true;
  SetLastError(error);
  return false;
}

bool EntryOf(HMODULE module, HRSRC resource, ResourceEntry& entry) {
  if (!resource) return Fail(ERROR_INVALID_HANDLE, false);
  const unsigned char* data;
  size_t size;
  if (!Section(module, data, size)) return false;
  if (!ResourceEntryAt(data, size, resource, entry)) return Fail(ERROR_INVALID_HANDLE, false);
  return true;
}

}  // namespace

WIN32API HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
  return FindResourceExA(hModule, lpType, lpName, 0);
}

WIN32API HRSRC WINAPI FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage) {
  ResourceKey type, name;
  if (!ResourceKeyFromAnsi(lpType, type)) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND, HRSRC(nullptr));
  if (!ResourceKeyFromAnsi(lpName, name)) return Fail(ERROR_RESOURCE_NAME_NOT_FOUND, HRSRC(nullptr));
  const unsigned char* data;
  size_t size;
  if (!Section(hModule, data, size)) return nullptr;
  ResourceEntry entry;
  DWORD error = FindResourceEntry(data, size, type, name, wLanguage, entry);
  if (error != ERROR_SUCCESS) return Fail(error, HRSRC(nullptr));
  return reinterpret_cast<HRSRC>(const_cast<unsigned char*>(entry.entry));
}

WIN32API HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo) {
  ResourceEntry entry;
  if (!EntryOf(hModule, hResInfo, entry)) return nullptr;
  return const_cast<unsigned char*>(entry.data);
}

WIN32API LPVOID WINAPI LockResource(HGLOBAL hResData) { return hResData; }

WIN32API DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo) {
  ResourceEntry entry;
  if (!EntryOf(hModule, hResInfo, entry)) return 0;
  return entry.size;
}

// Resources live as long as their module; there is nothing to free.
WIN32API BOOL WINAPI FreeResource(HGLOBAL hResData) { return FALSE; }

WIN32API int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer || cchBufferMax <= 0) return Fail(ERROR_INVALID_PARAMETER, 0);
  lpBuffer[0] = '\0';
  // Strings are kept in blocks of 16: block (id / 16) + 1 holds them as counted UTF-16 texts.
  HRSRC block = FindResourceA(hInstance, MAKEINTRESOURCEA((LOWORD(uID) >> 4) + 1), RT_STRING);
  if (!block) return 0;
  ResourceEntry entry;
  if (!EntryOf(hInstance, block, entry)) return 0;
  const unsigned char* p = entry.data;
  size_t left = entry.size;
  for (UINT index = uID & 15;; --index) {
    if (left < 2) return Fail(ERROR_RESOURCE_NAME_NOT_FOUND, 0);
    size_t length = p[0] | (p[1] << 8);
    if (length * 2 > left - 2) return Fail(ERROR_RESOURCE_NAME_NOT_FOUND, 0);
    if (index == 0) {
      int copied = 0;
      for (size_t i = 0; i < length && copied < cchBufferMax - 1; ++i) {
        char16_t c = static_cast<char16_t>(p[2 + 2 * i] | (p[3 + 2 * i] << 8));
        int ansi = (c >= 0xD800 && c < 0xE000) ? -1 : UnicodeToAnsi(c);
        if (c >= 0xDC00 && c < 0xE000) continue;  // second half of a pair: one '?' for the pair
        lpBuffer[copied++] = static_cast<char>(ansi < 0 ? '?' : ansi);
      }
      lpBuffer[copied] = '\0';
      return copied;
    }
    p += 2 + length * 2;
    left -= 2 + length * 2;
  }
}
