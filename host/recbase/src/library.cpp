// The table of open databases and the last error; the state the library's calls share.
#include "library.h"

#include <algorithm>

namespace recbase {

// Constructed when the module loads, before the modules that use it, so that it is destroyed
// after them.
State g_state;
thread_local char g_threadTag;

Database* NoDatabase(short handle) {
  return Fail(RB_ERR_HANDLE, "No database is open with the handle " + std::to_string(handle) + ".",
              static_cast<Database*>(nullptr));
}

short AddDatabase(std::unique_ptr<Database> database) {
  State& state = g_state;
  if (state.openDatabases >= kMaximumOpenDatabases) {
    return Fail(RB_ERR_TOO_MANY, "The database " + database->path + " cannot be opened: 64 databases are open already.",
                short(RB_ERR_TOO_MANY));
  }
  // The next handle whose slot is free; with fewer than 64 open, one of the next 64 handles has
  // one (the count wraps from 32767 to 1, skipping a slot once).
  short handle = state.lastHandle;
  do handle = handle >= 32767 ? 1 : short(handle + 1);
  while (state.databases[unsigned(handle) % kMaximumOpenDatabases]);
  state.lastHandle = handle;
  database->handle = handle;
  state.databases[unsigned(handle) % kMaximumOpenDatabases] = std::move(database);
  ++state.openDatabases;
  return handle;
}

void RemoveDatabase(short handle) {
  std::unique_ptr<Database>& slot = g_state.databases[unsigned(handle) % kMaximumOpenDatabases];
  if (!slot || slot->handle != handle) return;
  slot.reset();
  --g_state.openDatabases;
}

void StartPass(Database& db, Guard& guard) {
  if (db.holdsPass) return;
  if (g_state.passDatabases++ == 0) {
    g_state.passOwner.store(ThisThread(), std::memory_order_relaxed);
    guard.Keep();
  }
  db.holdsPass = true;
}

void EndPass(Database& db, Guard& guard) {
  if (!db.holdsPass) return;
  db.holdsPass = false;
  if (--g_state.passDatabases == 0) {
    g_state.passOwner.store(nullptr, std::memory_order_relaxed);
    guard.Adopt();
  }
}

int SetError(int code, const std::string& sentence) {
  g_state.errorCode = code;
  g_state.errorSentence = sentence;
  Warn(sentence);
  return code;
}

rbrecord* RecordOf(const Database& db, const rbrecord* p) {
  rbrecord* record = LiveRecord(p);
  if (record && record->database == db.handle) return record;
  SetError(RB_ERR_HANDLE, "The record given is not a live record of the database " + db.path + ".");
  return nullptr;
}

const Attribute* DescribedAttribute(const Database& db, int number) {
  const Attribute* attribute = db.dictionary->Find(number);
  if (!attribute)
    SetError(RB_ERR_DICTIONARY, "The dictionary of " + db.path + " has no attribute " + std::to_string(number) + ".");
  return attribute;
}

}  // namespace recbase

using namespace recbase;

int rblasterror(char* text, int textSize) {
  auto lock = Lock();
  const State& state = g_state;
  if (text && textSize > 0) {
    const std::string& sentence = state.errorSentence;
    const size_t n = std::min(sentence.size(), size_t(textSize - 1));
    sentence.copy(text, n);
    text[n] = '\0';
  }
  return state.errorCode;
}
