// Keys of one hive and of the merged classes root, over the hive store.
#include "registry_view.h"

#include <algorithm>
#include <map>
#include <optional>

#include "win32personality.h"
#include "winerror.h"

namespace win32p {

namespace {

// Where a key lives for one operation; the classes root may live in both hives (user first).
struct Place {
  Hive* hive;
  int64_t id;
};

// A classes-root path is walked below these two components in each hive: {".txt"} becomes
// {"Software", "Classes", ".txt"}. RegViewCreate also uses the length, 2, as the depth at which
// the classes root itself ends.
const std::vector<std::string> kClasses = {"Software", "Classes"};

std::vector<std::string> Joined(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::string> all(a);
  all.insert(all.end(), b.begin(), b.end());
  return all;
}

// Inside a transaction: follows `parts` from `from`; how many components were found.
size_t Walk(Hive& hive, int64_t from, const std::vector<std::string>& parts, int64_t& reached) {
  // `reached` is set even when nothing is found, so a caller can create the missing rest from
  // there. With Software present and Classes missing, a walk of kClasses returns 1 and leaves
  // `reached` at Software.
  reached = from;
  size_t found = 0;
  for (const std::string& part : parts) {
    std::optional<int64_t> child = hive.FindChild(reached, part);
    if (!child) break;
    reached = *child;
    ++found;
  }
  return found;
}

// The key of the classes root at `path` in one hive, if it is there.
LONG FindClassesKey(Hive& hive, const std::vector<std::string>& path, std::optional<int64_t>& id) {
  id.reset();
  std::vector<std::string> full = Joined(kClasses, path);
  // A missing key is no error: the read succeeds and `id` stays empty, so a failure code comes
  // from Hive::Read itself.
  return hive.Read([&] {
    int64_t reached;
    // A walk that stops early leaves `reached` at an ancestor, which must not pass for the key;
    // hence the comparison with the full length.
    if (Walk(hive, Hive::kRootId, full, reached) == full.size()) id = reached;
    return ERROR_SUCCESS;
  });
}

bool IsClasses(const RegKey& key) { return key.root == RegRoot::ClassesRoot; }

// The places of a key, user first. A deleted key has none: ERROR_KEY_DELETED, except the classes
// root itself, which exists even while neither hive has Software\Classes yet.
LONG Places(const RegKey& key, std::vector<Place>& places) {
  places.clear();
  // An ordinary key is bound to one id and stays with it. A classes-root key is held by path and
  // looked up afresh in both hives each time, so a user's key created later takes precedence even
  // for handles already open.
  if (!IsClasses(key)) {
    bool exists = false;
    LONG rc = key.hive->Read([&] {
      exists = key.hive->KeyExists(key.id);
      return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    if (!exists) return ERROR_KEY_DELETED;
    places.push_back({key.hive.get(), key.id});
    return ERROR_SUCCESS;
  }
  for (Hive* hive : {key.hive.get(), key.machine.get()}) {
    std::optional<int64_t> id;
    LONG rc = FindClassesKey(*hive, key.classesPath, id);
    if (rc != ERROR_SUCCESS) return rc;
    if (id) places.push_back({hive, *id});
  }
  if (places.empty() && !key.classesPath.empty()) return ERROR_KEY_DELETED;
  return ERROR_SUCCESS;
}

// Runs `body` on a place, with ERROR_KEY_DELETED when the key went away meanwhile.
template <typename Body>
LONG OnPlace(const Place& place, bool write, Body body) {
  // The place was found in an earlier read, and another process may have deleted the key since.
  // The check therefore runs inside the same Read or Write as `body`.
  auto guarded = [&]() -> LONG {
    if (!place.hive->KeyExists(place.id)) return ERROR_KEY_DELETED;
    return body();
  };
  return write ? place.hive->Write(guarded) : place.hive->Read(guarded);
}

// Leaves the id and the classes path for the caller to fill in: a key of one hive needs the id, a
// classes-root key the path. The access is the new key's own and is not inherited from `base`.
std::shared_ptr<RegKey> Derived(const RegKey& base, REGSAM access) {
  auto key = std::make_shared<RegKey>();
  key->root = base.root;
  key->hive = base.hive;
  key->machine = base.machine;
  key->access = access;
  return key;
}

// Values of all places, user first; a name seen once hides the same name further on.
LONG MergedValues(const std::vector<Place>& places, std::vector<RegValueRow>& values) {
  values.clear();
  std::map<std::string, bool> seen;
  for (const Place& place : places) {
    std::vector<RegValueRow> rows;
    LONG rc = OnPlace(place, false, [&] {
      rows = place.hive->Values(place.id);
      return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    for (RegValueRow& row : rows) {
      // emplace gives false in `second` when the folded name is taken, which drops the later row.
      // User values {""} and machine values {"", "Content Type"} give the user's "" followed by
      // "Content Type".
      if (seen.emplace(RegFoldName(row.name), true).second) values.push_back(std::move(row));
    }
  }
  return ERROR_SUCCESS;
}

// Subkeys of all places in the order of their upper-case names, user's spelling first.
LONG MergedSubkeys(const std::vector<Place>& places, std::vector<RegKeyRow>& subkeys) {
  // The map sorts and removes duplicates at once. emplace leaves an existing entry alone, so the
  // row of the earlier place is kept whole, with its class name and time as well as its spelling.
  std::map<std::string, RegKeyRow> byFold;
  for (const Place& place : places) {
    std::vector<RegKeyRow> rows;
    LONG rc = OnPlace(place, false, [&] {
      rows = place.hive->Children(place.id);
      return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    // Ordered as the store orders one hive's subkeys: by the upper-case name in Unicode.
    for (RegKeyRow& row : rows) byFold.emplace(AnsiToUtf8(RegFoldName(row.name)), std::move(row));
  }
  // Replaced only once all places have been read, so a failure leaves the caller's list as it was.
  subkeys.clear();
  for (auto& entry : byFold) subkeys.push_back(std::move(entry.second));
  return ERROR_SUCCESS;
}

// Where a change of a classes-root key goes: the user's key when there is one, else the
// machine's. The classes root itself is created in the machine's hive on first write.
LONG WritePlace(const RegKey& key, Place& place) {
  std::vector<Place> places;
  LONG rc = Places(key, places);
  if (rc != ERROR_SUCCESS) return rc;
  if (!places.empty()) {
    // A key present in both hives is changed in the user's hive alone; the machine's copy stays as
    // it is.
    place = places.front();
    return ERROR_SUCCESS;
  }
  Hive& machine = *key.machine;
  int64_t id = 0;
  // Only the classes root itself can succeed with no place, so kClasses is the whole path to make.
  // Walking it inside the write reuses components that appeared since the lookup.
  rc = machine.Write([&] {
    size_t found = Walk(machine, Hive::kRootId, kClasses, id);
    for (size_t i = found; i < kClasses.size(); ++i) id = machine.CreateChild(id, kClasses[i], "");
    return ERROR_SUCCESS;
  });
  place = {&machine, id};
  return rc;
}

}  // namespace

// On an error `parts` may already hold the components before the faulty one, so callers must go by
// the result.
LONG RegSplitPath(const char* subKey, std::vector<std::string>& parts) {
  parts.clear();
  if (!subKey || !*subKey) return ERROR_SUCCESS;
  if (*subKey == '\\') return ERROR_BAD_PATHNAME;
  std::string text(subKey);
  size_t start = 0;
  // For "a\b\" (four characters) the scan takes "a" at 0 and "b" at 2, then sets `start` to 4, the
  // size, and stops without an empty last component.
  while (start < text.size()) {
    size_t end = text.find('\\', start);
    if (end == std::string::npos) end = text.size();
    if (end == start) return ERROR_BAD_PATHNAME;  // two separators in a row
    if (end - start > kRegMaxKeyName) return ERROR_INVALID_PARAMETER;
    parts.push_back(text.substr(start, end - start));
    start = end + 1;  // a trailing separator ends the path
  }
  return ERROR_SUCCESS;
}

// `opened` is assigned on success only. With no components the result is another key object for
// `base` itself, with its own access.
LONG RegViewOpen(const RegKey& base, const std::vector<std::string>& parts, REGSAM access,
                 std::shared_ptr<RegKey>& opened) {
  std::shared_ptr<RegKey> key = Derived(base, access);
  if (IsClasses(base)) {
    std::vector<Place> places;
    // `base` is looked up on its own first, so that a deleted base gives ERROR_KEY_DELETED and a
    // missing subkey ERROR_FILE_NOT_FOUND.
    LONG rc = Places(base, places);
    if (rc != ERROR_SUCCESS) return rc;
    key->classesPath = Joined(base.classesPath, parts);
    rc = Places(*key, places);
    if (rc == ERROR_KEY_DELETED) return ERROR_FILE_NOT_FOUND;
    if (rc != ERROR_SUCCESS) return rc;
    opened = key;
    return ERROR_SUCCESS;
  }
  LONG rc = base.hive->Read([&] {
    if (!base.hive->KeyExists(base.id)) return ERROR_KEY_DELETED;
    // The walk writes key->id even when it stops early; that does no harm, as the key is then
    // dropped.
    if (Walk(*base.hive, base.id, parts, key->id) != parts.size()) return ERROR_FILE_NOT_FOUND;
    return ERROR_SUCCESS;
  });
  if (rc == ERROR_SUCCESS) opened = key;
  return rc;
}

LONG RegViewCreate(const RegKey& base, const std::vector<std::string>& parts, const std::string& className,
                   REGSAM access, std::shared_ptr<RegKey>& opened, DWORD& disposition) {
  std::shared_ptr<RegKey> key = Derived(base, access);
  // The right to create comes from `base`, not from the requested `access`, and is needed only
  // when something is missing.
  bool mayCreate = base.Allows(KEY_CREATE_SUB_KEY);
  if (IsClasses(base)) {
    std::vector<Place> places;
    LONG rc = Places(base, places);
    if (rc != ERROR_SUCCESS) return rc;
    key->classesPath = Joined(base.classesPath, parts);
    rc = Places(*key, places);
    if (rc == ERROR_SUCCESS) {
      disposition = REG_OPENED_EXISTING_KEY;
      opened = key;
      return ERROR_SUCCESS;
    }
    // Here ERROR_KEY_DELETED means that neither hive has the full path, so there is a key to
    // create; other codes are real failures.
    if (rc != ERROR_KEY_DELETED) return rc;
    if (!mayCreate) return ERROR_ACCESS_DENIED;
    // A new key goes where its nearest existing parent is, the user's first; with no parent
    // at all, to the machine, as Windows writes the classes root.
    std::vector<std::string> user = Joined(kClasses, key->classesPath);
    // Both depths count Software and Classes too, so a hive that has just the classes root scores
    // 2.
    size_t userDepth = 0, machineDepth = 0;
    int64_t ignored;
    rc = key->hive->Read([&] {
      userDepth = Walk(*key->hive, Hive::kRootId, user, ignored);
      return ERROR_SUCCESS;
    });
    if (rc == ERROR_SUCCESS) {
      rc = key->machine->Read([&] {
        machineDepth = Walk(*key->machine, Hive::kRootId, user, ignored);
        return ERROR_SUCCESS;
      });
    }
    if (rc != ERROR_SUCCESS) return rc;
    // For .txt\ShellNew with .txt in both hives the depths are 3 and 3, and the user's hive wins
    // the tie. For a new top-level key they are at most 2 and 2; the user's is not above 2, so the
    // machine's hive is taken.
    Hive& target = userDepth > kClasses.size() && userDepth >= machineDepth ? *key->hive : *key->machine;
    rc = target.Write([&] {
      int64_t id;
      // The depths came from separate reads, so the path is walked again inside the write and
      // creation starts from what exists now.
      size_t found = Walk(target, Hive::kRootId, user, id);
      for (size_t i = found; i < user.size(); ++i) {
        id = target.CreateChild(id, user[i], i + 1 == user.size() ? className : std::string());
      }
      return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    disposition = REG_CREATED_NEW_KEY;
    opened = key;
    return ERROR_SUCCESS;
  }
  // The walk and the creation share one Write, so the missing components are created from the
  // state the walk saw. A call that only opens an existing key takes this way too.
  LONG rc = base.hive->Write([&] {
    if (!base.hive->KeyExists(base.id)) return ERROR_KEY_DELETED;
    size_t found = Walk(*base.hive, base.id, parts, key->id);
    if (found == parts.size()) {
      disposition = REG_OPENED_EXISTING_KEY;
      return ERROR_SUCCESS;
    }
    // Tested after the walk, so that an existing key opens even though `base` lacks
    // KEY_CREATE_SUB_KEY.
    if (!mayCreate) return ERROR_ACCESS_DENIED;
    // With {"A", "B", "C"} and only A present, `found` is 1: B is created with an empty class,
    // then C below it with `className`, and key->id ends at C.
    for (size_t i = found; i < parts.size(); ++i) {
      key->id = base.hive->CreateChild(key->id, parts[i], i + 1 == parts.size() ? className : std::string());
    }
    disposition = REG_CREATED_NEW_KEY;
    return ERROR_SUCCESS;
  });
  if (rc == ERROR_SUCCESS) opened = key;
  return rc;
}

LONG RegViewFindValue(const RegKey& key, const std::string& name, RegValueRow& value) {
  std::vector<Place> places;
  LONG rc = Places(key, places);
  if (rc != ERROR_SUCCESS) return rc;
  // The first place that has the name answers, so a machine value shows only where the user's key
  // lacks it, in agreement with MergedValues.
  for (const Place& place : places) {
    std::optional<RegValueRow> row;
    rc = OnPlace(place, false, [&] {
      row = place.hive->FindValue(place.id, name);
      return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    if (row) {
      value = std::move(*row);
      return ERROR_SUCCESS;
    }
  }
  return ERROR_FILE_NOT_FOUND;
}

namespace {
// Row `index` of a key's listing: straight from the one hive that holds the key, or from the
// merged listing of both (HKEY_CLASSES_ROOT).
template <typename Row, typename FromHive, typename Merged>
LONG RowAt(const RegKey& key, DWORD index, Row& out, FromHive fromHive, Merged merged) {
  std::vector<Place> places;
  LONG rc = Places(key, places);
  if (rc != ERROR_SUCCESS) return rc;
  // One place needs no merge, so the store is asked for just the one row. This also serves a
  // classes-root key that only one hive has.
  if (places.size() == 1) {
    std::optional<Row> row;
    rc = OnPlace(places[0], false, [&] {
      row = fromHive(places[0]);
      return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    if (!row) return ERROR_NO_MORE_ITEMS;
    out = std::move(*row);
    return ERROR_SUCCESS;
  }
  // There are two places here, or none while neither hive has the classes root; then the merge is
  // empty and index 0 already ends the listing. The list is rebuilt for each call, so changes
  // between calls can shift the rows.
  std::vector<Row> rows;
  rc = merged(places, rows);
  if (rc != ERROR_SUCCESS) return rc;
  if (index >= rows.size()) return ERROR_NO_MORE_ITEMS;
  out = std::move(rows[index]);
  return ERROR_SUCCESS;
}
}  // namespace

LONG RegViewValueAt(const RegKey& key, DWORD index, RegValueRow& value) {
  // The index goes in twice: captured for the store's own lookup, and as an argument for picking
  // from the merged list.
  return RowAt(key, index, value, [index](const Place& p) { return p.hive->ValueAt(p.id, index); },
               MergedValues);
}

LONG RegViewSubkeyAt(const RegKey& key, DWORD index, RegKeyRow& subkey) {
  return RowAt(key, index, subkey, [index](const Place& p) { return p.hive->ChildAt(p.id, index); },
               MergedSubkeys);
}

LONG RegViewInfo(const RegKey& key, RegKeyInfo& info) {
  std::vector<Place> places;
  LONG rc = Places(key, places);
  if (rc != ERROR_SUCCESS) return rc;
  info = RegKeyInfo();
  for (const Place& place : places) {
    rc = OnPlace(place, false, [&] {
      std::optional<RegKeyRow> row = place.hive->Key(place.id);
      // The class name comes from the first place only, while the write time is the latest of all
      // places.
      if (row && &place == &places.front()) info.className = row->className;
      if (row) info.written = std::max(info.written, row->written);
      return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
  }
  std::vector<RegKeyRow> subkeys;
  std::vector<RegValueRow> values;
  // Counting the merged lists makes the totals match what enumeration returns: a name in both
  // hives counts once.
  rc = MergedSubkeys(places, subkeys);
  if (rc == ERROR_SUCCESS) rc = MergedValues(places, values);
  if (rc != ERROR_SUCCESS) return rc;
  info.subkeys = static_cast<DWORD>(subkeys.size());
  for (const RegKeyRow& row : subkeys) {
    info.maxSubkeyName = std::max(info.maxSubkeyName, static_cast<DWORD>(row.name.size()));
    info.maxClassName = std::max(info.maxClassName, static_cast<DWORD>(row.className.size()));
  }
  info.values = static_cast<DWORD>(values.size());
  for (const RegValueRow& row : values) {
    info.maxValueName = std::max(info.maxValueName, static_cast<DWORD>(row.name.size()));
    // Data counts with whatever terminator was stored: "alpha" set with its null byte gives 6,
    // though as a name it gives 5.
    info.maxValueData = std::max(info.maxValueData, static_cast<DWORD>(row.data.size()));
  }
  return ERROR_SUCCESS;
}

LONG RegViewSetValue(const RegKey& key, const std::string& name, DWORD type, const std::string& data) {
  // Final for a key of one hive, whose existence OnPlace checks within the write. For a
  // classes-root key WritePlace replaces it before use.
  Place place{key.hive.get(), key.id};
  if (IsClasses(key)) {
    LONG rc = WritePlace(key, place);
    if (rc != ERROR_SUCCESS) return rc;
  }
  return OnPlace(place, true, [&] {
    place.hive->SetValue(place.id, name, type, data);
    return ERROR_SUCCESS;
  });
}

LONG RegViewDeleteValue(const RegKey& key, const std::string& name) {
  std::vector<Place> places;
  LONG rc = Places(key, places);
  if (rc != ERROR_SUCCESS) return rc;
  // The value that a read would see is the one that goes.
  for (const Place& place : places) {
    bool deleted = false;
    rc = OnPlace(place, true, [&] {
      deleted = place.hive->DeleteValue(place.id, name);
      return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    // Stopping at the first hit leaves a machine value of the same name in place, and reads show
    // it from then on.
    if (deleted) return ERROR_SUCCESS;
  }
  return ERROR_FILE_NOT_FOUND;
}

// The places of the merged key `parts` below the merged key `base`, once `base` itself is found.
// The merged root itself is refused when `refuseRoot`.
static LONG ClassesTargetPlaces(const RegKey& base, const std::vector<std::string>& parts, bool refuseRoot,
                                std::vector<Place>& places) {
  LONG rc = Places(base, places);
  if (rc != ERROR_SUCCESS) return rc;
  RegKey target;
  target.root = base.root;
  target.hive = base.hive;
  target.machine = base.machine;
  target.classesPath = Joined(base.classesPath, parts);
  // The path is empty only if `base` is the merged root and `parts` is empty; this is decided
  // before the lookup, whether or not a hive has the root.
  if (refuseRoot && target.classesPath.empty()) return ERROR_ACCESS_DENIED;
  rc = Places(target, places);
  // With no components the target is `base` itself, so its vanishing since the first lookup is
  // still ERROR_KEY_DELETED.
  if (rc == ERROR_KEY_DELETED) return parts.empty() ? rc : ERROR_FILE_NOT_FOUND;
  return rc;
}

LONG RegViewDeleteKey(const RegKey& base, const std::vector<std::string>& parts) {
  if (IsClasses(base)) {
    std::vector<Place> places;
    LONG rc = ClassesTargetPlaces(base, parts, true, places);
    if (rc != ERROR_SUCCESS) return rc;
    std::vector<RegKeyRow> subkeys;
    // Subkeys in either hive block the deletion, even when the key about to go has none of its
    // own.
    rc = MergedSubkeys(places, subkeys);
    if (rc != ERROR_SUCCESS) return rc;
    if (!subkeys.empty()) return ERROR_ACCESS_DENIED;
    // There is a front place because the merged root, the one key that can have none, was refused
    // above. Of a key in both hives only the user's goes, and the machine's then shows through.
    const Place& place = places.front();
    return OnPlace(place, true, [&] {
      place.hive->DeleteKey(place.id);
      return ERROR_SUCCESS;
    });
  }
  return base.hive->Write([&] {
    if (!base.hive->KeyExists(base.id)) return ERROR_KEY_DELETED;
    int64_t id;
    if (Walk(*base.hive, base.id, parts, id) != parts.size()) return ERROR_FILE_NOT_FOUND;
    // The root is reached only from a root `base` with no components. Counting the children in the
    // same write as the deletion keeps the two consistent.
    if (id == Hive::kRootId || base.hive->ChildCount(id) > 0) return ERROR_ACCESS_DENIED;
    base.hive->DeleteKey(id);
    return ERROR_SUCCESS;
  });
}

LONG RegViewDeleteTree(const RegKey& base, const std::vector<std::string>& parts, bool includingBase) {
  // A named subkey goes itself; for no components, `includingBase` decides whether `base` goes or
  // is only emptied.
  bool removeKey = !parts.empty() || includingBase;
  if (IsClasses(base)) {
    std::vector<Place> places;
    LONG rc = ClassesTargetPlaces(base, parts, removeKey, places);
    if (rc != ERROR_SUCCESS) return rc;
    // Unlike RegViewDeleteKey, this clears the key in both hives. Each hive has its own write, so
    // a failure in the second does not bring back what the first lost. With no places at all the
    // call succeeds without doing anything.
    for (const Place& place : places) {
      rc = OnPlace(place, true, [&] {
        place.hive->DeleteSubtree(place.id, true);
        if (removeKey) place.hive->DeleteKey(place.id);
        return ERROR_SUCCESS;
      });
      if (rc != ERROR_SUCCESS) return rc;
    }
    return ERROR_SUCCESS;
  }
  return base.hive->Write([&] {
    if (!base.hive->KeyExists(base.id)) return ERROR_KEY_DELETED;
    int64_t id;
    if (Walk(*base.hive, base.id, parts, id) != parts.size()) return ERROR_FILE_NOT_FOUND;
    // A root may be emptied but not removed, so only `removeKey` is refused.
    if (removeKey && id == Hive::kRootId) return ERROR_ACCESS_DENIED;
    base.hive->DeleteSubtree(id, true);
    if (removeKey) base.hive->DeleteKey(id);
    return ERROR_SUCCESS;
  });
}

LONG RegViewFlush(const RegKey& key) {
  std::vector<Place> places;
  LONG rc = Places(key, places);
  if (rc != ERROR_SUCCESS) return rc;
  if (IsClasses(key)) {
    // Changes made through a merged key can be in either hive, so both are flushed. If the user's
    // fails, its error is returned and the machine's is not tried.
    rc = key.hive->Flush();
    return rc == ERROR_SUCCESS ? key.machine->Flush() : rc;
  }
  return key.hive->Flush();
}

}  // namespace win32p
