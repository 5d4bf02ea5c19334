// Key handles in the process's handle table, and the predefined roots.
#include "registry_handles.h"

#include "winerror.h"
#include "winnt.h"

namespace win32p {

// Resolves registry handles to RegKey objects and turns requested access masks into plain key
// rights. Opened keys enter the process's handle table through RegAddKey, are looked up by
// RegFindKey and leave through RegRemoveKey. Predefined roots bypass the table: each lookup builds
// a new RegKey with full access over the hives.
REGSAM RegGrantedAccess(REGSAM samDesired) {
  REGSAM access = samDesired & ~static_cast<REGSAM>(KEY_WOW64_RES | GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE |
                                                    GENERIC_ALL | MAXIMUM_ALLOWED);
  if (samDesired & GENERIC_READ) access |= KEY_READ;
  if (samDesired & GENERIC_WRITE) access |= KEY_WRITE;
  if (samDesired & GENERIC_EXECUTE) access |= KEY_EXECUTE;
  if (samDesired & (GENERIC_ALL | MAXIMUM_ALLOWED)) access |= KEY_ALL_ACCESS;
  return access;
}

bool RegIsPredefined(HKEY key) {
  uintptr_t value = reinterpret_cast<uintptr_t>(key);
  // The range also takes in roots that RegFindKey doesn't support; those end there with an error
  // instead of a table lookup.
  return value >= reinterpret_cast<uintptr_t>(HKEY_CLASSES_ROOT) &&
         value <= reinterpret_cast<uintptr_t>(HKEY_CURRENT_CONFIG);
}

LONG RegFindKey(HKEY handle, std::shared_ptr<RegKey>& key) {
  if (RegIsPredefined(handle)) {
    auto root = std::make_shared<RegKey>();
    root->access = KEY_ALL_ACCESS;
    LONG error = ERROR_SUCCESS;
    if (handle == HKEY_CURRENT_USER || handle == HKEY_LOCAL_MACHINE) {
      root->root = handle == HKEY_CURRENT_USER ? RegRoot::CurrentUser : RegRoot::LocalMachine;
      root->hive = Hive::Get(handle == HKEY_CURRENT_USER ? HiveKind::CurrentUser : HiveKind::LocalMachine, &error);
      if (!root->hive) return error;
    } else if (handle == HKEY_CLASSES_ROOT) {
      root->root = RegRoot::ClassesRoot;
      root->hive = Hive::Get(HiveKind::CurrentUser, &error);
      // Skipped when the user's hive failed, so that error still holds the first failure.
      if (root->hive) root->machine = Hive::Get(HiveKind::LocalMachine, &error);
      if (!root->hive || !root->machine) return error;
    } else if (handle == HKEY_USERS) {
      // There is one user; other users' hives are not kept.
      return ERROR_ACCESS_DENIED;
    } else {
      return ERROR_INVALID_HANDLE;
    }
    // A failed root lookup leaves the caller's key untouched, whereas an unknown handle sets it to
    // null below.
    key = std::move(root);
    return ERROR_SUCCESS;
  }
  key = FindHandleOf<RegKey>(reinterpret_cast<HANDLE>(handle));
  return key ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

HKEY RegAddKey(std::shared_ptr<RegKey> key) { return reinterpret_cast<HKEY>(AddHandle(std::move(key))); }

bool RegRemoveKey(HKEY handle) {
  // The type check keeps a handle to another kind of object from being closed as a key.
  if (!FindHandleOf<RegKey>(reinterpret_cast<HANDLE>(handle))) return false;
  return RemoveHandle(reinterpret_cast<HANDLE>(handle), false);
}

}  // namespace win32p
