// Key handles: what an HKEY names, with the access it was opened for, and the predefined roots.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "handles.h"
#include "registry_store.h"
#include "windef.h"
#include "winreg.h"

namespace win32p {

enum class RegRoot { CurrentUser, LocalMachine, ClassesRoot };

// An open key. A key of the current user or the local machine is a row of its hive; a key of the
// classes root is a path below Software\Classes, looked up in both hives on every use, so that
// the merged view always shows what the hives hold now.
struct RegKey : KernelObject {
  RegRoot root = RegRoot::CurrentUser;
  std::shared_ptr<Hive> hive;            // CurrentUser, LocalMachine; for ClassesRoot the user's hive
  std::shared_ptr<Hive> machine;         // ClassesRoot: the local machine's hive
  int64_t id = Hive::kRootId;            // CurrentUser, LocalMachine
  std::vector<std::string> classesPath;  // ClassesRoot: components below Software\Classes
  REGSAM access = 0;                     // KEY_* rights, generic rights mapped, WOW64 flags removed

  bool ClosedByCloseHandle() const override { return false; }  // RegCloseKey closes it
  bool Allows(REGSAM rights) const { return (access & rights) == rights; }
};

// The KEY_* rights that a requested access mask grants (generic rights mapped, WOW64 flags
// dropped: there is one view of the registry on this platform).
REGSAM RegGrantedAccess(REGSAM samDesired);

bool RegIsPredefined(HKEY key);

// The key that a handle names: predefined roots are bound to the current prefix on each call.
// ERROR_INVALID_HANDLE for unknown or closed handles, ERROR_ACCESS_DENIED for HKEY_USERS.
LONG RegFindKey(HKEY handle, std::shared_ptr<RegKey>& key);

HKEY RegAddKey(std::shared_ptr<RegKey> key);

// False when the handle is not an open key.
bool RegRemoveKey(HKEY handle);

// Runs the body of a registry function; nothing thrown leaves the function.
template <typename Body>
LONG RegGuard(Body body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return ERROR_OUTOFMEMORY;
  } catch (...) {
    return ERROR_REGISTRY_IO_FAILED;
  }
}

}  // namespace win32p
