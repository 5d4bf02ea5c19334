// The registry functions on keys: open, create, close, delete, enumerate, describe, flush.
#include <cstring>

#include "faults.h"
#include "registry_handles.h"
#include "registry_view.h"
#include "winerror.h"
#include "winreg.h"

using namespace win32p;

namespace {

// Copies a name into a caller's buffer of *count characters; the count becomes the length.
LONG CopyName(const std::string& name, LPSTR buffer, LPDWORD count) {
  if (name.size() + 1 > *count) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  *count = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

void StoreFileTime(uint64_t ticks, PFILETIME time) {
  if (!time) return;
  time->dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  time->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

LONG OpenOrCreate(HKEY hKey, LPCSTR lpSubKey, bool create, LPCSTR lpClass, REGSAM samDesired, PHKEY phkResult,
                  LPDWORD lpdwDisposition) {
  *phkResult = nullptr;
  std::shared_ptr<RegKey> base;
  LONG rc = RegFindKey(hKey, base);
  if (rc != ERROR_SUCCESS) return rc;
  std::vector<std::string> parts;
  rc = RegSplitPath(lpSubKey, parts);
  if (rc != ERROR_SUCCESS) return rc;
  REGSAM access = RegGrantedAccess(samDesired);
  std::shared_ptr<RegKey> opened;
  DWORD disposition = REG_OPENED_EXISTING_KEY;
  if (create) {
    rc = RegViewCreate(*base, parts, lpClass ? lpClass : "", access, opened, disposition);
  } else {
    rc = RegViewOpen(*base, parts, access, opened);
  }
  if (rc != ERROR_SUCCESS) return rc;
  if (lpdwDisposition) *lpdwDisposition = disposition;
  // A predefined key opened again with no subkey stays the predefined key, as on Windows.
  *phkResult = RegIsPredefined(hKey) && parts.empty() ? hKey : RegAddKey(opened);
  return ERROR_SUCCESS;
}

}  // namespace

WIN32API LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  return RegGuard(
      [&]() -> LONG { return OpenOrCreate(hKey, lpSubKey, false, nullptr, samDesired, phkResult, nullptr); });
}

WIN32API LSTATUS WINAPI RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  return RegOpenKeyExA(hKey, lpSubKey, 0, MAXIMUM_ALLOWED, phkResult);
}

WIN32API LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                                        REGSAM samDesired, const SECURITY_ATTRIBUTES* lpSecurityAttributes,
                                        PHKEY phkResult, LPDWORD lpdwDisposition) {
  if (!phkResult || !lpSubKey) return ERROR_INVALID_PARAMETER;
  // Volatile keys are kept like the others; links are not supported.
  if (dwOptions & REG_OPTION_CREATE_LINK) return ERROR_NOT_SUPPORTED;
  if (DWORD fault; win32p::FaultHere(win32p::FaultKind::RegistryWrite, &fault)) return LSTATUS(fault);
  return RegGuard(
      [&]() -> LONG { return OpenOrCreate(hKey, lpSubKey, true, lpClass, samDesired, phkResult, lpdwDisposition); });
}

WIN32API LSTATUS WINAPI RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  return RegGuard([&]() -> LONG {
    return OpenOrCreate(hKey, lpSubKey ? lpSubKey : "", true, nullptr, MAXIMUM_ALLOWED, phkResult, nullptr);
  });
}

WIN32API LSTATUS WINAPI RegCloseKey(HKEY hKey) {
  if (RegIsPredefined(hKey)) return ERROR_SUCCESS;
  return RegGuard([&]() -> LONG { return RegRemoveKey(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE; });
}

WIN32API LSTATUS WINAPI RegFlushKey(HKEY hKey) {
  return RegGuard([&]() -> LONG {
    std::shared_ptr<RegKey> key;
    LONG rc = RegFindKey(hKey, key);
    return rc == ERROR_SUCCESS ? RegViewFlush(*key) : rc;
  });
}

WIN32API LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
  if (!lpSubKey) return ERROR_INVALID_PARAMETER;
  if (DWORD fault; win32p::FaultHere(win32p::FaultKind::RegistryWrite, &fault)) return LSTATUS(fault);
  return RegGuard([&]() -> LONG {
    std::shared_ptr<RegKey> key;
    LONG rc = RegFindKey(hKey, key);
    if (rc != ERROR_SUCCESS) return rc;
    std::vector<std::string> parts;
    rc = RegSplitPath(lpSubKey, parts);
    if (rc != ERROR_SUCCESS) return rc;
    // Deleting the key of the handle itself needs the right to delete it.
    if (parts.empty() && !key->Allows(DELETE)) return ERROR_ACCESS_DENIED;
    return RegViewDeleteKey(*key, parts);
  });
}

WIN32API LSTATUS WINAPI RegDeleteKeyExA(HKEY hKey, LPCSTR lpSubKey, REGSAM samDesired, DWORD Reserved) {
  return RegDeleteKeyA(hKey, lpSubKey);
}

WIN32API LSTATUS WINAPI RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey) {
  if (DWORD fault; win32p::FaultHere(win32p::FaultKind::RegistryWrite, &fault)) return LSTATUS(fault);
  return RegGuard([&]() -> LONG {
    std::shared_ptr<RegKey> key;
    LONG rc = RegFindKey(hKey, key);
    if (rc != ERROR_SUCCESS) return rc;
    std::vector<std::string> parts;
    rc = RegSplitPath(lpSubKey, parts);
    if (rc != ERROR_SUCCESS) return rc;
    if (!key->Allows(DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    // Without a subkey only the contents go; an empty subkey names the key itself.
    return RegViewDeleteTree(*key, parts, lpSubKey != nullptr);
  });
}

WIN32API LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                                      LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  if (!lpName || !lpcchName || lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
  return RegGuard([&]() -> LONG {
    std::shared_ptr<RegKey> key;
    LONG rc = RegFindKey(hKey, key);
    if (rc != ERROR_SUCCESS) return rc;
    if (!key->Allows(KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    RegKeyRow subkey;
    rc = RegViewSubkeyAt(*key, dwIndex, subkey);
    if (rc != ERROR_SUCCESS) return rc;
    if (lpClass) {
      rc = CopyName(subkey.className, lpClass, lpcchClass);
      if (rc != ERROR_SUCCESS) return rc;
    } else if (lpcchClass) {
      *lpcchClass = static_cast<DWORD>(subkey.className.size());
    }
    rc = CopyName(subkey.name, lpName, lpcchName);
    if (rc != ERROR_SUCCESS) return rc;
    StoreFileTime(subkey.written, lpftLastWriteTime);
    return ERROR_SUCCESS;
  });
}

WIN32API LSTATUS WINAPI RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                         LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                         LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                                         LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) {
  if (lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
  return RegGuard([&]() -> LONG {
    std::shared_ptr<RegKey> key;
    LONG rc = RegFindKey(hKey, key);
    if (rc != ERROR_SUCCESS) return rc;
    if (!key->Allows(KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    RegKeyInfo info;
    rc = RegViewInfo(*key, info);
    if (rc != ERROR_SUCCESS) return rc;
    if (lpcSubKeys) *lpcSubKeys = info.subkeys;
    if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = info.maxSubkeyName;
    if (lpcbMaxClassLen) *lpcbMaxClassLen = info.maxClassName;
    if (lpcValues) *lpcValues = info.values;
    if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = info.maxValueName;
    if (lpcbMaxValueLen) *lpcbMaxValueLen = info.maxValueData;
    if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
    StoreFileTime(info.written, lpftLastWriteTime);
    if (lpClass) {
      DWORD capacity = *lpcchClass;
      if (CopyName(info.className, lpClass, lpcchClass) != ERROR_SUCCESS) {
        *lpcchClass = static_cast<DWORD>(info.className.size());
        if (capacity > 0) lpClass[0] = '\0';
        return ERROR_MORE_DATA;
      }
    } else if (lpcchClass) {
      *lpcchClass = static_cast<DWORD>(info.className.size());
    }
    return ERROR_SUCCESS;
  });
}
