// Dictionaries of runtime objects: by key (case-sensitive or not) and by id.
#include <map>
#include <vector>

#include "arxruntime.h"

namespace {

// Orders the index. Two keys share one entry when neither is less than the other, so with
// ignoreCase set "Abc" and "ABC" meet in the same entry.
struct KeyLess {
  bool ignoreCase;
  bool operator()(const std::u16string& a, const std::u16string& b) const {
    return ignoreCase ? arxi::LessNoCase(a, b) : a < b;
  }
};

// The answer of find and idAt when there is no entry. It is the largest id and lies outside
// entries, so live() refuses it; that lets at(key) and remove(key) pass on find's result
// unchecked.
const Adesk::UInt32 kNoId = static_cast<Adesk::UInt32>(-1);

}  // namespace

// The vector holds the objects by id, the map leads from a key to its id. A removed entry leaves a
// dead slot in the vector but goes from the map, so the ids of the others stay good.
struct AcRxDictionary::Impl {
  struct Entry {
    std::u16string key;
    AcRxObject* object;
    bool live;
  };
  explicit Impl(bool ignore, bool deletes)
      : ignoreCase(ignore), deletesObjects(deletes), index(KeyLess{ignore}) {}

  Adesk::UInt32 find(const ACHAR* key) const {
    if (key == NULL) return kNoId;
    auto it = index.find(key);
    return it == index.end() ? kNoId : it->second;
  }
  bool live(Adesk::UInt32 id) const { return id < entries.size() && entries[id].live; }

  bool ignoreCase;
  bool deletesObjects;
  std::vector<Entry> entries;  // by id; ids are not reused
  std::map<std::u16string, Adesk::UInt32, KeyLess> index;
};

ACRX_NO_CONS_DEFINE_MEMBERS(AcRxDictionary, AcRxObject)

AcRxDictionary::AcRxDictionary(bool ignoreCase, bool deletesObjects)
    : m_impl(new Impl(ignoreCase, deletesObjects)) {}

AcRxDictionary::~AcRxDictionary() {
  // The objects are gathered before m_impl is deleted, because the entries that point to them go
  // with it.
  std::vector<AcRxObject*> owned;
  if (m_impl->deletesObjects)
    for (Impl::Entry& e : m_impl->entries)
      if (e.live && e.object) owned.push_back(e.object);
  delete m_impl;
  m_impl = nullptr;
  for (AcRxObject* o : owned) delete o;
}

AcRxObject* AcRxDictionary::at(const ACHAR* key) const { return at(m_impl->find(key)); }

AcRxObject* AcRxDictionary::at(Adesk::UInt32 id) const {
  return m_impl->live(id) ? m_impl->entries[id].object : NULL;
}

AcRxObject* AcRxDictionary::atPut(const ACHAR* key, AcRxObject* pObject) {
  Adesk::UInt32 id;
  return atPut(key, pObject, id);
}

AcRxObject* AcRxDictionary::atPut(const ACHAR* key, AcRxObject* pObject, Adesk::UInt32& retId) {
  retId = kNoId;
  if (key == NULL || pObject == NULL) return NULL;
  Adesk::UInt32 id = m_impl->find(key);
  if (id != kNoId) {
    retId = id;
    // The id and the first spelling of the key stay; just the object changes. The previous object
    // goes back to the caller undeleted. Putting the same object again gives NULL, so that a
    // caller who deletes the result does not destroy what is still stored.
    AcRxObject* previous = m_impl->entries[id].object;
    m_impl->entries[id].object = pObject;
    return previous == pObject ? NULL : previous;
  }
  // The id is the position of the new slot, so it is taken before the push: with two slots, live
  // or dead, the next id is 2.
  id = static_cast<Adesk::UInt32>(m_impl->entries.size());
  m_impl->entries.push_back(Impl::Entry{key, pObject, true});
  m_impl->index.emplace(key, id);
  retId = id;
  return NULL;
}

AcRxObject* AcRxDictionary::remove(const ACHAR* key) { return remove(m_impl->find(key)); }

// Hands the object back and does not delete it, even when deletesObjects is set.
AcRxObject* AcRxDictionary::remove(Adesk::UInt32 id) {
  if (!m_impl->live(id)) return NULL;
  Impl::Entry& e = m_impl->entries[id];
  AcRxObject* object = e.object;
  m_impl->index.erase(e.key);
  e.live = false;
  e.object = NULL;
  return object;
}

bool AcRxDictionary::has(const ACHAR* entryName) const { return m_impl->find(entryName) != kNoId; }

bool AcRxDictionary::has(Adesk::UInt32 id) const { return m_impl->live(id); }

Adesk::UInt32 AcRxDictionary::idAt(const ACHAR* key) const { return m_impl->find(key); }

const ACHAR* AcRxDictionary::keyAt(Adesk::UInt32 id) const {
  return m_impl->live(id) ? m_impl->entries[id].key.c_str() : NULL;
}

Adesk::UInt32 AcRxDictionary::numEntries() const {
  // Counts the map, since the vector also holds dead slots: three puts and one removal leave 3
  // slots but 2 entries.
  return static_cast<Adesk::UInt32>(m_impl->index.size());
}

AcRxDictionaryIterator* AcRxDictionary::newIterator(AcRx::DictIterType type) {
  return new AcRxDictionaryIterator(this, type);
}

bool AcRxDictionary::deletesObjects() const { return m_impl->deletesObjects; }
bool AcRxDictionary::isCaseSensitive() const { return !m_impl->ignoreCase; }
bool AcRxDictionary::isSorted() const { return true; }

AcRxDictionary* acrxMakeDictionary() { return new AcRxDictionary(false, true); }

// ---- AcRxDictionaryIterator

struct AcRxDictionaryIterator::Impl {
  const AcRxDictionary* dictionary;
  // The ids as they were when the iterator was made. Entries added later are not visited; removed
  // ones are passed over by skipRemoved.
  std::vector<Adesk::UInt32> ids;
  size_t position = 0;
};

ACRX_NO_CONS_DEFINE_MEMBERS(AcRxDictionaryIterator, AcRxIterator)

AcRxDictionaryIterator::AcRxDictionaryIterator(const AcRxDictionary* dictionary,
                                               AcRx::DictIterType type)
    : m_impl(new Impl) {
  m_impl->dictionary = dictionary;
  const AcRxDictionary::Impl& d = *dictionary->m_impl;
  // Collated means the order of the ids, otherwise the order of the keys. After putting "b" and
  // then "a", the first gives ids 0, 1 and the second 1, 0.
  if (type == AcRx::kDictCollated) {
    for (Adesk::UInt32 id = 0; id < d.entries.size(); ++id)
      if (d.entries[id].live) m_impl->ids.push_back(id);
  } else {
    for (const auto& entry : d.index) m_impl->ids.push_back(entry.second);
  }
}

AcRxDictionaryIterator::~AcRxDictionaryIterator() { delete m_impl; }

void AcRxDictionaryIterator::skipRemoved() {
  while (m_impl->position < m_impl->ids.size() &&
         !m_impl->dictionary->has(m_impl->ids[m_impl->position]))
    ++m_impl->position;
}

// Asking may move the position past removed entries. The accessors ask here first, so they do not
// land on a dead id.
bool AcRxDictionaryIterator::done() const {
  const_cast<AcRxDictionaryIterator*>(this)->skipRemoved();
  return m_impl->position >= m_impl->ids.size();
}

bool AcRxDictionaryIterator::next() {
  if (done()) return false;
  ++m_impl->position;
  return !done();
}

AcRxObject* AcRxDictionaryIterator::object() const {
  return done() ? NULL : m_impl->dictionary->at(m_impl->ids[m_impl->position]);
}

const ACHAR* AcRxDictionaryIterator::key() const {
  return done() ? NULL : m_impl->dictionary->keyAt(m_impl->ids[m_impl->position]);
}

Adesk::UInt32 AcRxDictionaryIterator::id() const {
  return done() ? kNoId : m_impl->ids[m_impl->position];
}
