// reg add and reg delete.
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "reg.h"

namespace reg {

namespace {

// Accepts the whole text or nothing. Signs and leading spaces are refused first because strtoull
// would take them and turn "-1" into the largest value. `number` may be changed even when the
// result is false.
bool ParseNumber(const std::string& text, unsigned long long limit, unsigned long long& number) {
  if (text.empty() || text[0] == '-' || text[0] == '+' || std::isspace(static_cast<unsigned char>(text[0]))) {
    return false;
  }
  // The base is set explicitly, so "010" means ten and not octal eight. A bare "0x" is read as
  // decimal, stops at the "x" and is refused.
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  // strtoull reports overflow through errno but does not clear it on success, so an old error
  // would otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  number = std::strtoull(text.c_str(), &end, hex ? 16 : 10);
  return errno == 0 && end && *end == '\0' && number <= limit;
}

// Two digits make one byte: "0aFF" gives 0A FF. Empty text is valid and gives no bytes. A bad
// digit may leave the earlier bytes in `bytes`, so use it only after true.
bool ParseHex(const std::string& text, std::string& bytes) {
  if (text.size() % 2 != 0) return false;
  bytes.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
      return false;
    }
    bytes.push_back(static_cast<char>(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16)));
  }
  return true;
}

// Lowest byte first: 0x409 in 4 bytes is 09 04 00 00. `bytes` may be at most 8, the width of
// `number`.
void AppendLittleEndian(std::string& data, unsigned long long number, int bytes) {
  for (int i = 0; i < bytes; ++i) data.push_back(static_cast<char>((number >> (8 * i)) & 0xFF));
}

// The bytes that `reg add` stores for the /d text of a type; an error message otherwise.
bool MakeData(DWORD type, const std::string& text, const std::string& separator, std::string& data,
              std::string& error) {
  data.clear();
  unsigned long long number = 0;
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      // The terminator is part of the stored data, as Add passes data.size() to the registry.
      data = text + '\0';
      return true;
    case REG_MULTI_SZ: {
      size_t pos = 0;
      // Each piece gets its own zero and one more closes the list, so "a" and "b" become a, 0, b,
      // 0, 0. Empty text skips the loop and stores a single zero. The loop ends only through the
      // break, which relies on a separator that is not empty; Add passes either its two-character
      // default or exactly one character.
      while (!text.empty()) {
        size_t end = text.find(separator, pos);
        data += text.substr(pos, end == std::string::npos ? std::string::npos : end - pos) + '\0';
        if (end == std::string::npos) break;
        pos = end + separator.size();
      }
      data += '\0';
      return true;
    }
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN:
      if (!ParseNumber(text.empty() ? "0" : text, 0xFFFFFFFFULL, number)) {
        error = "ERROR: Invalid data \"" + text + "\" for " + TypeName(type) +
                ": give a number from 0 to 4294967295, in decimal or as 0x hexadecimal.";
        return false;
      }
      if (type == REG_DWORD_BIG_ENDIAN) {
        for (int i = 3; i >= 0; --i) data.push_back(static_cast<char>((number >> (8 * i)) & 0xFF));
      } else {
        AppendLittleEndian(data, number, 4);
      }
      return true;
    case REG_QWORD:
      // The limit is the whole 64-bit range, so numbers that are too large are caught by errno in
      // ParseNumber.
      if (!ParseNumber(text.empty() ? "0" : text, ~0ULL, number)) {
        error = "ERROR: Invalid data \"" + text +
                "\" for REG_QWORD: give a number from 0 to 18446744073709551615, in decimal or as 0x hexadecimal.";
        return false;
      }
      AppendLittleEndian(data, number, 8);
      return true;
    case REG_BINARY:
    case REG_NONE:
      if (!ParseHex(text, data)) {
        error = "ERROR: Invalid data \"" + text + "\" for " + TypeName(type) +
                ": give an even number of hexadecimal digits.";
        return false;
      }
      return true;
    default:
      error = "ERROR: Values of type " + TypeName(type) + " cannot be added.";
      return false;
  }
}

// After true the caller owns `key` and must close it. After false the error has already been
// printed and there is nothing to close. `command` serves only the usage hint.
bool OpenKey(const std::string& text, const char* command, REGSAM access, HKEY& key, KeyName& name) {
  if (!ParseKeyName(text, name)) {
    PrintError(std::string("ERROR: Invalid key name.\nType \"REG ") + command + " /?\" for usage.\n");
    return false;
  }
  LONG rc = RegOpenKeyExA(name.root, name.path.c_str(), 0, access, &key);
  if (rc != ERROR_SUCCESS) {
    PrintError(ErrorText(rc) + "\n");
    return false;
  }
  return true;
}

}  // namespace

int Add(const std::vector<std::string>& args) {
  Arguments parsed;
  if (!ParseArguments("add", args,
                      {{"v", true},
                       {"ve", false},
                       {"t", true},
                       {"s", true},
                       {"d", true},
                       {"f", false},
                       {"reg:32", false},
                       {"reg:64", false}},
                      parsed)) {
    return 1;
  }
  if (parsed.positional.size() != 1 || (parsed.Has("v") && parsed.Has("ve"))) return SyntaxError("add");
  DWORD type = REG_SZ;
  if (parsed.Has("t") && !TypeFromName(*parsed.ValueOf("t"), type)) {
    PrintError("ERROR: Invalid type \"" + *parsed.ValueOf("t") + "\".\nType \"REG ADD /?\" for usage.\n");
    return 1;
  }
  // Two characters, a backslash and the digit 0, as typed on the command line; not a zero byte.
  std::string separator = "\\0";
  if (parsed.Has("s")) {
    separator = *parsed.ValueOf("s");
    // Relies on `type` being settled above: /s is accepted only together with REG_MULTI_SZ.
    if (type != REG_MULTI_SZ || separator.size() != 1) return SyntaxError("add");
  }
  KeyName name;
  if (!ParseKeyName(parsed.positional[0], name)) {
    PrintError("ERROR: Invalid key name.\nType \"REG ADD /?\" for usage.\n");
    return 1;
  }
  // With none of these switches only the key is created. /t or /d without /v writes the default
  // value, whose name is empty.
  bool setsValue = parsed.Has("v") || parsed.Has("ve") || parsed.Has("t") || parsed.Has("d");
  std::string valueName = parsed.Has("v") ? *parsed.ValueOf("v") : std::string();
  std::string data, error;
  // The data is built before the key is created, so a bad /d text leaves the registry unchanged.
  if (setsValue && !MakeData(type, parsed.Has("d") ? *parsed.ValueOf("d") : std::string(), separator, data, error)) {
    PrintError(error + "\n");
    return 1;
  }

  HKEY key = nullptr;
  // Opens the key if it exists and creates it otherwise, so adding an existing key is no error.
  LONG rc = RegCreateKeyExA(name.root, name.path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) {
    PrintError(ErrorText(rc) + "\n");
    return 1;
  }
  if (setsValue) {
    DWORD size = 0;
    // With no data buffer the query only tells whether the value is there, whatever its type or
    // size.
    bool exists = RegQueryValueExA(key, valueName.c_str(), nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
    if (exists && !parsed.Has("f") &&
        !Confirm("Value " + (valueName.empty() ? std::string("(Default)") : valueName) +
                 " exists, overwrite(Yes/No)? ")) {
      RegCloseKey(key);
      Print(std::string(kCancelled) + "\n");
      return 0;
    }
    rc = RegSetValueExA(key, valueName.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                        static_cast<DWORD>(data.size()));
  }
  // `rc` still holds the result of the write, if there was one, so a failed write is not hidden by
  // a successful flush.
  if (rc == ERROR_SUCCESS) rc = RegFlushKey(key);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) {
    PrintError(ErrorText(rc) + "\n");
    return 1;
  }
  Print(std::string(kSuccess) + "\n");
  return 0;
}

int Delete(const std::vector<std::string>& args) {
  Arguments parsed;
  if (!ParseArguments("delete", args,
                      {{"v", true}, {"ve", false}, {"va", false}, {"f", false}, {"reg:32", false}, {"reg:64", false}},
                      parsed)) {
    return 1;
  }
  // The three flags add up as 0 or 1 each. A sum of 0 is valid and means deleting the key itself.
  int valueSwitches = parsed.Has("v") + parsed.Has("ve") + parsed.Has("va");
  if (parsed.positional.size() != 1 || valueSwitches > 1) return SyntaxError("delete");
  HKEY key = nullptr;
  KeyName name;
  // Opening comes before any question, so a missing key is reported without asking the user.
  if (!OpenKey(parsed.positional[0], "DELETE", KEY_ALL_ACCESS, key, name)) return 1;
  bool force = parsed.Has("f");
  LONG rc = ERROR_SUCCESS;
  bool cancelled = false;
  if (parsed.Has("v") || parsed.Has("ve")) {
    std::string valueName = parsed.Has("v") ? *parsed.ValueOf("v") : std::string();
    DWORD size = 0;
    // Looks the value up first, so a missing one gives an error instead of a pointless question.
    rc = RegQueryValueExA(key, valueName.c_str(), nullptr, nullptr, nullptr, &size);
    if (rc == ERROR_SUCCESS) {
      cancelled = !force && !Confirm("Delete the registry value " +
                                     (valueName.empty() ? std::string("(Default)") : valueName) + " (Yes/No)? ");
      if (!cancelled) rc = RegDeleteValueA(key, valueName.c_str());
    }
  } else if (parsed.Has("va")) {
    cancelled = !force && !Confirm("Delete all values under the registry key " + name.Full() + " (Yes/No)? ");
    std::vector<Value> values;
    // The values are gathered before the first deletion, because deleting during an enumeration by
    // index shifts the remaining entries.
    if (!cancelled && ReadValues(key, values, &rc)) {
      for (const Value& value : values) {
        rc = RegDeleteValueA(key, value.name.c_str());
        // Stops at the first failure; values deleted before it stay deleted.
        if (rc != ERROR_SUCCESS) break;
      }
    }
  } else if (name.path.empty()) {
    // A bare root cannot be deleted as a key, even with /f; the value switches, handled above,
    // still work on it. This early return has to close `key` itself.
    RegCloseKey(key);
    PrintError("ERROR: Invalid key name.\nType \"REG DELETE /?\" for usage.\n");
    return 1;
  } else {
    cancelled = !force && !Confirm("Permanently delete the registry key " + name.Full() + " (Yes/No)? ");
    // Removes the key with all its subkeys, addressed from the root and not through the open
    // handle.
    if (!cancelled) rc = RegDeleteTreeA(name.root, name.path.c_str());
  }
  // Flushes through the root because `key` may refer to the key just deleted, on which a flush
  // would fail.
  if (rc == ERROR_SUCCESS && !cancelled) rc = RegFlushKey(name.root);
  RegCloseKey(key);
  // A refusal ends with exit code 0, the same as success; only the printed text tells them apart.
  if (cancelled) {
    Print(std::string(kCancelled) + "\n");
    return 0;
  }
  if (rc != ERROR_SUCCESS) {
    PrintError(ErrorText(rc) + "\n");
    return 1;
  }
  Print(std::string(kSuccess) + "\n");
  return 0;
}

}  // namespace reg
