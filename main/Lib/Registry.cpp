// One key of one registry root. Every operation opens the key, works, flushes after writing and
// closes it, so the object never holds a registry handle between calls.
#include "Lib/Registry.h"

#include <limits.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <new>

#include "Util/Diag.h"

namespace {

const char kSource[] = "Lib\\Registry";

// Closes the key it holds on every path out of an operation.
class ScopedKey {
 public:
  // Null means there is nothing to close.
  ScopedKey() : m_key(nullptr) {}
  ~ScopedKey() {
    if (m_key != nullptr) RegCloseKey(m_key);
  }
  // A copy would close the same handle a second time.
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;

  // For one open call per object: a second one would overwrite the first handle, which would then
  // never be closed.
  HKEY* Out() { return &m_key; }
  HKEY Get() const { return m_key; }

 private:
  HKEY m_key;
};

// Sends the message to the diagnostics and stops in the debugger when their answer has the
// DIAG_BREAK bit set.
void Report(const std::string& details, int line, const char* function) {
  if (DiagError(details, kSource, line, function) & DIAG_BREAK) DebugBreak();
}

// Passing null for a %s is undefined, so messages show the word NULL instead.
const char* OrNull(const char* text) { return text != nullptr ? text : "NULL"; }

// What a caller's buffer holds as text, never reading past its size.
std::string BufferText(const char* buffer, int size) {
  if (buffer == nullptr) return "NULL";
  if (size <= 0) return std::string();
  const void* end = memchr(buffer, '\0', static_cast<size_t>(size));
  // Without a terminator inside the buffer, all `size` characters are the text.
  return std::string(buffer, end != nullptr ? static_cast<const char*>(end) - buffer : size);
}

// The text cut to fit `size` bytes, always terminated.
void CopyText(char* buffer, int size, const char* text) {
  const size_t length = strlen(text);
  // Needs a size of at least 1. With size 4, "abc" is copied whole, while "abcdef" is cut to
  // "abc"; the last byte is kept for the terminator.
  const size_t n = length < static_cast<size_t>(size) ? length : static_cast<size_t>(size) - 1;
  // memmove, because the default text may overlap the caller's buffer.
  memmove(buffer, text, n);
  buffer[n] = '\0';
}

// Opens the key when it exists, else creates it along with missing keys above it. Non-volatile
// keys survive a restart.
LONG CreateOrOpen(HKEY root, const char* path, REGSAM access, HKEY* key) {
  return RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key, nullptr);
}

}  // namespace

// The same state that Reset restores; keep the two in step.
Registry::Registry() : rootKey(HKEY_CURRENT_USER), access(KEY_QUERY_VALUE) {}

Registry::~Registry() {}

// An empty key path would open the root itself, so the value operations first ask KeyPathExists.
LONG Registry::OpenCurrent(HKEY* key) const { return RegOpenKeyExA(rootKey, keyPath.c_str(), 0, access, key); }

int Registry::SetRootKey(HKEY _RootKey) {
  // Only these four predefined roots are accepted; on a refusal the old root stays.
  if (_RootKey != HKEY_CLASSES_ROOT && _RootKey != HKEY_CURRENT_USER && _RootKey != HKEY_LOCAL_MACHINE &&
      _RootKey != HKEY_USERS) {
    Report(FormatString("Registry::SetRootKey _RootKey = %d", static_cast<int>(reinterpret_cast<intptr_t>(_RootKey))),
           __LINE__, "Registry::SetRootKey");
    return REGISTRY_INVALID_ARGUMENT;
  }
  rootKey = _RootKey;
  return 0;
}

HKEY Registry::GetRootKey() const { return rootKey; }

int Registry::SetAccess(REGSAM mask) {
  access = mask;
  return 0;
}

REGSAM Registry::GetAccess() const { return access; }

// The current path changes only when the key could be opened or created; on each failure the
// object keeps its old path.
int Registry::SetKeyPath(const char* _KeyPath, bool create) {
  if (_KeyPath == nullptr || *_KeyPath == '\0') {
    Report("Registry::SetKeyPath _KeyPath == NULL", __LINE__, "Registry::SetKeyPath");
    return REGISTRY_INVALID_ARGUMENT;
  }
  const std::string path(_KeyPath);
  ScopedKey key;
  if (!create) {
    // Fails without a report, because a missing key is an ordinary answer when nothing is to be
    // created. A failed creation below is reported.
    if (RegOpenKeyExA(rootKey, path.c_str(), 0, access, key.Out()) != ERROR_SUCCESS) return REGISTRY_OPEN_FAILED;
  } else if (CreateOrOpen(rootKey, path.c_str(), access, key.Out()) != ERROR_SUCCESS) {
    Report(FormatString("Registry::SetKeyPath can't create key \"%s\"", path.c_str()), __LINE__,
           "Registry::SetKeyPath");
    return REGISTRY_REFUSED;
  }
  keyPath = path;
  RegFlushKey(key.Get());
  return 0;
}

std::string Registry::GetKeyPath() const { return keyPath; }

bool Registry::KeyPathExists() { return !keyPath.empty() && KeyExists(nullptr); }

bool Registry::KeyExists(const char* path) {
  // Only null stands for the current path; an empty text is not replaced and counts as no key.
  const std::string target = path != nullptr ? path : keyPath;
  if (target.empty()) return false;
  ScopedKey key;
  // The test opens with the object's access mask, so a key that exists but refuses this access
  // also answers false. The value operations then return REGISTRY_NO_KEY.
  return RegOpenKeyExA(rootKey, target.c_str(), 0, access, key.Out()) == ERROR_SUCCESS;
}

int Registry::CreateKey(const char* path) {
  const std::string target = path != nullptr ? path : keyPath;
  if (target.empty()) {
    Report("Registry::CreateKey path == NULL", __LINE__, "Registry::CreateKey");
    return REGISTRY_INVALID_ARGUMENT;
  }
  ScopedKey key;
  if (CreateOrOpen(rootKey, target.c_str(), access, key.Out()) != ERROR_SUCCESS) {
    Report(FormatString("Registry::CreateKey can't create key \"%s\"", target.c_str()), __LINE__,
           "Registry::CreateKey");
    return REGISTRY_REFUSED;
  }
  RegFlushKey(key.Get());
  // A path given by the caller becomes the current one, so later value operations work on the new
  // key.
  if (path != nullptr) keyPath = target;
  return 0;
}

// Refuses an empty target, since there is no key to name below the root, and reports only a
// deletion that the registry itself turned down.
int Registry::DeleteKey(const char* path) {
  const std::string target = path != nullptr ? path : keyPath;
  if (target.empty()) {
    Report("Registry::DeleteKey path == NULL", __LINE__, "Registry::DeleteKey");
    return REGISTRY_INVALID_ARGUMENT;
  }
  if (!KeyExists(target.c_str())) return REGISTRY_NO_KEY;
  // A key that still has subkeys is refused here.
  if (RegDeleteKeyA(rootKey, target.c_str()) != ERROR_SUCCESS) {
    Report(FormatString("Registry::DeleteKey can't delete key \"%s\"", target.c_str()), __LINE__,
           "Registry::DeleteKey");
    return REGISTRY_REFUSED;
  }
  // Only a deletion through null forgets the current path. When the same key is deleted by its
  // full path, the path stays and KeyPathExists answers false until the key is created again.
  if (path == nullptr) keyPath.clear();
  return 0;
}

bool Registry::ValueExists(const char* name) {
  if (!KeyPathExists()) return false;
  ScopedKey key;
  if (OpenCurrent(key.Out()) != ERROR_SUCCESS) return false;
  // With no type, data or size requested, the query only tells whether the value can be found;
  // nothing is copied. It needs KEY_QUERY_VALUE in the access mask, else an existing value seems
  // missing.
  return RegQueryValueExA(key.Get(), name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// Needs both query and set rights in the access mask: the existence test queries, the deletion
// writes. With the mask left by Reset the deletion ends in REGISTRY_REFUSED.
int Registry::DeleteValue(const char* name) {
  if (!KeyPathExists()) return REGISTRY_NO_KEY;
  if (!ValueExists(name)) return REGISTRY_NO_VALUE;
  ScopedKey key;
  if (OpenCurrent(key.Out()) != ERROR_SUCCESS) return REGISTRY_OPEN_FAILED;
  const LONG rc = RegDeleteValueA(key.Get(), name);
  RegFlushKey(key.Get());
  return rc == ERROR_SUCCESS ? 0 : REGISTRY_REFUSED;
}

int Registry::GetValueSize(const char* name) {
  if (!KeyPathExists()) return REGISTRY_NO_KEY;
  if (!ValueExists(name)) return REGISTRY_NO_VALUE;
  ScopedKey key;
  if (OpenCurrent(key.Out()) != ERROR_SUCCESS) return REGISTRY_OPEN_FAILED;
  DWORD size = 0;
  // With a null data pointer the registry gives back just the size in bytes. For text this counts
  // the stored terminator: "abc" normally gives 4.
  if (RegQueryValueExA(key.Get(), name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return REGISTRY_REFUSED;
  // The size must stay an int, and one more byte must still fit for the text readers.
  if (size >= static_cast<DWORD>(INT_MAX)) return REGISTRY_REFUSED;
  return static_cast<int>(size);
}

// The answer is one of the REG_ type numbers, such as 1 for REG_SZ or 4 for REG_DWORD. REG_NONE is
// 0, so 0 is a valid type and only negative results are errors.
int Registry::GetValueType(const char* name) {
  if (!KeyPathExists()) return REGISTRY_NO_KEY;
  if (!ValueExists(name)) return REGISTRY_NO_VALUE;
  ScopedKey key;
  if (OpenCurrent(key.Out()) != ERROR_SUCCESS) return REGISTRY_OPEN_FAILED;
  DWORD type = REG_NONE;
  if (RegQueryValueExA(key.Get(), name, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) return REGISTRY_REFUSED;
  return static_cast<int>(type);
}

int Registry::SetDWordValue(const char* name, DWORD value) {
  if (!KeyPathExists()) return REGISTRY_NO_KEY;
  ScopedKey key;
  if (OpenCurrent(key.Out()) != ERROR_SUCCESS) return REGISTRY_OPEN_FAILED;
  // Writes four bytes and sets the type to REG_DWORD, replacing whatever type the value had. This
  // needs KEY_SET_VALUE in the access mask.
  const LONG rc = RegSetValueExA(key.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegFlushKey(key.Get());
  return rc == ERROR_SUCCESS ? 0 : REGISTRY_REFUSED;
}

int Registry::GetDWordValue(const char* name, DWORD& value, DWORD defaultValue) {
  if (!KeyPathExists()) {
    value = defaultValue;
    return REGISTRY_NO_KEY;
  }
  if (!ValueExists(name)) {
    value = defaultValue;
    return REGISTRY_NO_VALUE;
  }
  ScopedKey key;
  if (OpenCurrent(key.Out()) != ERROR_SUCCESS) return REGISTRY_OPEN_FAILED;
  // At most four bytes, whatever the stored type.
  DWORD read = 0;
  // A longer value makes the query fail and gives the default. A shorter one fills only the low
  // bytes, and the zeroed start supplies the rest: the two bytes 34 12 (hex) read as 0x1234.
  DWORD size = sizeof read;
  if (RegQueryValueExA(key.Get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size) != ERROR_SUCCESS) {
    value = defaultValue;
    return REGISTRY_NO_VALUE;
  }
  // Copied from a local variable only after success, so a failed query cannot leave a partly
  // written number with the caller.
  value = read;
  return 0;
}

int Registry::SetStringValue(const char* name, const std::string& value) {
  if (!KeyPathExists()) return REGISTRY_NO_KEY;
  // Passes on a plain C text, so a string with a zero character inside is stored only up to that
  // character.
  return SetStringValue(name, value.c_str());
}

int Registry::SetStringValue(const char* name, const char* value) {
  // Null is stored as an empty text; it does not delete the value.
  const char* text = value != nullptr ? value : "";
  if (!KeyPathExists()) return REGISTRY_NO_KEY;
  ScopedKey key;
  if (OpenCurrent(key.Out()) != ERROR_SUCCESS) return REGISTRY_OPEN_FAILED;
  // The size includes the terminator, as REG_SZ requires: "abc" is written as 4 bytes and an empty
  // text as 1.
  const LONG rc = RegSetValueExA(key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                 static_cast<DWORD>(strlen(text) + 1));
  RegFlushKey(key.Get());
  return rc == ERROR_SUCCESS ? 0 : REGISTRY_REFUSED;
}

// Measures the value first, then reads it through the buffer overload below. When no value can be
// read and the default is null, the caller's string keeps its old contents.
int Registry::GetStringValue(const char* name, std::string& value, const char* defaultValue) {
  if (!KeyPathExists()) {
    if (defaultValue != nullptr) value = defaultValue;
    return REGISTRY_NO_KEY;
  }
  if (!ValueExists(name)) {
    if (defaultValue != nullptr) value = defaultValue;
    return REGISTRY_NO_VALUE;
  }
  const int stored = GetValueSize(name);
  if (stored < 0) {
    if (defaultValue != nullptr) value = defaultValue;
    return REGISTRY_NO_VALUE;
  }
  // A value without any bytes is a success with an empty text, not a reason for the default.
  if (stored == 0) {
    value.clear();
    return 0;
  }
  // One byte more than stored, cleared, so the text ends where the value ends even when it was
  // stored without its terminator.
  std::unique_ptr<char[]> text(new (std::nothrow) char[static_cast<size_t>(stored) + 1]());
  // No default is passed down, since this overload applies it itself below. When memory runs out
  // the value counts as unreadable.
  const int rc = text ? GetStringValue(name, text.get(), stored + 1, nullptr) : REGISTRY_NO_VALUE;
  if (rc == 0) {
    // Copies up to the first zero character, so of a value holding several texts only the first
    // arrives.
    value = text.get();
  } else if (defaultValue != nullptr) {
    value = defaultValue;
  }
  return rc;
}

// Accepts a value of any type and takes its bytes as text. A null default leaves the buffer
// untouched when the key or the value is missing.
int Registry::GetStringValue(const char* name, char* buffer, int size, const char* defaultValue) {
  if (name == nullptr || *name == '\0' || buffer == nullptr || size <= 0) {
    // The buffer may lack a terminator at this point, so it goes through BufferText rather than
    // straight into the format.
    Report(FormatString("Registry::GetStringValue ValueName=\"%s\", Value=\"%s\", ValueSize=%d, DefaultValue=\"%s\"",
                        OrNull(name), BufferText(buffer, size).c_str(), size, OrNull(defaultValue)),
           __LINE__, "Registry::GetStringValue");
    return REGISTRY_INVALID_ARGUMENT;
  }
  if (!KeyPathExists()) {
    if (defaultValue != nullptr) CopyText(buffer, size, defaultValue);
    return REGISTRY_NO_KEY;
  }
  if (!ValueExists(name)) {
    if (defaultValue != nullptr) CopyText(buffer, size, defaultValue);
    return REGISTRY_NO_VALUE;
  }
  ScopedKey key;
  if (OpenCurrent(key.Out()) != ERROR_SUCCESS) return REGISTRY_OPEN_FAILED;
  // Goes in as the capacity of the buffer and comes back as the number of bytes read.
  DWORD stored = static_cast<DWORD>(size);
  // A value larger than the buffer fails here as well, so the caller gets the default and not a
  // cut text.
  if (RegQueryValueExA(key.Get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &stored) != ERROR_SUCCESS) {
    // The buffer's contents are undefined after a failed query: leave a text in it.
    CopyText(buffer, size, defaultValue != nullptr ? defaultValue : "");
    return REGISTRY_NO_VALUE;
  }
  // The registry may hold text without a terminator. With size 8, 4 bytes read put the zero at
  // index 4; 8 bytes read put it at index 7, over the last byte.
  buffer[stored < static_cast<DWORD>(size) ? stored : static_cast<DWORD>(size) - 1] = '\0';
  return 0;
}

int Registry::SetBinaryValue(const char* name, const void* data, int size) {
  if (name == nullptr || data == nullptr || size <= 0) {
    Report(FormatString("Registry::SetBinaryValue ValueName=\"%s\", Value=\"%p\", ValueSize=%d", OrNull(name), data,
                        size),
           __LINE__, "Registry::SetBinaryValue");
    return REGISTRY_INVALID_ARGUMENT;
  }
  if (!KeyPathExists()) return REGISTRY_NO_KEY;
  ScopedKey key;
  if (OpenCurrent(key.Out()) != ERROR_SUCCESS) return REGISTRY_OPEN_FAILED;
  // Stores exactly `size` bytes. GetBinaryValue later accepts the value only when asked for this
  // same size.
  const LONG rc =
      RegSetValueExA(key.Get(), name, 0, REG_BINARY, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
  RegFlushKey(key.Get());
  return rc == ERROR_SUCCESS ? 0 : REGISTRY_REFUSED;
}

int Registry::GetBinaryValue(const char* name, void* buffer, int size, const void* defaultValue) {
  if (name == nullptr || *name == '\0' || buffer == nullptr || size <= 0) {
    Report(FormatString("Registry::GetBinaryValue ValueName=\"%s\", Value=\"%p\", ValueSize=%d, DefaultValue=\"%p\"",
                        OrNull(name), buffer, size, defaultValue),
           __LINE__, "Registry::GetBinaryValue");
    return REGISTRY_INVALID_ARGUMENT;
  }
  const auto useDefault = [&]() {
    // The default must hold at least `size` bytes, because that many are copied whatever it really
    // contains. With a null default the buffer stays as it was.
    if (defaultValue != nullptr) memmove(buffer, defaultValue, static_cast<size_t>(size));
  };
  if (!KeyPathExists()) {
    useDefault();
    return REGISTRY_NO_KEY;
  }
  // A value of another size is treated as missing.
  const int stored = GetValueSize(name);
  // The errors of GetValueSize end here too, being negative. For a size of 16, a stored value of
  // 12 bytes gives the default and REGISTRY_NO_KEY, never a partly filled buffer.
  if (stored < 0 || stored != size) {
    useDefault();
    return REGISTRY_NO_KEY;
  }
  ScopedKey key;
  if (OpenCurrent(key.Out()) != ERROR_SUCCESS) return REGISTRY_OPEN_FAILED;
  DWORD read = static_cast<DWORD>(size);
  if (RegQueryValueExA(key.Get(), name, nullptr, nullptr, static_cast<BYTE*>(buffer), &read) != ERROR_SUCCESS) {
    useDefault();
    return REGISTRY_NO_VALUE;
  }
  return 0;
}

int Registry::Open(HKEY root, const char* path, REGSAM mask, bool create) {
  // The copy must come before Reset, which clears the key path that the pointer may lead into.
  const std::string target = path != nullptr ? path : "";  // `path` may be our own key path
  Reset();
  // Root and access must be in place before SetKeyPath, which opens or creates the key with both.
  SetRootKey(root);
  SetAccess(mask);
  // Null is passed on as null, so SetKeyPath reports it and refuses. After a failure the key path
  // is empty, while root and access keep their new settings.
  return SetKeyPath(path != nullptr ? target.c_str() : nullptr, create);
}

// There is no handle to close. With the path empty, the value operations answer REGISTRY_NO_KEY
// until a new path is set.
int Registry::Reset() {
  rootKey = HKEY_CURRENT_USER;
  keyPath.clear();
  access = KEY_QUERY_VALUE;
  return 0;
}

ORegistry* CreateRegistry() { return new (std::nothrow) Registry(); }
