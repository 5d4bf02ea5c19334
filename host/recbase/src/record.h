// A record as the library keeps it: its attributes, and for one read from a file where the next
// one starts. The elements of all attributes lie in `data`, or for a record of a quick-read walk
// in its body in quick-read mode's block (`borrowed`), until the block is filled anew, quick-read
// mode ends or the record is changed; a record read with plain reads keeps its whole body.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "recbase.h"

// The attribute directory of a record is kept in the record itself up to a few attributes, so
// that finding an attribute reads the record and nothing else. Cache-line aligned, which also
// makes its size a power of two: the pool checks that a pointer is a slot's start with a mask.
struct alignas(64) rbrecord {
  struct Value {
    int32_t number;
    uint32_t count;        // at least 1
    uint32_t elementSize;  // the dictionary's
    uint32_t offset;       // of the first element in the body (a body holds at most 1 GiB)
    size_t Size() const { return size_t(count) * elementSize; }
  };
  static constexpr uint32_t kInlineValues = 9;

  short database = 0;
  bool fromFile = false;
  // The record pool's: whether the record is handed out, and the next free one of its chunk.
  bool live = false;
  uint32_t valueCount = 0;
  const unsigned char* borrowed = nullptr;  // the body in quick-read mode's block, or null
  uint32_t borrowedLength = 0;
  rbrecord* nextFree = nullptr;
  uint64_t index = 0;       // of a record read from the file
  uint64_t nextOffset = 0;  // of the record after it
  Value inlineValues[kInlineValues];
  std::vector<Value> moreValues;  // all of them, when there are more than kInlineValues
  std::vector<unsigned char> data;

  rbrecord() = default;
  rbrecord(const rbrecord&) = delete;
  rbrecord& operator=(const rbrecord&) = delete;

  const Value* Values() const { return valueCount <= kInlineValues ? inlineValues : moreValues.data(); }
  Value* Values() { return valueCount <= kInlineValues ? inlineValues : moreValues.data(); }
  const Value* Find(int32_t number) const {
    const Value* values = Values();
    for (uint32_t i = 0; i < valueCount; ++i)
      if (values[i].number == number) return &values[i];
    return nullptr;
  }
  const unsigned char* Bytes(const Value& v) const { return (borrowed ? borrowed : data.data()) + v.offset; }

  // A new last value, to be filled in.
  Value& AddValue() {
    if (valueCount < kInlineValues) return inlineValues[valueCount++];
    if (valueCount == kInlineValues) moreValues.assign(inlineValues, inlineValues + kInlineValues);
    ++valueCount;
    return moreValues.emplace_back();
  }
  void RemoveValue(uint32_t i) {
    Value* values = Values();
    std::copy(values + i + 1, values + valueCount, values + i);
    --valueCount;
    if (valueCount == kInlineValues) {
      std::copy(moreValues.begin(), moreValues.begin() + kInlineValues, inlineValues);
      moreValues.clear();
    } else if (valueCount > kInlineValues) {
      moreValues.pop_back();
    }
  }

  // Copies the body out of the block, which is about to change, or before the record does.
  void Detach() {
    if (!borrowed) return;
    data.assign(borrowed, borrowed + borrowedLength);
    borrowed = nullptr;
    borrowedLength = 0;
  }
  // Empties the record for its next use, keeping the room of its vectors unless it is large.
  // What a new record sets before it is read (the length of a borrowed body, the index and the
  // next offset of one from a file) is left.
  void Clear() {
    constexpr size_t kKeptBytes = 64 * 1024;
    constexpr size_t kKeptValues = 256;
    database = 0;
    fromFile = false;
    valueCount = 0;
    borrowed = nullptr;
    if (moreValues.capacity() > kKeptValues) std::vector<Value>().swap(moreValues);
    else moreValues.clear();
    if (data.capacity() > kKeptBytes) std::vector<unsigned char>().swap(data);
    else data.clear();
  }
};
static_assert((sizeof(rbrecord) & (sizeof(rbrecord) - 1)) == 0, "records are a power of two bytes long");
