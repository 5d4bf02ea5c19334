// Typed access to the registry through two abstract interfaces: one key of one root
// (ORegistry) and the settings of one application, per user with a fall-back to the machine
// (ORegistryApp). Objects come from the factories and go through the virtual destructors.
#pragma once

#include <windows.h>

#include <string>

// Results of the operations that return int; size and type queries return their non-negative
// answer instead of 0.
enum : int {
  REGISTRY_INVALID_ARGUMENT = -4002,  // no path, name or buffer, a size of 0 or less, a bad root
  REGISTRY_REFUSED = -4003,           // the registry refused to create, delete, set or query
  REGISTRY_OPEN_FAILED = -4004,       // the key cannot be opened
  REGISTRY_NO_KEY = -4005,            // the current key does not exist (binary reads: or no such value of that size)
  REGISTRY_NO_VALUE = -4006,          // the value does not exist or cannot be read
};

// One root key, one current key path below it and one access mask. Every operation opens the
// key, works, flushes after writing and closes it again: no handle is held between calls.
// A path given as null means the current key path; other paths are full paths below the root.
class ORegistry {
 public:
  virtual ~ORegistry() {}

  virtual int SetRootKey(HKEY _RootKey) = 0;
  virtual HKEY GetRootKey() const = 0;
  virtual int SetAccess(REGSAM access) = 0;
  virtual REGSAM GetAccess() const = 0;
  virtual int SetKeyPath(const char* _KeyPath, bool create) = 0;
  virtual std::string GetKeyPath() const = 0;
  virtual bool KeyPathExists() = 0;
  virtual bool KeyExists(const char* path = nullptr) = 0;
  virtual int CreateKey(const char* path = nullptr) = 0;
  virtual int DeleteKey(const char* path = nullptr) = 0;
  virtual bool ValueExists(const char* name) = 0;
  virtual int DeleteValue(const char* name) = 0;
  virtual int GetValueSize(const char* name) = 0;
  virtual int GetValueType(const char* name) = 0;
  virtual int SetDWordValue(const char* name, DWORD value) = 0;
  virtual int GetDWordValue(const char* name, DWORD& value, DWORD defaultValue) = 0;
  virtual int SetStringValue(const char* name, const std::string& value) = 0;
  virtual int SetStringValue(const char* name, const char* value) = 0;
  virtual int GetStringValue(const char* name, std::string& value, const char* defaultValue) = 0;
  virtual int GetStringValue(const char* name, char* buffer, int size, const char* defaultValue) = 0;
  virtual int SetBinaryValue(const char* name, const void* data, int size) = 0;
  virtual int GetBinaryValue(const char* name, void* buffer, int size, const void* defaultValue) = 0;
  virtual int Open(HKEY root, const char* path, REGSAM access, bool create) = 0;
  virtual int Reset() = 0;
};

// The settings of one application: read from the current user's key, else from the machine's
// key; written to the current user's key only.
class ORegistryApp {
 public:
  virtual ~ORegistryApp() {}

  virtual int SetKeyPath(const char* path, bool create) = 0;
  virtual std::string GetKeyPath() const = 0;
  virtual bool KeyPathExists() = 0;
  virtual bool KeyExists(const char* path = nullptr) = 0;
  virtual int UserKeyExists(const char* path = nullptr) = 0;
  virtual int DeleteKey(const char* path = nullptr) = 0;
  virtual bool ValueExists(const char* name) = 0;
  virtual int DeleteValue(const char* name) = 0;
  virtual int GetValueSize(const char* name) = 0;
  virtual int GetValueType(const char* name) = 0;
  virtual int SetDWordValue(const char* name, DWORD value) = 0;
  virtual int GetDWordValue(const char* name, DWORD& value, DWORD defaultValue) = 0;
  virtual int SetStringValue(const char* name, const std::string& value) = 0;
  virtual int SetStringValue(const char* name, const char* value) = 0;
  virtual int GetStringValue(const char* name, std::string& value, const char* defaultValue) = 0;
  virtual int GetStringValue(const char* name, char* buffer, int size, const char* defaultValue) = 0;
  virtual int SetBinaryValue(const char* name, const void* data, int size) = 0;
  virtual int GetBinaryValue(const char* name, void* buffer, int size, const void* defaultValue) = 0;
  virtual int Open(const char* path) = 0;
  virtual int Reset() = 0;
};

// A new object in its reset state (root HKEY_CURRENT_USER, no key path, KEY_QUERY_VALUE);
// null when memory runs out. The caller deletes it.
ORegistry* CreateRegistry();
// A new application object with its two parts; null when memory runs out. The caller deletes it.
ORegistryApp* CreateRegistryApp();
