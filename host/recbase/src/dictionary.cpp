// Reading the data dictionary: a text file, one attribute a line.
//
//   RECBASE DICTIONARY 1
//   # comment
//   attribute <number> <type> <element size> <name>
#include "dictionary.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>

namespace recbase {

namespace {

const char kDictionaryMagic[] = "RECBASE DICTIONARY 1";
constexpr DWORD kMaximumDictionarySize = 1 << 20;
constexpr uint32_t kMaximumElementSize = 65536;
constexpr size_t kMaximumNameLength = 63;

struct FixedType {
  const char* name;
  Type type;
  uint32_t size;  // 0: any size, given in the line (bytes)
};

const FixedType kTypes[] = {
    {"int8", Type::Int8, 1},     {"uint8", Type::UInt8, 1},   {"int16", Type::Int16, 2},
    {"uint16", Type::UInt16, 2}, {"int32", Type::Int32, 4},   {"uint32", Type::UInt32, 4},
    {"int64", Type::Int64, 8},   {"float", Type::Float, 4},   {"double", Type::Double, 8},
    {"text", Type::Text, 1},     {"bytes", Type::Bytes, 0},
};

// A whole decimal number within [low, high].
bool ParseNumber(const std::string& text, long long low, long long high, long long* value) {
  // Twelve digits at most, so that strtoll cannot overflow; leading zeros count towards the
  // twelve. A sign or a space fails the digit test below.
  if (text.empty() || text.size() > 12) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  *value = std::strtoll(text.c_str(), nullptr, 10);
  // `*value` is already written when the range test fails, so callers use it only after true.
  return *value >= low && *value <= high;
}

// A field of a struct: a fixed type, or bytesN.
bool ParseField(const std::string& text, Field* field) {
  for (const FixedType& t : kTypes) {
    // Text and the unsized bytes entry are passed over: within a struct, bytes must carry its
    // length, so a bare "bytes" fails below on its empty number.
    if (t.size != 0 && t.type != Type::Text && text == t.name) {
      *field = {t.type, t.size};
      return true;
    }
  }
  long long size;
  if (text.compare(0, 5, "bytes") == 0 && ParseNumber(text.substr(5), 1, kMaximumElementSize, &size)) {
    *field = {Type::Bytes, uint32_t(size)};
    return true;
  }
  return false;
}

// The type of a line: a fixed type name, or struct(field,field,...).
bool ParseType(const std::string& text, Attribute* attribute, std::string* problem) {
  for (const FixedType& t : kTypes) {
    if (text == t.name) {
      attribute->type = t.type;
      return true;
    }
  }
  // "struct()" has exactly 8 characters, so the size test refuses a struct without fields. Of
  // "struct(int8,bytes3)", 19 characters long, the substring from 7 of length 11 is "int8,bytes3".
  if (text.compare(0, 7, "struct(") == 0 && text.size() > 8 && text.back() == ')') {
    attribute->type = Type::Struct;
    std::stringstream fields(text.substr(7, text.size() - 8));
    std::string piece;
    while (std::getline(fields, piece, ',')) {
      Field field;
      if (!ParseField(piece, &field)) {
        *problem = "the struct field \"" + piece + "\" is no fixed type or bytesN";
        return false;
      }
      attribute->fields.push_back(field);
    }
    // getline yields no empty piece after a final comma, so "struct(int8,)" gets here with one
    // good field and is refused by the character before the parenthesis. An empty piece in the
    // middle already failed in ParseField.
    if (!attribute->fields.empty() && text[text.size() - 2] != ',') return true;
  }
  *problem = "the type \"" + text + "\" is unknown";
  return false;
}

// The element size that the type itself dictates, or 0 for bytes, where the line decides. Struct
// fields are summed without padding: struct(int8,int32) gives 5.
uint32_t NaturalSize(const Attribute& attribute) {
  if (attribute.type == Type::Struct) {
    uint32_t sum = 0;
    for (const Field& f : attribute.fields) sum += f.size;
    return sum;
  }
  for (const FixedType& t : kTypes)
    if (t.type == attribute.type) return t.size;
  return 0;
}

}  // namespace

void Dictionary::Index() {
  // Both tables are emptied first because IndexOf picks its way by whether `direct_` is empty.
  // With no attributes both stay empty and each lookup ends in -1.
  direct_.clear();
  sorted_.clear();
  lowest_ = 0;
  if (attributes.empty()) return;
  int32_t low = attributes[0].number, high = low;
  for (const Attribute& a : attributes) {
    low = std::min(low, a.number);
    high = std::max(high, a.number);
  }
  // A table as long as the span of the numbers when that stays small beside the dictionary.
  const uint64_t span = uint64_t(int64_t(high) - int64_t(low)) + 1;
  // With 10 attributes the limit is 4096 slots, so numbers from 1 to 5000 go to the sorted list;
  // with 400 attributes it is 6400 and the same span gets a table.
  if (span <= std::max<uint64_t>(4096, 16 * uint64_t(attributes.size()))) {
    lowest_ = low;
    direct_.assign(size_t(span), 0);
    // Index plus one leaves 0 for the gaps: numbers 5 and 7 give {1, 0, 2}, and looking up 6
    // yields 0 - 1 = -1.
    for (size_t i = 0; i < attributes.size(); ++i) direct_[size_t(attributes[i].number - low)] = uint32_t(i + 1);
    return;
  }
  for (size_t i = 0; i < attributes.size(); ++i) sorted_.emplace_back(attributes[i].number, uint32_t(i));
  std::sort(sorted_.begin(), sorted_.end());
}

int Dictionary::SearchIndex(int32_t number) const {
  // Index 0 is the smallest second member, so the bound lands on the entry of `number` itself,
  // whatever its index.
  auto it = std::lower_bound(sorted_.begin(), sorted_.end(), std::make_pair(number, uint32_t(0)));
  return it != sorted_.end() && it->first == number ? int(it->second) : -1;
}

bool ParseDictionary(const std::string& text, const std::string& fileName, Dictionary* dictionary,
                     std::string* error) {
  dictionary->attributes.clear();
  dictionary->Index();
  std::stringstream lines(text);
  std::string line;
  int lineNumber = 0;
  std::set<int32_t> numbers;
  std::set<std::string> names;
  auto fail = [&](const std::string& problem) {
    std::ostringstream sentence;
    sentence << "The dictionary " << fileName << " is not valid";
    if (lineNumber > 0) sentence << " at line " << lineNumber;
    sentence << ": " << problem << ".";
    *error = sentence.str();
    // A failed parse leaves an empty dictionary with a matching lookup, never the lines read so
    // far.
    dictionary->attributes.clear();
    dictionary->Index();
    return false;
  };
  while (std::getline(lines, line)) {
    ++lineNumber;
    // Lines may end in CR LF; the comparison with the first line is exact and would fail on the
    // CR.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lineNumber == 1) {
      if (line != kDictionaryMagic) return fail(std::string("the first line must be \"") + kDictionaryMagic + "\"");
      continue;
    }
    // A '#' starts a comment wherever it stands, even inside a name.
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    // Words are split at white space, so a struct type must be written without any to stay one
    // word.
    if (w[0] != "attribute" || w.size() != 5) {
      return fail("a line must read \"attribute <number> <type> <element size> <name>\"");
    }
    Attribute attribute;
    long long number, size;
    if (!ParseNumber(w[1], 1, INT32_MAX, &number)) return fail("the attribute number \"" + w[1] + "\" is no whole number from 1 to 2147483647");
    attribute.number = int32_t(number);
    std::string problem;
    if (!ParseType(w[2], &attribute, &problem)) return fail(problem);
    if (!ParseNumber(w[3], 1, kMaximumElementSize, &size)) return fail("the element size \"" + w[3] + "\" is no whole number from 1 to 65536");
    attribute.elementSize = uint32_t(size);
    const uint32_t natural = NaturalSize(attribute);
    // For bytes the size in the line stands; for other types it must agree, as 8 does for
    // struct(int16,bytes6).
    if (natural != 0 && natural != attribute.elementSize) {
      return fail("attribute " + w[1] + " of type " + w[2] + " has elements of " + std::to_string(natural) +
                  " bytes, not " + w[3]);
    }
    if (w[4].size() > kMaximumNameLength) return fail("the name \"" + w[4] + "\" is longer than 63 characters");
    attribute.name = w[4];
    if (!numbers.insert(attribute.number).second) return fail("attribute " + w[1] + " is described twice");
    if (!names.insert(attribute.name).second) return fail("the name \"" + w[4] + "\" is given twice");
    dictionary->attributes.push_back(std::move(attribute));
  }
  if (lineNumber == 0) return fail("the file is empty");
  // The lookup holds positions, not pointers, and is built once, after the last attribute is in
  // place.
  dictionary->Index();
  return true;
}

// When the file cannot be read, `dictionary` stays as it was; when its text is not valid,
// ParseDictionary empties it.
bool LoadDictionary(const char* path, Dictionary* dictionary, std::string* error) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = std::string("The dictionary ") + path + " cannot be opened (Windows error " +
             std::to_string(GetLastError()) + ").";
    return false;
  }
  std::string text;
  LARGE_INTEGER size;
  // The size is checked before the buffer is made, which bounds the allocation and lets the length
  // fit a DWORD.
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart <= kMaximumDictionarySize;
  if (ok) {
    text.resize(size_t(size.QuadPart));
    DWORD got = 0;
    // A short read counts as failure. An empty file passes here with 0 bytes and is refused by
    // ParseDictionary.
    ok = ReadFile(file, &text[0], DWORD(text.size()), &got, nullptr) && got == text.size();
  }
  CloseHandle(file);
  if (!ok) {
    *error = std::string("The dictionary ") + path + " cannot be read or is larger than 1 MiB.";
    return false;
  }
  return ParseDictionary(text, path, dictionary, error);
}

}  // namespace recbase
