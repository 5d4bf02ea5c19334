// reg export: writes a key and everything below it as a .reg file of version 5.00, in UTF-16LE
// with its byte-order mark and CR LF line ends.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "reg.h"

namespace reg {

namespace {

// A backslash goes in front of each backslash and quote, so C:\a "b" becomes C:\\a \"b\". Quoted
// in the importer undoes this.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// A plain string: one terminator at the end and nothing that would break the line.
bool IsPlainString(const std::string& data) {
  // Empty data must be ruled out first, as back() on an empty string is undefined. Data that fail
  // here are written by ValueEntry as hex(1), which keeps a missing terminator or an inner line
  // break intact.
  if (data.empty() || data.back() != '\0') return false;
  for (size_t i = 0; i + 1 < data.size(); ++i) {
    if (data[i] == '\0' || data[i] == '\r' || data[i] == '\n') return false;
  }
  return true;
}

// The low byte goes first: the euro sign, 0x20AC, becomes AC 20. Used for string data inside hex
// lines as well as for the whole file.
std::string WideBytes(const std::string& ansi) {
  std::string bytes;
  for (char16_t c : AnsiToUtf16(ansi)) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// hex lines wrap before 80 columns with a trailing backslash, continuing indented by two.
std::string HexData(const std::string& lead, const std::string& bytes) {
  std::string out = lead;
  // The lead counts toward the width. With "a"=hex: of 8 columns the first line takes 23 bytes, 8
  // + 69 = 77, and the backslash makes 78; a continuation line takes 25, 2 + 75 = 77.
  size_t column = lead.size();
  char digits[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    bool last = i + 1 == bytes.size();
    // The cast keeps bytes from 0x80 up from being sign-extended to eight digits. Two digits, a
    // comma and the terminator just fill the buffer.
    std::snprintf(digits, sizeof digits, last ? "%02x" : "%02x,", static_cast<unsigned char>(bytes[i]));
    out += digits;
    column += 3;
    // The last byte gets neither comma nor wrap, so a trailing backslash has more data after it.
    if (!last && column > 76) {
      out += "\\\r\n  ";
      column = 2;
    }
  }
  return out;
}

std::string ValueEntry(const Value& value) {
  // The default value has an empty name and is written as a bare @; a value really named @ gets
  // quotes, which keeps the two apart.
  std::string name = value.name.empty() ? "@" : "\"" + Escaped(value.name) + "\"";
  if (value.type == REG_SZ && IsPlainString(value.data)) {
    return name + "=\"" + Escaped(value.data.substr(0, value.data.size() - 1)) + "\"\r\n";
  }
  if (value.type == REG_DWORD && value.data.size() == 4) {
    unsigned n = 0;
    // Built from the top byte down: 78 56 34 12 gives 0x12, 0x1234, 0x123456 and then 12345678. A
    // REG_DWORD of another length goes out as hex(4) below.
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(value.data[static_cast<size_t>(i)]);
    char text[16];
    std::snprintf(text, sizeof text, "%08x", n);
    return name + "=dword:" + text + "\r\n";
  }
  if (value.type == REG_BINARY) return HexData(name + "=hex:", value.data) + "\r\n";
  char kind[24];
  std::snprintf(kind, sizeof kind, "=hex(%x):", static_cast<unsigned>(value.type));
  // String data are widened with their terminators, because the importer narrows these three types
  // again in a 5.00 file. Other types keep their raw bytes.
  bool wide = value.type == REG_SZ || value.type == REG_EXPAND_SZ || value.type == REG_MULTI_SZ;
  return HexData(name + kind, wide ? WideBytes(value.data) : value.data) + "\r\n";
}

bool ExportTree(HKEY key, const std::string& path, std::string& text, LONG* error) {
  std::vector<Value> values;
  std::vector<std::string> subkeys;
  if (!ReadValues(key, values, error) || !ReadSubkeys(key, subkeys, error)) return false;
  text += "[" + path + "]\r\n";
  for (const Value& value : values) text += ValueEntry(value);
  text += "\r\n";
  for (const std::string& name : subkeys) {
    HKEY sub = nullptr;
    LONG rc = RegOpenKeyExA(key, name.c_str(), 0, KEY_READ, &sub);
    if (rc != ERROR_SUCCESS) {
      *error = rc;
      return false;
    }
    bool ok = ExportTree(sub, path + "\\" + name, text, error);
    // The handle is closed before the result is looked at, so a failure deep in the tree leaves no
    // handle open on the way up.
    RegCloseKey(sub);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

int Export(const std::vector<std::string>& args) {
  Arguments parsed;
  if (!ParseArguments("export", args, {{"y", false}, {"reg:32", false}, {"reg:64", false}}, parsed)) return 1;
  if (parsed.positional.size() != 2) return SyntaxError("export");
  KeyName name;
  if (!ParseKeyName(parsed.positional[0], name)) {
    PrintError("ERROR: Invalid key name.\nType \"REG EXPORT /?\" for usage.\n");
    return 1;
  }
  const std::string& fileName = parsed.positional[1];
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExA(name.root, name.path.c_str(), 0, KEY_READ, &key);
  if (rc != ERROR_SUCCESS) {
    PrintError(ErrorText(rc) + "\n");
    return 1;
  }
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
  // The whole tree is collected in memory before the file is touched, so a registry error leaves
  // an existing file as it was.
  bool ok = ExportTree(key, name.Full(), text, &rc);
  RegCloseKey(key);
  if (!ok) {
    PrintError(ErrorText(rc) + "\n");
    return 1;
  }

  std::string unixName = ToTerminal(fileName);
  struct stat st;
  if (stat(unixName.c_str(), &st) == 0 && !parsed.Has("y") &&
      !Confirm("File " + fileName + " already exists. Overwrite (Yes/No)? ")) {
    Print(std::string(kCancelled) + "\n");
    return 0;
  }
  std::string bytes = "\xFF\xFE" + WideBytes(text);
  std::ofstream file(unixName, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  // Checked after close, so that a failed open, a failed write and a failed final flush all end up
  // here.
  if (!file) {
    PrintError("ERROR: The file " + fileName + " could not be written.\n");
    return 1;
  }
  Print(std::string(kSuccess) + "\n");
  return 0;
}

}  // namespace reg
