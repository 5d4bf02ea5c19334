// reg import: reads a .reg file ("Windows Registry Editor Version 5.00" or "REGEDIT4"; UTF-16LE
// with its byte-order mark, UTF-8 or ANSI) and applies its keys and values.
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "reg.h"

namespace reg {

namespace {

// The file's text in ANSI.
bool Decode(const std::string& bytes, std::string& text) {
  // The bytes are compared as unsigned, since a signed char holding 0xFF would compare as -1.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string wide;
    // Starts behind the mark and takes the low byte first: 41 00 gives U+0041. A single byte left
    // at the end is dropped.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    text = Utf16ToAnsi(wide);
    return true;
  }
  // The mark is cut off so that the header comparison in Import sees the text alone. For input
  // shorter than three bytes compare works on what is there and reports a difference.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return Utf8ToAnsi(bytes.substr(3), text);
  // Without a mark: UTF-8 when it reads as UTF-8, otherwise ANSI.
  if (!Utf8ToAnsi(bytes, text)) text = bytes;
  return true;
}

std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  // For blank text begin has reached end, and the result is empty.
  return text.substr(begin, end - begin);
}

// Text that ends before the prefix does counts as no match, so the caller need not check the
// length first.
bool StartsWithNoCase(const std::string& text, size_t pos, const char* prefix) {
  for (size_t i = 0; prefix[i]; ++i) {
    if (pos + i >= text.size() || std::tolower(static_cast<unsigned char>(text[pos + i])) !=
                                      std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

// A quoted text starting at `pos` (on the quote), with \\ and \" unescaped; `pos` ends after it.
bool Quoted(const std::string& line, size_t& pos, std::string& text) {
  if (pos >= line.size() || line[pos] != '"') return false;
  text.clear();
  for (++pos; pos < line.size(); ++pos) {
    char c = line[pos];
    // The character after a backslash is taken as it is, which also keeps an escaped quote from
    // ending the text: "a\"b" gives a"b. A backslash at the very end of the line has nothing to
    // escape and is kept, but the text then lacks its closing quote.
    if (c == '\\' && pos + 1 < line.size()) {
      text.push_back(line[++pos]);
    } else if (c == '"') {
      ++pos;
      return true;
    } else {
      text.push_back(c);
    }
  }
  // Reached when the line ends before the closing quote; pos and text have changed by then and are
  // of no use to the caller.
  return false;
}

// Turns "01,a,ff" into the bytes 01 0a ff. White space is skipped wherever it stands, and empty
// text gives no bytes and succeeds.
bool HexBytes(const std::string& text, std::string& bytes) {
  bytes.clear();
  std::string digits;
  for (size_t i = 0; i <= text.size(); ++i) {
    // A comma is supplied after the end so that the last byte is stored by the same branch as the
    // others. If the text itself ends in a comma, digits is empty at that point and nothing is
    // added.
    char c = i < text.size() ? text[i] : ',';
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    if (c == ',') {
      if (digits.empty()) {
        if (i < text.size()) return false;  // an empty byte between commas
        continue;
      }
      if (digits.size() > 2) return false;
      bytes.push_back(static_cast<char>(std::strtoul(digits.c_str(), nullptr, 16)));
      digits.clear();
    } else if (std::isxdigit(static_cast<unsigned char>(c))) {
      digits.push_back(c);
    } else {
      return false;
    }
  }
  return true;
}

// String types of a 5.00 file are written as UTF-16LE bytes.
std::string WideBytesToAnsi(const std::string& bytes) {
  std::u16string wide;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    wide.push_back(
        static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  return Utf16ToAnsi(wide);
}

// Applies the file entry by entry: Section chooses the key that later ValueLine calls write to. A
// failure is recorded and the import goes on, so one bad entry does not stop the rest.
struct Importer {
  bool unicode = true;  // 5.00 rather than REGEDIT4
  HKEY key = nullptr;   // the current section's key, null when it is a deletion or failed
  // Becomes true at the first bracketed line, even a faulty one. Together with a null key it tells
  // "no section yet", an error, from "section to be skipped".
  bool inSection = false;
  // One text per failure, in file order; Import reports failure when there is at least one.
  std::vector<std::string> errors;

  ~Importer() { CloseSection(); }

  // Flushes before closing so the section's changes are written out. The key is null afterwards,
  // so a further call, such as the destructor's, does nothing.
  void CloseSection() {
    if (key) {
      RegFlushKey(key);
      RegCloseKey(key);
    }
    key = nullptr;
  }

  void Fail(size_t line, const std::string& why) { errors.push_back("line " + std::to_string(line) + ": " + why); }

  void Section(size_t number, const std::string& line) {
    // The old key is let go before anything can fail; otherwise the values under a faulty section
    // line would land in the previous key.
    CloseSection();
    inSection = true;
    // The last bracket is taken because a key name may itself contain one: [HKCU\a]b] names
    // HKCU\a]b. Text behind it is ignored. The line starts with '[', so a bracket found is at
    // index 1 or later and close - 1 cannot wrap.
    size_t close = line.rfind(']');
    if (close == std::string::npos) return Fail(number, "a key name lacks its closing bracket");
    std::string inner = line.substr(1, close - 1);
    bool remove = !inner.empty() && inner[0] == '-';
    KeyName name;
    if (!ParseKeyName(Trim(remove ? inner.substr(1) : inner), name)) {
      return Fail(number, "\"" + inner + "\" is not a key name");
    }
    if (remove) {
      // An empty path would mean the root itself, as in [-HKCU].
      if (name.path.empty()) return Fail(number, "a root key cannot be deleted");
      LONG rc = RegDeleteTreeA(name.root, name.path.c_str());
      // A key that is already gone counts as deleted, so the same file can be imported twice.
      if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) Fail(number, ErrorText(rc));
      // The key member stays null for a deletion, so CloseSection has nothing to flush and the
      // root is flushed here.
      RegFlushKey(name.root);
      return;
    }
    // Opens the key if it exists and creates it otherwise, so a section without values still makes
    // its key.
    LONG rc = RegCreateKeyExA(name.root, name.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) {
      key = nullptr;
      Fail(number, name.Full() + ": " + ErrorText(rc));
    }
  }

  // Expects the joined line from Import, starting with a quote or @. The name is read first, then
  // the form of the data decides type and bytes, and a single call at the end stores them.
  void ValueLine(size_t number, const std::string& line) {
    if (!inSection) return Fail(number, "a value comes before any key");
    std::string name;
    size_t pos = 0;
    if (line[0] == '@') {
      // The name stays empty, which addresses the default value.
      pos = 1;
    } else if (!Quoted(line, pos, name)) {
      return Fail(number, "a value name lacks its closing quote");
    }
    while (pos < line.size() && std::isspace(static_cast<unsigned char>(line[pos]))) ++pos;
    if (pos >= line.size() || line[pos] != '=') return Fail(number, "'=' is missing after the value name");
    std::string data = Trim(line.substr(pos + 1));
    if (!key) return;  // the section's key failed, or is being deleted
    // A bare minus deletes the value, while "-" in quotes is a string of one character.
    if (data == "-") {
      LONG rc = RegDeleteValueA(key, name.c_str());
      if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) Fail(number, ErrorText(rc));
      return;
    }
    DWORD type = REG_SZ;
    std::string bytes;
    if (!data.empty() && data[0] == '"') {
      size_t at = 0;
      // After the closing quote just white space may follow; anything else makes the entry an
      // error.
      if (!Quoted(data, at, bytes) || Trim(data.substr(at)).size() != 0) {
        return Fail(number, "a string value is not closed by a quote");
      }
      // The stored string includes its terminator, so "abc" is written as four bytes. The exporter
      // takes it off again.
      bytes.push_back('\0');
    } else if (StartsWithNoCase(data, 0, "dword:")) {
      std::string digits = Trim(data.substr(6));
      char* end = nullptr;
      unsigned long long n = std::strtoull(digits.c_str(), &end, 16);
      // Eight digits are the most that fit in 32 bits, and fewer are accepted. The test of the
      // first character turns away a sign, which strtoull would take.
      if (digits.empty() || digits.size() > 8 || *end != '\0' ||
          !std::isxdigit(static_cast<unsigned char>(digits[0]))) {
        return Fail(number, "\"" + data + "\" is not a dword of eight hexadecimal digits");
      }
      type = REG_DWORD;
      // Stored low byte first whatever the host's byte order: dword:12345678 becomes 78 56 34 12.
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    } else if (StartsWithNoCase(data, 0, "hex")) {
      size_t colon = data.find(':');
      if (colon == std::string::npos) return Fail(number, "hexadecimal data lack their ':'");
      // Plain "hex:" leaves this empty and means REG_BINARY; "hex(b):" leaves "(b)", whose number
      // in base 16 is 11, REG_QWORD. Numbers without a known type name are passed on as they are.
      std::string kind = data.substr(3, colon - 3);
      type = REG_BINARY;
      if (!kind.empty()) {
        char* end = nullptr;
        if (kind.size() < 3 || kind.front() != '(' || kind.back() != ')') {
          return Fail(number, "\"" + kind + "\" is not a value type");
        }
        std::string inner = kind.substr(1, kind.size() - 2);
        unsigned long t = std::strtoul(inner.c_str(), &end, 16);
        if (inner.empty() || *end != '\0' || t > 0xFFFFFFFFUL)
          return Fail(number, "\"" + kind + "\" is not a value type");
        type = static_cast<DWORD>(t);
      }
      if (!HexBytes(data.substr(colon + 1), bytes)) return Fail(number, "the hexadecimal data are malformed");
      // Must follow the parsing of both type and bytes. 41 00 00 00 becomes 'A' and a terminator;
      // in a REGEDIT4 file the bytes are ANSI already and stay.
      if (unicode && (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ)) bytes = WideBytesToAnsi(bytes);
    } else {
      return Fail(number, "\"" + data + "\" is not value data");
    }
    LONG rc = RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size()));
    if (rc != ERROR_SUCCESS) Fail(number, ErrorText(rc));
  }
};

}  // namespace

int Import(const std::vector<std::string>& args) {
  Arguments parsed;
  if (!ParseArguments("import", args, {{"reg:32", false}, {"reg:64", false}}, parsed)) return 1;
  if (parsed.positional.size() != 1) return SyntaxError("import");
  const std::string& fileName = parsed.positional[0];
  std::ifstream file(ToTerminal(fileName), std::ios::binary);
  if (!file) {
    PrintError("ERROR: Error opening the file " + fileName + ". There may be a disk or file system error.\n");
    return 1;
  }
  // Read in binary mode, so the zero bytes of UTF-16 arrive unchanged. The extra parentheses keep
  // the line from being parsed as a function declaration.
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string text;
  Decode(bytes, text);

  std::vector<std::string> lines;
  {
    std::string line;
    for (size_t i = 0; i <= text.size(); ++i) {
      // A line end is supplied after the last character so that a final line without one is kept
      // too.
      char c = i < text.size() ? text[i] : '\n';
      if (c == '\r' || c == '\n') {
        lines.push_back(line);
        line.clear();
        // CR LF counts as one line end; counting it twice would double the line numbers in the
        // error messages.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      } else {
        line.push_back(c);
      }
    }
  }

  Importer importer;
  size_t index = 0;
  while (index < lines.size() && Trim(lines[index]).empty()) ++index;
  // The first line that is not blank must be the header, matched with its exact letters. A blank
  // file gives an empty header and is refused before any key is touched.
  std::string header = index < lines.size() ? Trim(lines[index]) : std::string();
  if (header == "Windows Registry Editor Version 5.00") {
    importer.unicode = true;
  } else if (header == "REGEDIT4") {
    importer.unicode = false;
  } else {
    PrintError("ERROR: The file " + fileName + " is not a registry file. You can import only registry files.\n");
    return 1;
  }
  for (++index; index < lines.size(); ++index) {
    // Taken before continuation lines advance the index, so an error names the line where the
    // entry starts.
    size_t number = index + 1;
    std::string line = Trim(lines[index]);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      importer.Section(number, line);
      continue;
    }
    // Long data continue on the next lines after a trailing backslash.
    while (!line.empty() && line.back() == '\\' && index + 1 < lines.size()) {
      // The backslash goes and the next line loses its indent, so "hex:01,\" followed by "  02"
      // becomes "hex:01,02".
      line.pop_back();
      line += Trim(lines[++index]);
    }
    if (line[0] == '"' || line[0] == '@') {
      importer.ValueLine(number, line);
    } else {
      importer.Fail(number, "\"" + line + "\" is neither a key nor a value");
    }
  }
  // The last section has no successor to close it; doing it here flushes its key before success is
  // printed.
  importer.CloseSection();
  // Entries without an error have been applied even when the command ends with 1.
  if (!importer.errors.empty()) {
    std::string message = "ERROR: Not all of " + fileName + " could be imported:\n";
    for (const std::string& error : importer.errors) message += "  " + error + "\n";
    PrintError(message);
    return 1;
  }
  Print(std::string(kSuccess) + "\n");
  return 0;
}

}  // namespace reg
