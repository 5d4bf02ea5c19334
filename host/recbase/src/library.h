// What the library's calls share: open databases by handle, live records and attribute arrays,
// the last error and the warnings. One lock guards it all; every interface
// call takes it once (Lock) and the helpers here expect it held.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dictionary.h"
#include "recbase.h"

namespace recbase {

struct Database {
  short handle = 0;
  bool writing = false;
  std::string path;
  std::shared_ptr<const Dictionary> dictionary;
  HANDLE file = INVALID_HANDLE_VALUE;
  uint64_t fileSize = 0;
  uint64_t recordCount = 0;
  // Quick-read mode: the whole file mapped.
  HANDLE section = nullptr;
  const unsigned char* view = nullptr;
  // Records from `verifiedBegin` up to `verifiedEnd` have had their checksums verified in the
  // mapping; they are verified a few at a time ahead of the walk.
  uint64_t verifiedBegin = 0;
  uint64_t verifiedEnd = 0;
  // Writing: records wait in the buffer and go out in large sequential writes.
  std::vector<unsigned char> buffer;
  bool writeFailed = false;
};

std::unique_lock<std::mutex> Lock();

// The open database of `handle`, or null with RB_ERR_HANDLE as the last error.
Database* FindDatabase(short handle);
// Adds a database to the table; its handle, or RB_ERR_TOO_MANY.
short AddDatabase(std::unique_ptr<Database> database);
void RemoveDatabase(short handle);
// Copies the records of `database` that lie in its mapping out of it.
void DetachRecords(short database);

// Records and attribute arrays handed out, so that a stale or foreign pointer is refused rather
// than followed. Both come from pools that keep what was released, so that a walk allocates
// nothing once it runs.
// An empty record of `database`, live.
rbrecord* NewRecord(short database);
bool IsLiveRecord(const rbrecord* record);
// Ends a live record; false when it is not one.
bool ReleaseRecord(rbrecord* record);
// An array of `size` bytes, aligned as operator new aligns, live.
void* NewArray(size_t size);
// Ends a live array; false when it is not one.
bool ReleaseArray(void* array);

// The last error, of the whole process (the library is used from one thread): cleared at the
// start of every call, set by a failure, which is also a warning when warnings are on. Each gives `result` so that failures read as one line.
void ClearError();
int LastErrorCode();
int SetError(int code, const std::string& sentence);
template <typename T>
T Fail(int code, const std::string& sentence, T result) {
  SetError(code, sentence);
  return result;
}
void Warn(const std::string& sentence);

// Ending a database of either kind; FinishWriting gives 0 or the error of the write that failed.
void CloseReading(Database& db);
int FinishWriting(Database& db);

}  // namespace recbase

// A record: its attributes, and for one read from a file where the next one starts. The
// elements of all attributes lie in `data`, or for a record of a quick-read walk in its body in
// the mapping (`mapped`), until quick-read mode ends or the record is changed; a record read
// from a file keeps its whole body.
struct rbrecord {
  struct Value {
    int32_t number;
    uint32_t count;        // at least 1
    uint32_t elementSize;  // the dictionary's
    size_t offset;         // of the first element in `data`
    size_t Size() const { return size_t(count) * elementSize; }
  };

  short database = 0;
  std::vector<Value> values;
  std::vector<unsigned char> data;
  const unsigned char* mapped = nullptr;  // the body in the mapping, or null
  uint32_t mappedLength = 0;
  bool fromFile = false;
  uint64_t index = 0;       // of a record read from the file
  uint64_t nextOffset = 0;  // of the record after it

  const Value* Find(int32_t number) const {
    for (const Value& v : values)
      if (v.number == number) return &v;
    return nullptr;
  }
  const unsigned char* Bytes(const Value& v) const { return (mapped ? mapped : data.data()) + v.offset; }
  // Copies the body out of the mapping, which is about to go or the record to change.
  void Detach() {
    if (!mapped) return;
    data.assign(mapped, mapped + mappedLength);
    mapped = nullptr;
    mappedLength = 0;
  }
};
