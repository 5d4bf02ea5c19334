// Key names, reading keys, and value types and data as the tool shows them.
#include <cstdio>
#include <cstring>

#include "reg.h"

namespace reg {

namespace {

// A root key under both names a user may type; ParseKeyName accepts either and hands on the long
// one.
struct Root {
  const char* shortName;
  const char* longName;
  HKEY key;
};

const Root kRoots[] = {
    {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},   {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},     {"HKU", "HKEY_USERS", HKEY_USERS},
    {"HKCC", "HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
};

struct TypeEntry {
  DWORD type;
  const char* name;
};

// Read in both directions, by TypeName for display and by TypeFromName for input, so a type added
// here is known to both.
const TypeEntry kTypes[] = {
    {REG_NONE, "REG_NONE"},
    {REG_SZ, "REG_SZ"},
    {REG_EXPAND_SZ, "REG_EXPAND_SZ"},
    {REG_BINARY, "REG_BINARY"},
    {REG_DWORD, "REG_DWORD"},
    {REG_DWORD_BIG_ENDIAN, "REG_DWORD_BIG_ENDIAN"},
    {REG_LINK, "REG_LINK"},
    {REG_MULTI_SZ, "REG_MULTI_SZ"},
    {REG_RESOURCE_LIST, "REG_RESOURCE_LIST"},
    {REG_FULL_RESOURCE_DESCRIPTOR, "REG_FULL_RESOURCE_DESCRIPTOR"},
    {REG_RESOURCE_REQUIREMENTS_LIST, "REG_RESOURCE_REQUIREMENTS_LIST"},
    {REG_QWORD, "REG_QWORD"},
};

// Compares without regard to case. The equal length established first keeps b[i] inside the text.
bool SameLetters(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Data shorter than asked count as padded with zeros at the top. The number of bytes must not
// exceed 8, since a shift by 64 or more is undefined.
uint64_t LittleEndian(const std::string& data, size_t bytes) {
  uint64_t number = 0;
  for (size_t i = 0; i < bytes && i < data.size(); ++i) {
    // Widened before the shift, because an int could not hold the upper bytes: 78 56 34 12 gives
    // 0x12345678.
    number |= static_cast<uint64_t>(static_cast<unsigned char>(data[i])) << (8 * i);
  }
  return number;
}

std::string Hex(const std::string& data) {
  std::string text;
  char digits[3];
  // The unsigned loop variable keeps a byte like 0xFF at two digits, which is what the buffer has
  // room for.
  for (unsigned char byte : data) {
    std::snprintf(digits, sizeof digits, "%02X", byte);
    text += digits;
  }
  return text;
}

}  // namespace

// Splits at the first backslash: "hklm\Software\" gives the root HKEY_LOCAL_MACHINE and the path
// "Software". The key is filled in when a root matches and left alone otherwise.
bool ParseKeyName(const std::string& text, KeyName& key) {
  size_t slash = text.find('\\');
  std::string root = text.substr(0, slash);
  // Without a backslash the text is a root alone, and the path is empty.
  std::string path = slash == std::string::npos ? std::string() : text.substr(slash + 1);
  while (!path.empty() && path.back() == '\\') path.pop_back();
  // A doubled backslash after the root is refused if a name follows it. Trailing ones are gone by
  // now, so "HKLM\\" still means the root.
  if (!path.empty() && path.front() == '\\') return false;
  for (const Root& r : kRoots) {
    if (SameLetters(root, r.shortName) || SameLetters(root, r.longName)) {
      key.root = r.key;
      key.rootName = r.longName;
      key.path = path;
      return true;
    }
  }
  return false;
}

// Enumeration supplies each name and data size, then a query by name fetches the data. On failure
// the error is set and the values read so far remain in the vector.
bool ReadValues(HKEY key, std::vector<Value>& values, LONG* error) {
  values.clear();
  std::vector<char> name(16384);
  for (DWORD index = 0;; ++index) {
    // Set anew for each value, because the call replaces the buffer size with the length of the
    // name, without its terminator.
    DWORD nameSize = static_cast<DWORD>(name.size());
    DWORD type = 0, dataSize = 0;
    LONG rc = RegEnumValueA(key, index, name.data(), &nameSize, nullptr, &type, nullptr, &dataSize);
    if (rc == ERROR_NO_MORE_ITEMS) return true;
    if (rc != ERROR_SUCCESS) {
      *error = rc;
      return false;
    }
    Value value;
    value.name.assign(name.data(), nameSize);
    value.type = type;
    // Makes room for the size just reported. For empty data a null pointer is passed below, as
    // there is no first element to point to.
    value.data.resize(dataSize);
    rc = RegQueryValueExA(key, value.name.c_str(), nullptr, &value.type,
                          reinterpret_cast<BYTE*>(value.data.empty() ? nullptr : &value.data[0]), &dataSize);
    if (rc != ERROR_SUCCESS) {
      *error = rc;
      return false;
    }
    // Cut to the size the second call reported, so no padding is left if the data shrank in
    // between.
    value.data.resize(dataSize);
    values.push_back(std::move(value));
  }
}

// Collects the names before the callers open any subkey, so their recursion does not run inside
// the enumeration.
bool ReadSubkeys(HKEY key, std::vector<std::string>& names, LONG* error) {
  names.clear();
  char name[256];
  for (DWORD index = 0;; ++index) {
    // Goes in as the buffer size and comes back as the length of the name, hence the reset in each
    // round.
    DWORD size = sizeof name;
    LONG rc = RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) return true;
    if (rc != ERROR_SUCCESS) {
      *error = rc;
      return false;
    }
    names.emplace_back(name, size);
  }
}

std::string TypeName(DWORD type) {
  for (const TypeEntry& entry : kTypes) {
    if (entry.type == type) return entry.name;
  }
  // A type without a name is shown by its number, such as 0x1f; TypeFromName does not read that
  // form.
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(type));
  return text;
}

bool TypeFromName(const std::string& name, DWORD& type) {
  for (const TypeEntry& entry : kTypes) {
    if (SameLetters(name, entry.name)) {
      type = entry.type;
      return true;
    }
  }
  return false;
}

// Numbers whose data have the wrong length leave the switch and are shown as plain hex bytes, like
// binary data and types without a case here.
std::string DataText(const Value& value) {
  char number[32];
  switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      // Text behind the first NUL is not shown; without a NUL, find returns npos and substr takes
      // everything.
      return value.data.substr(0, value.data.find('\0'));
    case REG_MULTI_SZ: {
      std::string text;
      size_t pos = 0;
      // An empty string ends the list. The strings "a" and "b" with their terminators and the
      // final NUL are shown as a\0b, the separator being a backslash and a zero digit.
      while (pos < value.data.size() && value.data[pos] != '\0') {
        size_t end = value.data.find('\0', pos);
        // A last string without a terminator runs to the end of the data; pos then passes the size
        // and the loop stops.
        if (end == std::string::npos) end = value.data.size();
        if (!text.empty()) text += "\\0";
        text += value.data.substr(pos, end - pos);
        pos = end + 1;
      }
      return text;
    }
    case REG_DWORD:
      if (value.data.size() != 4) break;
      std::snprintf(number, sizeof number, "0x%x", static_cast<unsigned>(LittleEndian(value.data, 4)));
      return number;
    case REG_DWORD_BIG_ENDIAN: {
      if (value.data.size() != 4) break;
      uint64_t n = LittleEndian(value.data, 4);
      // Reverses the four bytes: 12 34 56 78 were read as 0x78563412 and become 0x12345678.
      n = ((n & 0xFF) << 24) | ((n & 0xFF00) << 8) | ((n >> 8) & 0xFF00) | ((n >> 24) & 0xFF);
      std::snprintf(number, sizeof number, "0x%x", static_cast<unsigned>(n));
      return number;
    }
    case REG_QWORD:
      if (value.data.size() != 8) break;
      std::snprintf(number, sizeof number, "0x%llx", static_cast<unsigned long long>(LittleEndian(value.data, 8)));
      return number;
    default:
      break;
  }
  return Hex(value.data);
}

}  // namespace reg
