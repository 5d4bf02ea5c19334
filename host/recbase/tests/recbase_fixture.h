// A scratch folder for each test, with helpers to write dictionaries and databases and to walk
// them the way the plug-in does.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <windows.h>

#include "recbase.h"

class RecbaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    folder_ = std::filesystem::temp_directory_path() / ("recbase-test-" + std::to_string(seed()));
    std::filesystem::create_directories(folder_);
    rbsetwarningmode(0);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // A path in the scratch folder as the standard library sees it, and its Windows form: on Windows
  // the scratch folder is a Windows path already; here Z: is the Unix root.
  std::string Unix(const std::string& name) const { return (folder_ / name).string(); }
  std::string Win(const std::string& name) const {
    std::string path = Unix(name);
    bool hasDrive = path.size() > 1 && path[1] == ':';
    return hasDrive ? path : "Z:" + path;
  }

  std::string WriteBytes(const std::string& name, const std::string& bytes) const {
    std::ofstream(Unix(name), std::ios::binary) << bytes;
    return Win(name);
  }
  std::string ReadBytes(const std::string& name) const {
    std::ifstream in(Unix(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static std::string LastError() {
    char text[512];
    rblasterror(text, sizeof text);
    return text;
  }

  // Walks the database first to next, releasing each record after fetching its successor, and
  // calls `visit` for each. The number of records seen.
  template <typename Visit>
  static int Walk(short db, Visit visit) {
    int seen = 0;
    rbrecord* record = rbfirstrec(db);
    while (record) {
      visit(record, seen++);
      rbrecord* next = rbnextrec(db, record);
      rbreleaserec(record);
      record = next;
    }
    return seen;
  }
  static int Walk(short db) {
    return Walk(db, [](rbrecord*, int) {});
  }

 private:
  std::filesystem::path folder_;
};

// The dictionary of the calculation database, as staged beside the plug-in.
inline std::string CalculationDictionary() { return std::string("Z:") + RECBASE_DICTIONARY; }

// CRC-32C (Castagnoli), bit by bit, to forge damaged files that still carry valid checksums.
inline uint32_t TestCrc32c(const std::string& bytes, size_t from, size_t size) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < from + size; ++i) {
    c ^= static_cast<unsigned char>(bytes[i]);
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0x82F63B78u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}
inline void PutU32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(value >> (8 * i));
}
inline uint32_t GetU32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + size_t(i)]);
  return v;
}
