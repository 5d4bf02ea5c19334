// One key of one registry root, reached through the narrow registry functions.
#pragma once

#include <windows.h>

#include <string>

#include "Lib/ORegistry.h"

// Holds just a root, a path and an access mask. Since each operation opens the key anew, a change
// to one of the three takes effect with the next call.
class Registry : public ORegistry {
 public:
  Registry();
  ~Registry() override;
  // Objects are handed around by pointer from CreateRegistry, and their owner deletes them.
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  int SetRootKey(HKEY _RootKey) override;
  HKEY GetRootKey() const override;
  int SetAccess(REGSAM access) override;
  REGSAM GetAccess() const override;
  // Replaces the current path only on success.
  int SetKeyPath(const char* _KeyPath, bool create) override;
  std::string GetKeyPath() const override;
  bool KeyPathExists() override;
  bool KeyExists(const char* path = nullptr) override;
  // A path given here becomes the current one on success.
  int CreateKey(const char* path = nullptr) override;
  int DeleteKey(const char* path = nullptr) override;
  bool ValueExists(const char* name) override;
  int DeleteValue(const char* name) override;
  int GetValueSize(const char* name) override;
  int GetValueType(const char* name) override;
  int SetDWordValue(const char* name, DWORD value) override;
  int GetDWordValue(const char* name, DWORD& value, DWORD defaultValue) override;
  int SetStringValue(const char* name, const std::string& value) override;
  int SetStringValue(const char* name, const char* value) override;
  int GetStringValue(const char* name, std::string& value, const char* defaultValue) override;
  int GetStringValue(const char* name, char* buffer, int size, const char* defaultValue) override;
  int SetBinaryValue(const char* name, const void* data, int size) override;
  // The default, when not null, must be at least `size` bytes long.
  int GetBinaryValue(const char* name, void* buffer, int size, const void* defaultValue) override;
  int Open(HKEY root, const char* path, REGSAM access, bool create) override;
  int Reset() override;

 private:
  // Opens the current key with the object's access; ERROR_SUCCESS or the registry's error.
  LONG OpenCurrent(HKEY* key) const;

  // One of the predefined roots, which are not opened here and so are never closed.
  HKEY rootKey;
  std::string keyPath;  // below the root, no leading backslash; empty when none
  // Used for each open, so it decides what succeeds: KEY_QUERY_VALUE is enough for the reads,
  // while writing a value needs KEY_SET_VALUE too.
  REGSAM access;
};
