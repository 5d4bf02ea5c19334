// Keys as the registry functions see them: a key of one hive, or a key of the classes root,
// which merges Software\Classes of the current user (first) and of the local machine.
//
// These functions check that the key still exists (ERROR_KEY_DELETED otherwise) but not the
// handle's access rights; the registry functions do that.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "registry_handles.h"
#include "registry_store.h"

namespace win32p {

// Splits a subkey path at backslashes. Null or empty gives no components; a leading backslash
// is ERROR_BAD_PATHNAME and a component longer than 255 characters ERROR_INVALID_PARAMETER.
LONG RegSplitPath(const char* subKey, std::vector<std::string>& parts);

constexpr size_t kRegMaxKeyName = 255;
constexpr size_t kRegMaxValueName = 16383;

LONG RegViewOpen(const RegKey& base, const std::vector<std::string>& parts, REGSAM access,
                 std::shared_ptr<RegKey>& opened);
// Opens the key, creating it and its missing parents when `base` grants KEY_CREATE_SUB_KEY.
LONG RegViewCreate(const RegKey& base, const std::vector<std::string>& parts, const std::string& className,
                   REGSAM access, std::shared_ptr<RegKey>& opened, DWORD& disposition);

LONG RegViewFindValue(const RegKey& key, const std::string& name, RegValueRow& value);
LONG RegViewValueAt(const RegKey& key, DWORD index, RegValueRow& value);
LONG RegViewSubkeyAt(const RegKey& key, DWORD index, RegKeyRow& subkey);

struct RegKeyInfo {
  std::string className;
  DWORD subkeys = 0;
  DWORD maxSubkeyName = 0;  // characters, without the terminator
  DWORD maxClassName = 0;
  DWORD values = 0;
  DWORD maxValueName = 0;
  DWORD maxValueData = 0;  // bytes
  uint64_t written = 0;
};
LONG RegViewInfo(const RegKey& key, RegKeyInfo& info);

LONG RegViewSetValue(const RegKey& key, const std::string& name, DWORD type, const std::string& data);
LONG RegViewDeleteValue(const RegKey& key, const std::string& name);

// Deletes the subkey (or `base` itself for no components); ERROR_ACCESS_DENIED when it has subkeys
// or is a root.
LONG RegViewDeleteKey(const RegKey& base, const std::vector<std::string>& parts);
// Deletes the subkey with everything below it; with no components (and !includingBase), only
// the subkeys and values of `base`.
LONG RegViewDeleteTree(const RegKey& base, const std::vector<std::string>& parts, bool includingBase);

LONG RegViewFlush(const RegKey& key);

}  // namespace win32p
