// The tables of open databases, live records and attribute arrays, and the last error.
#include "library.h"

#include <map>
#include <unordered_set>

namespace recbase {

namespace {

constexpr size_t kMaximumOpenDatabases = 64;

struct State {
  std::mutex mutex;
  std::map<short, std::unique_ptr<Database>> databases;
  short lastHandle = 0;  // handles count up and wrap, so a closed one is not soon reused
  std::unordered_set<const rbrecord*> records;
  std::unordered_set<const void*> arrays;
};

State& TheState() {
  static State* state = new State;  // outlives every static destructor
  return *state;
}

struct LastError {
  int code = 0;
  std::string sentence;
};
thread_local LastError t_lastError;

}  // namespace

std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(TheState().mutex); }

Database* FindDatabase(short handle) {
  auto& databases = TheState().databases;
  auto it = databases.find(handle);
  if (it == databases.end()) {
    return Fail(RB_ERR_HANDLE, "No database is open with the handle " + std::to_string(handle) + ".",
                static_cast<Database*>(nullptr));
  }
  return it->second.get();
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

void RemoveDatabase(short handle) { TheState().databases.erase(handle); }

void AddRecord(rbrecord* record) { TheState().records.insert(record); }
bool IsLiveRecord(const rbrecord* record) { return record && TheState().records.count(record); }
bool RemoveRecord(rbrecord* record) { return TheState().records.erase(record) != 0; }
void AddArray(void* array) { TheState().arrays.insert(array); }
bool RemoveArray(void* array) { return TheState().arrays.erase(array) != 0; }

void ClearError() {
  t_lastError.code = 0;
  t_lastError.sentence.clear();
}

int LastErrorCode() { return t_lastError.code; }

int SetError(int code, const std::string& sentence) {
  t_lastError.code = code;
  t_lastError.sentence = sentence;
  Warn(sentence);
  return code;
}

}  // namespace recbase

using namespace recbase;

int rblasterror(char* text, int textSize) {
  auto lock = Lock();
  if (text && textSize > 0) {
    const std::string& sentence = t_lastError.sentence;
    const size_t n = std::min(sentence.size(), size_t(textSize - 1));
    sentence.copy(text, n);
    text[n] = '\0';
  }
  return t_lastError.code;
}
