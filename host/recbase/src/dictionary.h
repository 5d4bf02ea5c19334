// The data dictionary: which attributes a record may carry, with their element types and sizes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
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

  // The index in `attributes` of attribute `number`, or -1; every attribute of every record read
  // is looked up, so this is a table lookup where the numbers lie close together (as they do)
  // and a binary search where not.
  int IndexOf(int32_t number) const {
    const uint32_t slot = uint32_t(number) - uint32_t(lowest_);
    if (slot < direct_.size()) return int(direct_[slot]) - 1;
    return direct_.empty() ? SearchIndex(number) : -1;
  }
  const Attribute* Find(int32_t number) const {
    const int i = IndexOf(number);
    return i < 0 ? nullptr : &attributes[size_t(i)];
  }
  // Builds the lookup of IndexOf after `attributes` changed.
  void Index();

 private:
  int SearchIndex(int32_t number) const;

  int32_t lowest_ = 0;
  std::vector<uint32_t> direct_;                     // number - lowest_ -> index + 1, 0 for none
  std::vector<std::pair<int32_t, uint32_t>> sorted_;  // (number, index) when direct_ is empty
};

// Parses the text of a dictionary file; false with a sentence naming `fileName` and the line.
bool ParseDictionary(const std::string& text, const std::string& fileName, Dictionary* dictionary,
                     std::string* error);

// Reads and parses the dictionary file at the Windows path `path`.
bool LoadDictionary(const char* path, Dictionary* dictionary, std::string* error);

// The elements of `attribute` as text for people.
std::string FormatValues(const Attribute& attribute, const unsigned char* data, uint32_t count);

}  // namespace recbase
