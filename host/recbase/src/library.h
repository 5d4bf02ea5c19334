// What the library's calls share: open databases by handle, live records and attribute arrays,
// the last error and the warnings. One lock guards it all; every interface call takes it once
// (Lock) and the helpers here expect it held. The helpers a walk calls for every record are
// inline, since a walk makes millions of calls.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dictionary.h"
#include "pools.h"
#include "quickread.h"
#include "recbase.h"
#include "record.h"
#include "spinlock.h"

// Failure paths, kept out of the way of the calls a walk makes for every record.
#define RECBASE_COLD __attribute__((noinline, cold))

namespace recbase {

constexpr size_t kMaximumOpenDatabases = 64;

// The attribute headers (12 bytes each) of the last record decoded, where they lie in its body,
// and its directory: a record with the same headers at the same places in a body of the same
// length takes that directory.
struct Layout {
  static constexpr uint32_t kAttributes = rbrecord::kInlineValues;
  uint32_t length = 0;  // of the body; 0 for none
  uint32_t attributes = 0;
  uint32_t valueCount = 0;
  struct Header {
    uint32_t at;
    unsigned char bytes[12];
  } headers[kAttributes];
  rbrecord::Value values[rbrecord::kInlineValues];
};

struct Database {
  short handle = 0;
  bool writing = false;
  std::string path;
  std::shared_ptr<const Dictionary> dictionary;
  HANDLE file = INVALID_HANDLE_VALUE;
  uint64_t fileSize = 0;
  uint64_t recordCount = 0;
  // Quick-read mode: the records come from `block`, read a large piece of the file at a time.
  bool quick = false;
  Block block;
  // Reading: per attribute of the dictionary, the stamp of the last record that carried it, so
  // that an attribute appearing twice in a record is found without a search.
  std::vector<uint32_t> seen;
  uint32_t stamp = 0;
  Layout layout;
  // Writing: records wait in the buffer and go out in large sequential writes.
  std::vector<unsigned char> buffer;
  bool writeFailed = false;
};

// Lives as long as the module: destroyed when the module is unloaded, with whatever records and
// arrays the callers never released.
struct State {
  SpinLock lock;
  // The open databases, each in the slot of its handle modulo the table's size: handles are
  // given out so that no two open ones share a slot.
  std::unique_ptr<Database> databases[kMaximumOpenDatabases];
  size_t openDatabases = 0;
  short lastHandle = 0;  // handles count up and wrap, so a closed one is not soon reused
  RecordPool records;
  ArrayPool arrays;
  // The last error of the process, not of a thread: the module is unloaded while the process
  // goes on, and thread-local storage of an unloaded module is left dangling.
  int errorCode = 0;
  std::string errorSentence;
};

extern State g_state;

class Guard {
 public:
  Guard() { g_state.lock.lock(); }
  ~Guard() { g_state.lock.unlock(); }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
};

inline Guard Lock() { return Guard(); }

// Sets RB_ERR_HANDLE as the last error for `handle`; null.
Database* NoDatabase(short handle);

// The open database of `handle`, or null.
inline Database* LookUpDatabase(short handle) {
  Database* db = g_state.databases[unsigned(handle) % kMaximumOpenDatabases].get();
  return db && db->handle == handle ? db : nullptr;
}
// The open database of `handle`, or null with RB_ERR_HANDLE as the last error.
inline Database* FindDatabase(short handle) {
  Database* db = LookUpDatabase(handle);
  return db ? db : NoDatabase(handle);
}
// Adds a database to the table; its handle, or RB_ERR_TOO_MANY.
short AddDatabase(std::unique_ptr<Database> database);
void RemoveDatabase(short handle);

// Records and attribute arrays handed out, so that a stale or foreign pointer is refused rather
// than followed.
// An empty record of `database`, live; null when there is no memory for it.
inline rbrecord* NewRecord(short database) {
  rbrecord* record = g_state.records.New();
  if (record) record->database = database;
  return record;
}
// The live record at `p`, or null.
inline rbrecord* LiveRecord(const rbrecord* p) { return g_state.records.Live(p); }
// The live record at `p` of the database `db`, or null with RB_ERR_HANDLE as the last error.
rbrecord* RecordOf(const Database& db, const rbrecord* p);
// The attribute `number` as `db`'s dictionary describes it, or null with RB_ERR_DICTIONARY.
const Attribute* DescribedAttribute(const Database& db, int number);
// Ends a live record; false when it is not one.
inline bool ReleaseRecord(const rbrecord* record) { return g_state.records.Release(record); }
template <typename F>
void ForEachLiveRecord(F f) {
  g_state.records.ForEachLive(f);
}
// An array of `size` bytes, aligned as operator new aligns, live; null when there is no memory.
inline void* NewArray(size_t size) { return g_state.arrays.New(size); }
// Ends a live array; false when it is not one.
inline bool ReleaseArray(const void* array) { return g_state.arrays.Release(array); }

// The last error, of the whole process (one for all threads): cleared at the
// start of every call, set by a failure, which is also a warning when warnings are on. Each
// gives `result` so that failures read as one line.
inline void ClearError() {
  if (g_state.errorCode == 0) return;
  g_state.errorCode = 0;
  g_state.errorSentence.clear();
}
inline int LastErrorCode() { return g_state.errorCode; }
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
