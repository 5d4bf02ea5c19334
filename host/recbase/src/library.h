// What the library's calls share: open databases by handle, live records and attribute arrays,
// the last error and the warnings. One lock guards it all; every interface call takes it once
// (Lock) and the helpers here expect it held. The helpers a walk calls for every record are
// inline, since a walk makes millions of calls.
#pragma once

#include <windows.h>

#include <errno.h>

#include <atomic>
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
  // Quick-read mode: the records come from the `current` block, read a large piece of the file at
  // a time, ahead of the walk by a helper thread or, for a small file or when there is no
  // helper, into `block` by the walk itself.
  bool quick = false;
  const Block* current = nullptr;
  ReadAhead ahead;
  bool holdsPass = false;  // the mode holds the library's lock for its thread (State::passOwner)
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
  // A quick-read pass keeps the lock from its start to its end for the thread that started it,
  // whose calls then take no lock at all: a walk makes six calls a record, and taking the lock
  // cost more than the rest of them. Other threads wait for the pass to end. Written only by
  // the thread holding the lock; a thread that reads its own mark here is the owner.
  std::atomic<const void*> passOwner{nullptr};
  unsigned passDatabases = 0;  // of the owner, in quick-read mode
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

// The calling thread's mark: any per-thread address tells the threads apart for as long as each
// lives. A variable of the initial thread-local block is read without a call, which matters on
// a path taken several times per record. Having no destructor, it leaves nothing behind when
// the module is unloaded.
#if defined(__GNUC__) && !defined(_WIN32)
extern thread_local char g_threadTag __attribute__((tls_model("initial-exec")));
#else
extern thread_local char g_threadTag;
#endif
inline const void* ThisThread() { return &g_threadTag; }
inline bool OwnsPass() { return g_state.passOwner.load(std::memory_order_relaxed) == ThisThread(); }

// Takes the lock unless the calling thread holds it for its quick-read pass.
class Guard {
 public:
  Guard() : held_(!OwnsPass()) {
    if (held_) g_state.lock.lock();
  }
  ~Guard() {
    if (held_) g_state.lock.unlock();
  }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
  // Keeps the lock past this call: a quick-read pass has taken it over.
  void Keep() { held_ = false; }
  // Gives the lock back at the end of this call: the pass that held it has ended.
  void Adopt() { held_ = true; }

 private:
  bool held_;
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

// A quick-read pass of `db` starts for the calling thread, which holds the lock (through `guard`
// or its earlier pass); ends it, the call's `guard` giving the lock back with the owner's last
// pass.
void StartPass(Database& db, Guard& guard);
void EndPass(Database& db, Guard& guard);

// Ending a database of either kind; FinishWriting gives 0 or the error of the write that failed.
void CloseReading(Database& db, Guard& guard);
int FinishWriting(Database& db);

}  // namespace recbase
