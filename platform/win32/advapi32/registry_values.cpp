// The registry functions on values: query, get, set, delete, enumerate.
#include <cstdlib>
#include <cstring>

#include "faults.h"
#include "registry_handles.h"
#include "registry_view.h"
#include "win32personality.h"
#include "winerror.h"
#include "winreg.h"

using namespace win32p;

namespace {

LONG FindKeyWith(HKEY hKey, REGSAM rights, std::shared_ptr<RegKey>& key) {
  LONG rc = RegFindKey(hKey, key);
  if (rc != ERROR_SUCCESS) return rc;
  return key->Allows(rights) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Hands data to a caller's buffer the way the query functions do: the size always, the bytes
// when they fit, ERROR_MORE_DATA when they do not.
LONG CopyData(const std::string& data, LPBYTE buffer, LPDWORD size) {
  if (!size) return ERROR_SUCCESS;
  DWORD capacity = *size;
  *size = static_cast<DWORD>(data.size());
  if (!buffer) return ERROR_SUCCESS;
  if (data.size() > capacity) return ERROR_MORE_DATA;
  if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
  return ERROR_SUCCESS;
}

// %NAME% replaced by the environment variable, as ExpandEnvironmentStrings does; unknown names stay.
std::string Expanded(const std::string& text) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t open = text.find('%', pos);
    size_t close = open == std::string::npos ? std::string::npos : text.find('%', open + 1);
    if (close == std::string::npos) {
      out += text.substr(pos);
      break;
    }
    out += text.substr(pos, open - pos);
    std::string name = text.substr(open + 1, close - open - 1);
    const char* value = name.empty() ? nullptr : std::getenv(AnsiToUtf8(name).c_str());
    if (value) {
      out += Utf8ToAnsi(value);
      pos = close + 1;
    } else {
      out += '%' + name;
      pos = close;  // the closing '%' may open the next name
    }
  }
  return out;
}

DWORD RestrictionOf(DWORD type) {
  switch (type) {
    case REG_NONE:
      return RRF_RT_REG_NONE;
    case REG_SZ:
      return RRF_RT_REG_SZ;
    case REG_EXPAND_SZ:
      return RRF_RT_REG_EXPAND_SZ;
    case REG_BINARY:
      return RRF_RT_REG_BINARY;
    case REG_DWORD:
      return RRF_RT_REG_DWORD;
    case REG_MULTI_SZ:
      return RRF_RT_REG_MULTI_SZ;
    case REG_QWORD:
      return RRF_RT_REG_QWORD;
    default:
      return 0;
  }
}

void Terminate(std::string& data, DWORD type) {
  if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) return;
  if (data.empty() || data.back() != '\0') data.push_back('\0');
  if (type == REG_MULTI_SZ && (data.size() < 2 || data[data.size() - 2] != '\0')) data.push_back('\0');
}

LONG GetValue(HKEY hkey, LPCSTR lpSubKey, LPCSTR lpValue, DWORD dwFlags, LPDWORD pdwType, PVOID pvData,
              LPDWORD pcbData) {
  std::shared_ptr<RegKey> key;
  LONG rc;
  if (lpSubKey && *lpSubKey) {
    std::shared_ptr<RegKey> base;
    rc = RegFindKey(hkey, base);
    if (rc != ERROR_SUCCESS) return rc;
    std::vector<std::string> parts;
    rc = RegSplitPath(lpSubKey, parts);
    if (rc == ERROR_SUCCESS) rc = RegViewOpen(*base, parts, KEY_QUERY_VALUE, key);
  } else {
    rc = FindKeyWith(hkey, KEY_QUERY_VALUE, key);
  }
  if (rc != ERROR_SUCCESS) return rc;
  RegValueRow value;
  rc = RegViewFindValue(*key, lpValue ? lpValue : "", value);
  if (rc != ERROR_SUCCESS) return rc;
  DWORD type = value.type;
  if (type == REG_EXPAND_SZ && !(dwFlags & RRF_NOEXPAND)) {
    std::string text(value.data.c_str());
    value.data = Expanded(text);
    value.data.push_back('\0');
    type = REG_SZ;
  }
  DWORD allowed = dwFlags & RRF_RT_ANY;
  if (allowed != RRF_RT_ANY && !(RestrictionOf(type) & allowed)) return ERROR_UNSUPPORTED_TYPE;
  // Binary data stands in for a DWORD or QWORD only with the right size.
  if (type == REG_BINARY &&
      ((allowed == RRF_RT_DWORD && value.data.size() != 4) || (allowed == RRF_RT_QWORD && value.data.size() != 8))) {
    return ERROR_DATATYPE_MISMATCH;
  }
  Terminate(value.data, type);
  if (pdwType) *pdwType = type;
  return CopyData(value.data, static_cast<LPBYTE>(pvData), pcbData);
}

}  // namespace

WIN32API LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                         LPBYTE lpData, LPDWORD lpcbData) {
  if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  return RegGuard([&]() -> LONG {
    std::shared_ptr<RegKey> key;
    LONG rc = FindKeyWith(hKey, KEY_QUERY_VALUE, key);
    if (rc != ERROR_SUCCESS) return rc;
    RegValueRow value;
    rc = RegViewFindValue(*key, lpValueName ? lpValueName : "", value);
    if (rc != ERROR_SUCCESS) return rc;
    if (lpType) *lpType = value.type;
    return CopyData(value.data, lpData, lpcbData);
  });
}

WIN32API LSTATUS WINAPI RegGetValueA(HKEY hkey, LPCSTR lpSubKey, LPCSTR lpValue, DWORD dwFlags, LPDWORD pdwType,
                                     PVOID pvData, LPDWORD pcbData) {
  if ((dwFlags & RRF_RT_ANY) == 0 || (pvData && !pcbData)) return ERROR_INVALID_PARAMETER;
  // An expandable string can be asked for only unexpanded.
  if ((dwFlags & RRF_RT_REG_EXPAND_SZ) && !(dwFlags & RRF_NOEXPAND) && (dwFlags & RRF_RT_ANY) != RRF_RT_ANY) {
    return ERROR_INVALID_PARAMETER;
  }
  DWORD capacity = pcbData ? *pcbData : 0;
  LONG rc = RegGuard([&]() -> LONG { return GetValue(hkey, lpSubKey, lpValue, dwFlags, pdwType, pvData, pcbData); });
  if (rc != ERROR_SUCCESS && (dwFlags & RRF_ZEROONFAILURE) && pvData && capacity) std::memset(pvData, 0, capacity);
  return rc;
}

WIN32API LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                                       DWORD cbData) {
  if (!lpData && cbData) return ERROR_NOACCESS;
  std::string name = lpValueName ? lpValueName : "";
  if (name.size() > kRegMaxValueName) return ERROR_INVALID_PARAMETER;
  if (DWORD fault; win32p::FaultHere(win32p::FaultKind::RegistryWrite, &fault)) return LSTATUS(fault);
  return RegGuard([&]() -> LONG {
    std::shared_ptr<RegKey> key;
    LONG rc = FindKeyWith(hKey, KEY_SET_VALUE, key);
    if (rc != ERROR_SUCCESS) return rc;
    std::string data(reinterpret_cast<const char*>(lpData), lpData ? cbData : 0);
    return RegViewSetValue(*key, name, dwType, data);
  });
}

WIN32API LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  if (DWORD fault; win32p::FaultHere(win32p::FaultKind::RegistryWrite, &fault)) return LSTATUS(fault);
  return RegGuard([&]() -> LONG {
    std::shared_ptr<RegKey> key;
    LONG rc = FindKeyWith(hKey, KEY_SET_VALUE, key);
    if (rc != ERROR_SUCCESS) return rc;
    return RegViewDeleteValue(*key, lpValueName ? lpValueName : "");
  });
}

WIN32API LSTATUS WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                                      LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  return RegGuard([&]() -> LONG {
    std::shared_ptr<RegKey> key;
    LONG rc = FindKeyWith(hKey, KEY_QUERY_VALUE, key);
    if (rc != ERROR_SUCCESS) return rc;
    RegValueRow value;
    rc = RegViewValueAt(*key, dwIndex, value);
    if (rc != ERROR_SUCCESS) return rc;
    if (value.name.size() + 1 > *lpcchValueName) return ERROR_MORE_DATA;
    std::memcpy(lpValueName, value.name.c_str(), value.name.size() + 1);
    *lpcchValueName = static_cast<DWORD>(value.name.size());
    if (lpType) *lpType = value.type;
    return CopyData(value.data, lpData, lpcbData);
  });
}
