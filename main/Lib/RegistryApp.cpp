// The settings of one application: the current user's key first, the machine's key as the
// fall-back for reads; writes and deletions reach the current user's key only.
#include <windows.h>

#include <new>
#include <string>

#include "Lib/ORegistry.h"

// Joins two registry objects, one for the machine and one for the user. Open gives each its root
// and access; SetKeyPath later changes only their paths.
class RegistryApp : public ORegistryApp {
 public:
  RegistryApp() : machine(CreateRegistry()), user(CreateRegistry()) {}
  ~RegistryApp() override {
    // Reset uses both parts, so it must not run on an object whose construction ran out of memory.
    if (Complete()) Reset();
    delete machine;
    delete user;
  }
  RegistryApp(const RegistryApp&) = delete;
  RegistryApp& operator=(const RegistryApp&) = delete;

  // The other methods use both pointers without a test, so this must hold before the object is
  // given out; CreateRegistryApp sees to that.
  bool Complete() const { return machine != nullptr && user != nullptr; }

  int SetKeyPath(const char* path, bool create) override {
    // The result is dropped because the application may have no machine key. The machine part then
    // keeps its previous path.
    machine->SetKeyPath(path, false);
    return user->SetKeyPath(path, create);
  }
  std::string GetKeyPath() const override { return machine->GetKeyPath(); }
  bool KeyPathExists() override { return user->KeyPathExists() || machine->KeyPathExists(); }
  bool KeyExists(const char* path) override { return user->KeyExists(path) || machine->KeyExists(path); }
  int UserKeyExists(const char* path) override { return user->KeyExists(path) ? 1 : 0; }
  // A key of the same path under the machine's root stays, so KeyExists may still answer true
  // afterwards.
  int DeleteKey(const char* path) override { return user->DeleteKey(path); }
  bool ValueExists(const char* name) override { return user->ValueExists(name) || machine->ValueExists(name); }
  // After the deletion, reads fall back to the machine's value if there is one.
  int DeleteValue(const char* name) override { return user->DeleteValue(name); }

  // Reads: a result of 0 or more from the user's key stands; otherwise the machine's key answers.
  int GetValueSize(const char* name) override {
    const int rc = user->GetValueSize(name);
    // For example, REGISTRY_NO_VALUE from the user's key and 4 from the machine's give 4. If both
    // fail, the machine's error is returned.
    return rc >= 0 ? rc : machine->GetValueSize(name);
  }
  int GetValueType(const char* name) override {
    const int rc = user->GetValueType(name);
    return rc >= 0 ? rc : machine->GetValueType(name);
  }
  int SetDWordValue(const char* name, DWORD value) override { return user->SetDWordValue(name, value); }
  int GetDWordValue(const char* name, DWORD& value, DWORD defaultValue) override {
    const int rc = user->GetDWordValue(name, value, defaultValue);
    // The user's read may already have put the default into `value`; a value found in the
    // machine's key overwrites it. The default is passed again for the case that this read finds
    // nothing either.
    return rc >= 0 ? rc : machine->GetDWordValue(name, value, defaultValue);
  }
  int SetStringValue(const char* name, const std::string& value) override { return user->SetStringValue(name, value); }
  int SetStringValue(const char* name, const char* value) override { return user->SetStringValue(name, value); }
  int GetStringValue(const char* name, std::string& value, const char* defaultValue) override {
    const int rc = user->GetStringValue(name, value, defaultValue);
    return rc >= 0 ? rc : machine->GetStringValue(name, value, defaultValue);
  }
  int GetStringValue(const char* name, char* buffer, int size, const char* defaultValue) override {
    const int rc = user->GetStringValue(name, buffer, size, defaultValue);
    // Invalid arguments fail in both parts and are therefore reported twice.
    return rc >= 0 ? rc : machine->GetStringValue(name, buffer, size, defaultValue);
  }
  int SetBinaryValue(const char* name, const void* data, int size) override {
    return user->SetBinaryValue(name, data, size);
  }
  int GetBinaryValue(const char* name, void* buffer, int size, const void* defaultValue) override {
    const int rc = user->GetBinaryValue(name, buffer, size, defaultValue);
    // A user value of another size counts as missing, so the machine's value of the right size can
    // still answer.
    return rc >= 0 ? rc : machine->GetBinaryValue(name, buffer, size, defaultValue);
  }

  // The machine's key is only read and never created; the user's key is created when missing.
  int Open(const char* path) override {
    Reset();
    // Query access only, and a missing machine key is no error: the result is dropped and the
    // reads then rely on the user's key.
    machine->Open(HKEY_LOCAL_MACHINE, path, KEY_QUERY_VALUE, false);
    // Full access, because this part carries out the writes and deletions. Its result alone
    // decides whether Open succeeded.
    return user->Open(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS, true);
  }
  int Reset() override {
    machine->Reset();
    return user->Reset();
  }

 private:
  // Both parts are created in the constructor, owned by this object and deleted in its destructor.
  ORegistry* machine;
  ORegistry* user;
};

ORegistryApp* CreateRegistryApp() {
  RegistryApp* app = new (std::nothrow) RegistryApp();
  // One part may exist without the other; the destructor then skips Reset and frees the one that
  // was created.
  if (app != nullptr && !app->Complete()) {
    delete app;
    return nullptr;
  }
  return app;
}
