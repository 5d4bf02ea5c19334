// The data dictionary: which attributes a record may carry, with their element types and sizes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace recbase {

enum class Type { Int8, UInt8, Int16, UInt16, Int32, UInt32, Int64, Float, Double, Text, Bytes, Struct };

// A field of a struct element: a fixed-size type, or raw bytes of `size`.
struct Field {
  Type type;
  uint32_t size;
};

struct Attribute {
  int32_t number;
  Type type;
  uint32_t elementSize;
  std::vector<Field> fields;  // of a struct element, in order
  std::string name;
};

struct Dictionary {
  std::vector<Attribute> attributes;  // in the file's order
  std::vector<int32_t> numbers;       // of `attributes`, in their order: Find scans these alone
  const Attribute* Find(int32_t number) const;
};

// Parses the text of a dictionary file; false with a sentence naming `fileName` and the line.
bool ParseDictionary(const std::string& text, const std::string& fileName, Dictionary* dictionary,
                     std::string* error);

// Reads and parses the dictionary file at the Windows path `path`.
bool LoadDictionary(const char* path, Dictionary* dictionary, std::string* error);

// The elements of `attribute` as text for people.
std::string FormatValues(const Attribute& attribute, const unsigned char* data, uint32_t count);

}  // namespace recbase
