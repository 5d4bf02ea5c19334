// What the library's calls share: open databases by handle, live records and attribute arrays,
// the calling thread's last error and the warnings. One lock guards it all; every interface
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

struct Value {
  int32_t number;
  uint32_t count;
  std::vector<unsigned char> bytes;  // count elements of the dictionary's size
};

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

// Records and attribute arrays handed out, so that a stale or foreign pointer is refused rather
// than followed.
void AddRecord(rbrecord* record);
bool IsLiveRecord(const rbrecord* record);
bool RemoveRecord(rbrecord* record);
void AddArray(void* array);
bool RemoveArray(void* array);

// The calling thread's last error: cleared at the start of every call, set by a failure, which
// is also a warning when warnings are on. Each gives `result` so that failures read as one line.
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

// A record: its attributes, and for one read from a file where the next one starts.
struct rbrecord {
  short database = 0;
  std::vector<recbase::Value> values;
  bool fromFile = false;
  uint64_t index = 0;       // of a record read from the file
  uint64_t nextOffset = 0;  // of the record after it

  const recbase::Value* Find(int32_t number) const {
    for (const recbase::Value& v : values)
      if (v.number == number) return &v;
    return nullptr;
  }
};
