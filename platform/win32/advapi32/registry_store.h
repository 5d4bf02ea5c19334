// The registry hive store: one SQLite database per hive under the prefix folder.
//
// Names are ANSI (Windows-1252) texts as the A functions pass them; the store keeps them as
// written and compares them through their upper-case form, so they are case-insensitive and
// case-preserving. Value data are the bytes as set. Every change runs in one transaction.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "windef.h"

struct sqlite3;

namespace win32p {

enum class HiveKind { CurrentUser, LocalMachine };

struct RegKeyRow {
  int64_t id = 0;
  std::string name;       // as written
  std::string className;  // the key's class text
  uint64_t written = 0;   // last write time, FILETIME ticks
};

struct RegValueRow {
  std::string name;
  DWORD type = 0;
  std::string data;  // raw bytes
};

// Thrown by store operations inside a transaction; carries the Windows error number.
struct RegStoreError {
  LONG error;
  bool busy;
};

class Hive {
 public:
  // The hive of the current prefix folder (one connection per hive and process, reopened when
  // the prefix changes or after fork).
  static std::shared_ptr<Hive> Get(HiveKind kind, LONG* error);

  ~Hive();
  Hive(const Hive&) = delete;
  Hive& operator=(const Hive&) = delete;

  static constexpr int64_t kRootId = 1;

  // Runs `body` in a read or a write transaction. A write is committed as a whole or not at all;
  // contention with other processes is waited out. Returns ERROR_SUCCESS or the error of the
  // store; `body` returns its own result, given back when the transaction commits.
  LONG Read(const std::function<LONG()>& body);
  LONG Write(const std::function<LONG()>& body);

  // Key and value primitives, to be called inside Read/Write.
  bool KeyExists(int64_t id);
  std::optional<int64_t> FindChild(int64_t parent, const std::string& name);
  int64_t CreateChild(int64_t parent, const std::string& name, const std::string& className);
  std::optional<RegKeyRow> Key(int64_t id);
  // Subkeys in the order of their upper-case names, as Windows lists them.
  std::vector<RegKeyRow> Children(int64_t parent);
  std::optional<RegKeyRow> ChildAt(int64_t parent, DWORD index);
  int64_t ChildCount(int64_t parent);
  // Deletes the key with its values; it must have no subkeys.
  void DeleteKey(int64_t id);
  // Deletes every subkey of `id` (and their values), and the values of `id` when `withValues`.
  void DeleteSubtree(int64_t id, bool withValues);

  std::optional<RegValueRow> FindValue(int64_t key, const std::string& name);
  // Values in the order they were first set.
  std::vector<RegValueRow> Values(int64_t key);
  std::optional<RegValueRow> ValueAt(int64_t key, DWORD index);
  void SetValue(int64_t key, const std::string& name, DWORD type, const std::string& data);
  bool DeleteValue(int64_t key, const std::string& name);
  void Touch(int64_t key);

  // Writes everything committed so far through to the database file.
  LONG Flush();

 private:
  Hive(std::string path);
  LONG Open();
  sqlite3* Connection();
  LONG Transaction(bool write, const std::function<LONG()>& body);

  std::string path_;
  sqlite3* db_ = nullptr;
  pid_t owner_ = 0;  // the process that opened db_; a forked child opens its own
  int depth_ = 0;    // transactions of the thread holding mutex_
  std::recursive_mutex mutex_;
};

// Windows' upper-case form of an ANSI name, used to compare names.
std::string RegFoldName(const std::string& name);

}  // namespace win32p
