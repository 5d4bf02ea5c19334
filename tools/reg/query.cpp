// reg query: a key's values and subkeys, one value, or a whole tree.
#include <cctype>

#include "reg.h"

namespace reg {

namespace {

// Four spaces separate the columns, and an empty name is shown as (Default).
std::string ValueLine(const Value& value) {
  std::string name = value.name.empty() ? "(Default)" : value.name;
  return "    " + name + "    " + TypeName(value.type) + "    " + DataText(value) + "\n";
}

// Every key of the tree with its values, subkeys after their parent.
bool PrintTree(HKEY key, const std::string& path, LONG* error) {
  std::vector<Value> values;
  std::vector<std::string> subkeys;
  // Both lists are read before the key is printed, so a key that cannot be read in full shows
  // nothing of itself, though its parents are already out.
  if (!ReadValues(key, values, error) || !ReadSubkeys(key, subkeys, error)) return false;
  std::string text = path + "\n";
  for (const Value& value : values) text += ValueLine(value);
  Print(text + "\n");
  for (const std::string& name : subkeys) {
    HKEY sub = nullptr;
    LONG rc = RegOpenKeyExA(key, name.c_str(), 0, KEY_READ, &sub);
    if (rc != ERROR_SUCCESS) {
      *error = rc;
      return false;
    }
    // The path grows for display alone; the subkey was opened by name relative to its parent.
    bool ok = PrintTree(sub, path + "\\" + name, error);
    RegCloseKey(sub);
    if (!ok) return false;
  }
  return true;
}

// One value by name; the registry's error otherwise.
LONG QueryValue(HKEY key, const std::string& name, Value& value) {
  value.name = name;
  // The first call asks for the size without a buffer, the second fetches the data. A missing
  // value ends at the first call with ERROR_FILE_NOT_FOUND, which the callers treat apart from
  // other errors.
  DWORD size = 0;
  LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, &value.type, nullptr, &size);
  if (rc != ERROR_SUCCESS) return rc;
  value.data.resize(size);
  rc = RegQueryValueExA(key, name.c_str(), nullptr, &value.type,
                        reinterpret_cast<BYTE*>(value.data.empty() ? nullptr : &value.data[0]), &size);
  // Cut to the size the second call reported, so the data carry no padding.
  value.data.resize(size);
  return rc;
}

// Compares without regard to case, one byte at a time.
bool AsciiEqual(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The value's name as the key spells it.
bool UseStoredName(HKEY key, Value& found, LONG* error) {
  std::vector<Value> values;
  if (!ReadValues(key, values, error)) return false;
  for (const Value& value : values) {
    // If no listed name matches, the spelling the user typed stays in place.
    if (AsciiEqual(value.name, found.name)) found.name = value.name;
  }
  return true;
}

// Every key of the tree that has the value; counts the matches. The registry decides which
// names are equal; the listing gives the spelling.
bool FindInTree(HKEY key, const std::string& path, const std::string& valueName, int& matches, LONG* error) {
  Value found;
  LONG rc = QueryValue(key, valueName, found);
  if (rc == ERROR_SUCCESS) {
    // Done before printing, so the line shows the stored spelling: asking for "path" prints "Path"
    // if the key has it so.
    if (!UseStoredName(key, found, error)) return false;
    Print(path + "\n" + ValueLine(found) + "\n");
    // A key adds at most one match. The count is passed by reference through the recursion, so it
    // covers the whole tree.
    ++matches;
  } else if (rc != ERROR_FILE_NOT_FOUND) {
    *error = rc;
    return false;
  }
  std::vector<std::string> subkeys;
  if (!ReadSubkeys(key, subkeys, error)) return false;
  for (const std::string& name : subkeys) {
    HKEY sub = nullptr;
    rc = RegOpenKeyExA(key, name.c_str(), 0, KEY_READ, &sub);
    if (rc != ERROR_SUCCESS) {
      *error = rc;
      return false;
    }
    bool ok = FindInTree(sub, path + "\\" + name, valueName, matches, error);
    RegCloseKey(sub);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// The switches choose between a search through the tree, one value, a full tree and a plain
// listing. These paths leave their error in rc and share one closing and reporting step at the
// end.
int Query(const std::vector<std::string>& args) {
  Arguments parsed;
  if (!ParseArguments("query", args, {{"v", true}, {"ve", false}, {"s", false}, {"reg:32", false}, {"reg:64", false}},
                      parsed)) {
    return 1;
  }
  // /v and /ve exclude each other, as both say which value is meant.
  if (parsed.positional.size() != 1 || (parsed.Has("v") && parsed.Has("ve"))) return SyntaxError("query");
  KeyName name;
  if (!ParseKeyName(parsed.positional[0], name)) {
    PrintError("ERROR: Invalid key name.\nType \"REG QUERY /?\" for usage.\n");
    return 1;
  }
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExA(name.root, name.path.c_str(), 0, KEY_READ, &key);
  if (rc != ERROR_SUCCESS) {
    PrintError(ErrorText(rc) + "\n");
    return 1;
  }
  const std::string path = name.Full();
  bool ok = true;
  int code = 0;
  if (parsed.Has("v") || parsed.Has("ve")) {
    // /ve asks for the default value, whose name is empty.
    std::string valueName = parsed.Has("v") ? *parsed.ValueOf("v") : std::string();
    if (parsed.Has("s") && parsed.Has("v")) {
      int matches = 0;
      Print("\n");
      ok = FindInTree(key, path, valueName, matches, &rc);
      if (ok) Print("End of search: " + std::to_string(matches) + " match(es) found.\n");
      // A search without a match is no registry error: its summary is printed, and the exit code
      // alone says that nothing was found.
      if (ok && matches == 0) code = 1;
    } else {
      Value value;
      rc = QueryValue(key, valueName, value);
      // The spelling is looked up after the value was found; if that fails, rc takes its error and
      // nothing is printed here.
      if (rc == ERROR_SUCCESS && UseStoredName(key, value, &rc)) {
        Print("\n" + path + "\n" + ValueLine(value) + "\n");
      } else if (rc == ERROR_FILE_NOT_FOUND && valueName.empty()) {
        // An unset default value is shown, not reported.
        Print("\n" + path + "\n    (Default)    REG_SZ    (value not set)\n\n");
      } else {
        // rc still holds the reason and is turned into text below, after the key is closed.
        ok = false;
      }
    }
  } else if (parsed.Has("s")) {
    Print("\n");
    ok = PrintTree(key, path, &rc);
  } else {
    std::vector<Value> values;
    std::vector<std::string> subkeys;
    // The second read is skipped if the first fails, so rc keeps the first error.
    ok = ReadValues(key, values, &rc) && ReadSubkeys(key, subkeys, &rc);
    if (ok) {
      std::string text = "\n";
      // The key gets its own heading if it has values. Subkeys follow by full path and are not
      // opened.
      if (!values.empty()) {
        text += path + "\n";
        for (const Value& value : values) text += ValueLine(value);
        text += "\n";
      }
      for (const std::string& sub : subkeys) text += path + "\\" + sub + "\n";
      Print(text);
    }
  }
  // Reached from each branch above, so the key is closed on success and failure alike. The call's
  // result is not stored, which leaves rc for the message.
  RegCloseKey(key);
  if (!ok) {
    PrintError(ErrorText(rc) + "\n");
    return 1;
  }
  return code;
}

}  // namespace reg
