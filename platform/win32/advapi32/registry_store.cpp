// The registry hive store over SQLite: schema, connections, transactions and the row operations.
#include "registry_store.h"

#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>

#include "codepages.h"
#include "prefix.h"
#include "win32personality.h"
#include "winerror.h"
#include "winreg.h"

namespace win32p {

namespace {

// Waiting for other processes: long enough for any normal writer, short enough to report a hung one.
constexpr int kBusyTimeoutMs = 60000;

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"  // never reused, so a stale handle never finds a new key
    "  parent INTEGER,"                        // NULL for the hive's root
    "  name TEXT NOT NULL,"                    // as written (UTF-8)
    "  fold TEXT NOT NULL,"                    // upper-case form (UTF-8), unique among siblings
    "  class TEXT NOT NULL DEFAULT '',"
    "  written INTEGER NOT NULL);"
    "CREATE UNIQUE INDEX IF NOT EXISTS keys_by_name ON keys(parent, fold);"
    "CREATE TABLE IF NOT EXISTS vals("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"  // creation order, the order of enumeration
    "  key INTEGER NOT NULL,"
    "  name TEXT NOT NULL,"
    "  fold TEXT NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL);"
    "CREATE UNIQUE INDEX IF NOT EXISTS vals_by_name ON vals(key, fold);";

uint64_t FileTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // FILETIME counts 100 ns ticks since 1601-01-01.
  return static_cast<uint64_t>(now.tv_sec) * 10000000ULL + static_cast<uint64_t>(now.tv_nsec) / 100ULL +
         116444736000000000ULL;
}

bool IsBusy(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

LONG ErrorOf(int rc) {
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
      return ERROR_SUCCESS;
    case SQLITE_NOMEM:
      return ERROR_OUTOFMEMORY;
    case SQLITE_FULL:
      return ERROR_DISK_FULL;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
      return ERROR_ACCESS_DENIED;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return ERROR_REGISTRY_CORRUPT;
    case SQLITE_CANTOPEN:
      return ERROR_CANTOPEN;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ERROR_BUSY;
    default:
      return ERROR_REGISTRY_IO_FAILED;
  }
}

[[noreturn]] void Throw(int rc) { throw RegStoreError{ErrorOf(rc), IsBusy(rc)}; }

// A prepared statement, finalized when it goes out of scope.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    if (rc != SQLITE_OK) Throw(rc);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, int64_t value) {
    Check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
  }
  Statement& BindText(int index, const std::string& text) {
    CheckSize(text);
    Check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& BindBlob(int index, const std::string& bytes) {
    CheckSize(bytes);
    Check(sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
    return *this;
  }
  // True while there is a row.
  bool Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Throw(rc);
  }
  void Run() {
    while (Step()) {
    }
  }
  int64_t Int(int column) { return sqlite3_column_int64(stmt_, column); }
  std::string Text(int column) {
    const void* bytes = sqlite3_column_blob(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    return bytes ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(size)) : std::string();
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) Throw(rc);
  }
  static void CheckSize(const std::string& bytes) {
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw RegStoreError{ERROR_NOT_ENOUGH_MEMORY, false};
  }
  sqlite3_stmt* stmt_ = nullptr;
};

void Exec(sqlite3* db, const char* sql) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Throw(rc);
}

// Names are ANSI in the API and UTF-8 in the database, so the file reads well in any tool.
std::string Stored(const std::string& ansi) { return AnsiToUtf8(ansi); }
std::string Loaded(const std::string& utf8) { return Utf8ToAnsi(utf8); }
std::string StoredFold(const std::string& ansi) { return AnsiToUtf8(RegFoldName(ansi)); }

RegKeyRow KeyRowOf(Statement& s) {
  RegKeyRow row;
  row.id = s.Int(0);
  row.name = Loaded(s.Text(1));
  row.className = Loaded(s.Text(2));
  row.written = static_cast<uint64_t>(s.Int(3));
  return row;
}

RegValueRow ValueRowOf(Statement& s) {
  RegValueRow row;
  row.name = Loaded(s.Text(0));
  row.type = static_cast<DWORD>(s.Int(1));
  row.data = s.Text(2);
  return row;
}

struct HiveCache {
  std::mutex mutex;
  std::map<HiveKind, std::shared_ptr<Hive>> hives;
};

HiveCache& Cache() {
  static HiveCache cache;
  return cache;
}

}  // namespace

std::string RegFoldName(const std::string& name) { return AnsiFold(name); }

Hive::Hive(std::string path) : path_(std::move(path)) {}

Hive::~Hive() {
  // A connection inherited over fork belongs to the parent; closing it here could disturb the
  // parent's locks, so the child lets it go.
  if (db_ && owner_ == getpid()) sqlite3_close(db_);
}

std::shared_ptr<Hive> Hive::Get(HiveKind kind, LONG* error) {
  std::string folder = PrefixFolder() + "/registry";
  if (!MakeUnixFolders(folder, 0700)) {
    *error = ERROR_REGISTRY_IO_FAILED;
    return nullptr;
  }
  std::string path = folder + (kind == HiveKind::CurrentUser ? "/HKEY_CURRENT_USER.db" : "/HKEY_LOCAL_MACHINE.db");
  HiveCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  std::shared_ptr<Hive>& slot = cache.hives[kind];
  if (slot && slot->path_ == path) return slot;
  std::shared_ptr<Hive> hive(new Hive(path));
  LONG rc = hive->Open();
  if (rc != ERROR_SUCCESS) {
    *error = rc;
    return nullptr;
  }
  slot = hive;
  return hive;
}

LONG Hive::Open() {
  if (db_ && owner_ == getpid()) return ERROR_SUCCESS;
  db_ = nullptr;  // after fork: the parent's connection is not ours to use or close
  sqlite3* db = nullptr;
  int rc =
      sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close(db);
    return ErrorOf(rc);
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  sqlite3_extended_result_codes(db, 1);
  db_ = db;
  owner_ = getpid();
  // WAL lets readers and a writer of several processes work at once; synchronous=FULL makes each
  // commit reach the disk, which is what RegFlushKey promises.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  for (;;) {
    try {
      Exec(db_, "PRAGMA journal_mode=WAL;");
      Exec(db_, "PRAGMA synchronous=FULL;");
      Exec(db_, "BEGIN IMMEDIATE;");
      try {
        Exec(db_, kSchema);
        Statement root(db_, "INSERT OR IGNORE INTO keys(id, parent, name, fold, written) VALUES(1, NULL, '', '', ?)");
        root.Bind(1, static_cast<int64_t>(FileTimeNow())).Run();
        Exec(db_, "COMMIT;");
      } catch (...) {
        sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
        throw;
      }
      return ERROR_SUCCESS;
    } catch (const RegStoreError& e) {
      if (!e.busy || std::chrono::steady_clock::now() > deadline) {
        sqlite3_close(db_);
        db_ = nullptr;
        return e.error;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

sqlite3* Hive::Connection() {
  if (!db_ || owner_ != getpid()) {
    LONG rc = Open();
    if (rc != ERROR_SUCCESS) throw RegStoreError{rc, false};
  }
  return db_;
}

LONG Hive::Read(const std::function<LONG()>& body) { return Transaction(false, body); }
LONG Hive::Write(const std::function<LONG()>& body) { return Transaction(true, body); }

LONG Hive::Transaction(bool write, const std::function<LONG()>& body) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (depth_ > 0) return body();  // already inside one of ours
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  for (;;) {
    sqlite3* db = nullptr;
    try {
      db = Connection();
      // A writer takes the write lock up front, so two writers never deadlock on an upgrade.
      Exec(db, write ? "BEGIN IMMEDIATE;" : "BEGIN DEFERRED;");
      ++depth_;
      LONG result;
      try {
        result = body();
      } catch (...) {
        --depth_;
        throw;
      }
      --depth_;
      if (result == ERROR_SUCCESS || !write) {
        Exec(db, "COMMIT;");
      } else {
        Exec(db, "ROLLBACK;");
      }
      return result;
    } catch (const RegStoreError& e) {
      if (db && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
      if (!e.busy || std::chrono::steady_clock::now() > deadline) return e.error;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } catch (const std::bad_alloc&) {
      if (db && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
      return ERROR_OUTOFMEMORY;
    }
  }
}

bool Hive::KeyExists(int64_t id) {
  Statement s(db_, "SELECT 1 FROM keys WHERE id = ?");
  return s.Bind(1, id).Step();
}

std::optional<int64_t> Hive::FindChild(int64_t parent, const std::string& name) {
  Statement s(db_, "SELECT id FROM keys WHERE parent = ? AND fold = ?");
  s.Bind(1, parent).BindText(2, StoredFold(name));
  if (!s.Step()) return std::nullopt;
  return s.Int(0);
}

int64_t Hive::CreateChild(int64_t parent, const std::string& name, const std::string& className) {
  Statement s(db_, "INSERT INTO keys(parent, name, fold, class, written) VALUES(?, ?, ?, ?, ?)");
  s.Bind(1, parent).BindText(2, Stored(name)).BindText(3, StoredFold(name)).BindText(4, Stored(className));
  s.Bind(5, static_cast<int64_t>(FileTimeNow())).Run();
  int64_t id = sqlite3_last_insert_rowid(db_);
  Touch(parent);
  return id;
}

std::optional<RegKeyRow> Hive::Key(int64_t id) {
  Statement s(db_, "SELECT id, name, class, written FROM keys WHERE id = ?");
  if (!s.Bind(1, id).Step()) return std::nullopt;
  return KeyRowOf(s);
}

std::vector<RegKeyRow> Hive::Children(int64_t parent) {
  Statement s(db_, "SELECT id, name, class, written FROM keys WHERE parent = ? ORDER BY fold");
  s.Bind(1, parent);
  std::vector<RegKeyRow> rows;
  while (s.Step()) rows.push_back(KeyRowOf(s));
  return rows;
}

std::optional<RegKeyRow> Hive::ChildAt(int64_t parent, DWORD index) {
  Statement s(db_, "SELECT id, name, class, written FROM keys WHERE parent = ? ORDER BY fold LIMIT 1 OFFSET ?");
  s.Bind(1, parent).Bind(2, static_cast<int64_t>(index));
  if (!s.Step()) return std::nullopt;
  return KeyRowOf(s);
}

int64_t Hive::ChildCount(int64_t parent) {
  Statement s(db_, "SELECT COUNT(*) FROM keys WHERE parent = ?");
  s.Bind(1, parent).Step();
  return s.Int(0);
}

void Hive::DeleteKey(int64_t id) {
  int64_t parent = 0;
  {
    Statement s(db_, "SELECT parent FROM keys WHERE id = ?");
    if (s.Bind(1, id).Step()) parent = s.Int(0);
  }
  Statement values(db_, "DELETE FROM vals WHERE key = ?");
  values.Bind(1, id).Run();
  Statement key(db_, "DELETE FROM keys WHERE id = ?");
  key.Bind(1, id).Run();
  if (parent) Touch(parent);
}

void Hive::DeleteSubtree(int64_t id, bool withValues) {
  const char* const below =
      "WITH RECURSIVE below(id) AS (SELECT id FROM keys WHERE parent = ?1"
      " UNION ALL SELECT keys.id FROM keys JOIN below ON keys.parent = below.id) ";
  Statement values(db_, (std::string(below) + "DELETE FROM vals WHERE key IN below").c_str());
  values.Bind(1, id).Run();
  Statement keys(db_, (std::string(below) + "DELETE FROM keys WHERE id IN below").c_str());
  keys.Bind(1, id).Run();
  if (withValues) {
    Statement own(db_, "DELETE FROM vals WHERE key = ?");
    own.Bind(1, id).Run();
  }
  Touch(id);
}

std::optional<RegValueRow> Hive::FindValue(int64_t key, const std::string& name) {
  Statement s(db_, "SELECT name, type, data FROM vals WHERE key = ? AND fold = ?");
  s.Bind(1, key).BindText(2, StoredFold(name));
  if (!s.Step()) return std::nullopt;
  return ValueRowOf(s);
}

std::vector<RegValueRow> Hive::Values(int64_t key) {
  Statement s(db_, "SELECT name, type, data FROM vals WHERE key = ? ORDER BY id");
  s.Bind(1, key);
  std::vector<RegValueRow> rows;
  while (s.Step()) rows.push_back(ValueRowOf(s));
  return rows;
}

std::optional<RegValueRow> Hive::ValueAt(int64_t key, DWORD index) {
  Statement s(db_, "SELECT name, type, data FROM vals WHERE key = ? ORDER BY id LIMIT 1 OFFSET ?");
  s.Bind(1, key).Bind(2, static_cast<int64_t>(index));
  if (!s.Step()) return std::nullopt;
  return ValueRowOf(s);
}

void Hive::SetValue(int64_t key, const std::string& name, DWORD type, const std::string& data) {
  // An existing value keeps its place in the enumeration and the spelling of its first name.
  Statement update(db_, "UPDATE vals SET type = ?, data = ? WHERE key = ? AND fold = ?");
  update.Bind(1, type).BindBlob(2, data).Bind(3, key).BindText(4, StoredFold(name)).Run();
  if (sqlite3_changes(db_) == 0) {
    Statement insert(db_, "INSERT INTO vals(key, name, fold, type, data) VALUES(?, ?, ?, ?, ?)");
    insert.Bind(1, key).BindText(2, Stored(name)).BindText(3, StoredFold(name)).Bind(4, type).BindBlob(5, data).Run();
  }
  Touch(key);
}

bool Hive::DeleteValue(int64_t key, const std::string& name) {
  Statement s(db_, "DELETE FROM vals WHERE key = ? AND fold = ?");
  s.Bind(1, key).BindText(2, StoredFold(name)).Run();
  bool deleted = sqlite3_changes(db_) > 0;
  if (deleted) Touch(key);
  return deleted;
}

void Hive::Touch(int64_t key) {
  Statement s(db_, "UPDATE keys SET written = ? WHERE id = ?");
  s.Bind(1, static_cast<int64_t>(FileTimeNow())).Bind(2, key).Run();
}

LONG Hive::Flush() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  try {
    sqlite3* db = Connection();
    // Commits are already on disk (synchronous=FULL); moving them from the log into the database
    // file keeps the log short. Readers of other processes may hold part of it back, which is fine.
    int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && !IsBusy(rc)) return ErrorOf(rc);
    return ERROR_SUCCESS;
  } catch (const RegStoreError& e) {
    return e.error;
  }
}

}  // namespace win32p
