// Dictionaries of runtime objects by text key (and by the id each entry gets when added).
#pragma once

#include "rxiter.h"

class AcRxDictionary;

// Walks a dictionary as it was when the iterator was made; entries removed since are skipped.
class ACBASE_PORT AcRxDictionaryIterator : public AcRxIterator {
 public:
  ACRX_DECLARE_MEMBERS(AcRxDictionaryIterator);

  ~AcRxDictionaryIterator() override;
  bool done() const override;
  bool next() override;
  AcRxObject* object() const override;
  const ACHAR* key() const;
  Adesk::UInt32 id() const;

 private:
  friend class AcRxDictionary;
  AcRxDictionaryIterator(const AcRxDictionary* dictionary, AcRx::DictIterType type);
  AcRxDictionaryIterator(const AcRxDictionaryIterator&) = delete;
  AcRxDictionaryIterator& operator=(const AcRxDictionaryIterator&) = delete;
  void skipRemoved();
  struct Impl;
  Impl* m_impl;
};

// Keys are case-sensitive unless the dictionary was made to ignore case. A dictionary that
// deletes its objects deletes those it still holds when it is destroyed; an object handed back
// by atPut or remove belongs to the caller.
class ACBASE_PORT AcRxDictionary : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcRxDictionary);

  explicit AcRxDictionary(bool ignoreCase = false, bool deletesObjects = true);
  ~AcRxDictionary() override;

  virtual AcRxObject* at(const ACHAR* key) const;
  virtual AcRxObject* at(Adesk::UInt32 id) const;

  // Stores the object under the key; returns the object that the key held before (now the
  // caller's), or NULL. A null key or object stores nothing.
  virtual AcRxObject* atPut(const ACHAR* key, AcRxObject* pObject);
  virtual AcRxObject* atPut(const ACHAR* key, AcRxObject* pObject, Adesk::UInt32& retId);

  // Takes the entry out; the object, if any, now belongs to the caller.
  virtual AcRxObject* remove(const ACHAR* key);
  virtual AcRxObject* remove(Adesk::UInt32 id);

  virtual bool has(const ACHAR* entryName) const;
  virtual bool has(Adesk::UInt32 id) const;
  // The id of the key, or (Adesk::UInt32)-1 when there is none.
  virtual Adesk::UInt32 idAt(const ACHAR* key) const;
  // The key of the id, or NULL.
  virtual const ACHAR* keyAt(Adesk::UInt32 id) const;
  virtual Adesk::UInt32 numEntries() const;

  // The caller deletes the iterator.
  virtual AcRxDictionaryIterator* newIterator(AcRx::DictIterType type = AcRx::kDictSorted);

  virtual bool deletesObjects() const;
  virtual bool isCaseSensitive() const;
  virtual bool isSorted() const;

 private:
  friend class AcRxDictionaryIterator;
  AcRxDictionary(const AcRxDictionary&) = delete;
  AcRxDictionary& operator=(const AcRxDictionary&) = delete;
  struct Impl;
  Impl* m_impl;
};

// The runtime's system registry: the dictionary that holds the command stack, the service
// dictionary and the dynamic linker. NULL while the runtime is not running.
ACBASE_PORT AcRxDictionary* acrxSysRegistry();
// A new, empty dictionary (case-sensitive, deleting its objects); the caller owns it.
ACBASE_PORT AcRxDictionary* acrxMakeDictionary();
