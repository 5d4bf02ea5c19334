// The tables of open databases, live records and attribute arrays with their pools, and the
// last error.
#include "library.h"

#include <map>
#include <new>

#include "pointertable.h"

namespace recbase {

namespace {

constexpr size_t kMaximumOpenDatabases = 64;
// What the pools keep: a walk needs a few records and arrays at a time; more, or large ones, go
// back to the heap.
constexpr size_t kKeptRecords = 64;
constexpr size_t kKeptRecordBytes = 64 * 1024;
constexpr unsigned kSmallestArrayClass = 4;   // 16 bytes
constexpr unsigned kLargestArrayClass = 16;   // 64 KiB
constexpr size_t kKeptArraysPerClass = 16;
constexpr unsigned char kUnpooled = 0xFF;

// The size class of an array: the power of two that holds it.
unsigned ArrayClass(size_t size) {
  unsigned c = kSmallestArrayClass;
  while (c <= kLargestArrayClass && (size_t(1) << c) < size) ++c;
  return c;
}

// Lives as long as the module: destroyed when the module is unloaded, with whatever records and
// arrays the callers never released.
struct State {
  std::mutex mutex;
  std::map<short, std::unique_ptr<Database>> databases;
  short lastHandle = 0;  // handles count up and wrap, so a closed one is not soon reused
  // The database found last: a walk asks for the same one again and again.
  short foundHandle = 0;
  Database* found = nullptr;
  PointerTable<char> records;
  PointerTable<unsigned char> arrays;  // the size class, or kUnpooled
  std::vector<rbrecord*> freeRecords;
  std::vector<void*> freeArrays[kLargestArrayClass + 1];
  // The last error of the process, not of a thread: the module is unloaded while the process
  // goes on, and thread-local storage of an unloaded module is left dangling.
  int errorCode = 0;
  std::string errorSentence;

  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    records.ForEach([](void* r, char) { delete static_cast<rbrecord*>(r); });
    arrays.ForEach([](void* a, unsigned char) { ::operator delete(a); });
    for (rbrecord* r : freeRecords) delete r;
    for (auto& list : freeArrays)
      for (void* a : list) ::operator delete(a);
  }
};

// Constructed when the module loads, before the modules that use it, so that it is destroyed
// after them.
State g_state;

State& TheState() { return g_state; }

}  // namespace

std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(TheState().mutex); }

Database* FindDatabase(short handle) {
  State& state = TheState();
  if (state.found && state.foundHandle == handle) return state.found;
  auto it = state.databases.find(handle);
  if (it == state.databases.end()) {
    return Fail(RB_ERR_HANDLE, "No database is open with the handle " + std::to_string(handle) + ".",
                static_cast<Database*>(nullptr));
  }
  state.foundHandle = handle;
  state.found = it->second.get();
  return state.found;
}

short AddDatabase(std::unique_ptr<Database> database) {
  State& state = TheState();
  if (state.databases.size() >= kMaximumOpenDatabases) {
    return Fail(RB_ERR_TOO_MANY, "The database " + database->path + " cannot be opened: 64 databases are open already.",
                short(RB_ERR_TOO_MANY));
  }
  short handle = state.lastHandle;
  do handle = handle >= 32767 ? 1 : short(handle + 1);
  while (state.databases.count(handle));
  state.lastHandle = handle;
  database->handle = handle;
  state.databases[handle] = std::move(database);
  return handle;
}

void RemoveDatabase(short handle) {
  State& state = TheState();
  if (state.foundHandle == handle) state.found = nullptr;
  state.databases.erase(handle);
}

void DetachRecords(short database) {
  TheState().records.ForEach([database](void* r, char) {
    rbrecord* record = static_cast<rbrecord*>(r);
    if (record->database == database) record->Detach();
  });
}

rbrecord* NewRecord(short database) {
  State& state = TheState();
  rbrecord* record;
  if (state.freeRecords.empty()) {
    record = new rbrecord;
  } else {
    record = state.freeRecords.back();
    state.freeRecords.pop_back();
  }
  record->database = database;
  state.records.Insert(record, 0);
  return record;
}

bool IsLiveRecord(const rbrecord* record) { return TheState().records.Find(record) != nullptr; }

bool ReleaseRecord(rbrecord* record) {
  State& state = TheState();
  if (!state.records.Erase(record)) return false;
  if (state.freeRecords.size() >= kKeptRecords || record->data.capacity() > kKeptRecordBytes) {
    delete record;
    return true;
  }
  // Emptied, keeping the capacity of its vectors for the next record.
  record->database = 0;
  record->values.clear();
  record->data.clear();
  record->mapped = nullptr;
  record->mappedLength = 0;
  record->fromFile = false;
  record->index = 0;
  record->nextOffset = 0;
  state.freeRecords.push_back(record);
  return true;
}

void* NewArray(size_t size) {
  State& state = TheState();
  const unsigned c = ArrayClass(size);
  void* array;
  if (c > kLargestArrayClass) {
    array = ::operator new(size);
  } else if (state.freeArrays[c].empty()) {
    array = ::operator new(size_t(1) << c);
  } else {
    array = state.freeArrays[c].back();
    state.freeArrays[c].pop_back();
  }
  state.arrays.Insert(array, c > kLargestArrayClass ? kUnpooled : static_cast<unsigned char>(c));
  return array;
}

bool ReleaseArray(void* array) {
  State& state = TheState();
  unsigned char c = 0;
  if (!state.arrays.Erase(array, &c)) return false;
  if (c == kUnpooled || state.freeArrays[c].size() >= kKeptArraysPerClass) {
    ::operator delete(array);
  } else {
    state.freeArrays[c].push_back(array);
  }
  return true;
}

void ClearError() {
  State& state = TheState();
  state.errorCode = 0;
  state.errorSentence.clear();
}

int LastErrorCode() { return TheState().errorCode; }

int SetError(int code, const std::string& sentence) {
  State& state = TheState();
  state.errorCode = code;
  state.errorSentence = sentence;
  Warn(sentence);
  return code;
}

}  // namespace recbase

using namespace recbase;

int rblasterror(char* text, int textSize) {
  auto lock = Lock();
  const State& state = TheState();
  if (text && textSize > 0) {
    const std::string& sentence = state.errorSentence;
    const size_t n = std::min(sentence.size(), size_t(textSize - 1));
    sentence.copy(text, n);
    text[n] = '\0';
  }
  return state.errorCode;
}
