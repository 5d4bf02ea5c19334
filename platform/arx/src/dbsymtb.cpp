// Symbol tables and their records: blocks (with the entities they hold), layers and registered
// applications. Names compare in any letter case.
#include <cmath>

#include "dbinternal.h"

namespace {

const ACHAR* NameOf(AcDbObjectId id) {
  AcDbStub* stub = ArxDb::Stub(id);
  AcDbSymbolTableRecord* record =
      stub && arxi::IsLiveStub(stub) ? AcDbSymbolTableRecord::cast(stub->object) : NULL;
  const ACHAR* name = NULL;
  return record && record->getName(name) == Acad::eOk ? name : NULL;
}

// Makes the new object an object of the owner's database, held by the owner and open for write
// for the caller.
Acad::ErrorStatus AddOwned(AcDbObject* owner, AcDbObject* object, AcDbObjectId& id) {
  AcDbStub* stub = ArxDb::Add(owner->database(), object, 0);
  if (stub == NULL) return Acad::eHandleInUse;
  ArxDb::ObjectData& d = ArxDb::Data(object);
  d.owner = owner->objectId();
  d.writer = true;
  id = object->objectId();
  return Acad::eOk;
}

}  // namespace

// ---- AcDbSymbolTableRecord

ACRX_NO_CONS_DEFINE_MEMBERS(AcDbSymbolTableRecord, AcDbObject)

AcDbSymbolTableRecord::AcDbSymbolTableRecord() = default;
AcDbSymbolTableRecord::~AcDbSymbolTableRecord() = default;

Acad::ErrorStatus AcDbSymbolTableRecord::getName(ACHAR*& pName) const {
  pName = acutNewString(m_name.c_str());
  return pName ? Acad::eOk : Acad::eOutOfMemory;
}

Acad::ErrorStatus AcDbSymbolTableRecord::getName(const ACHAR*& pName) const {
  pName = m_name.c_str();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::setName(const ACHAR* pName) {
  if (pName == NULL || !arxi::IsValidSymbolName(pName)) return Acad::eInvalidSymbolTableName;
  if (Acad::ErrorStatus es = beginModify()) return es;
  AcDbStub* owner = ArxDb::Stub(ownerId());
  if (owner && arxi::IsLiveStub(owner)) {
    if (AcDbSymbolTable* table = AcDbSymbolTable::cast(owner->object)) {
      AcDbObjectId other;
      if (table->getAt(pName, other) == Acad::eOk && other != objectId())
        return Acad::eDuplicateRecordName;
    }
  }
  m_name = pName;
  return Acad::eOk;
}

void AcDbSymbolTableRecord::copyState(const AcDbObject& from) {
  AcDbObject::copyState(from);
  m_name = static_cast<const AcDbSymbolTableRecord&>(from).m_name;
}

// ---- AcDbSymbolTable

ACRX_NO_CONS_DEFINE_MEMBERS(AcDbSymbolTable, AcDbObject)

AcDbSymbolTable::AcDbSymbolTable() = default;
AcDbSymbolTable::~AcDbSymbolTable() = default;

AcRxClass* AcDbSymbolTable::recordClass() const { return AcDbSymbolTableRecord::desc(); }

Acad::ErrorStatus AcDbSymbolTable::getAt(const ACHAR* entryName, AcDbObjectId& recordId,
                                         bool getErasedRecord) const {
  recordId.setNull();
  if (entryName == NULL) return Acad::eInvalidInput;
  const std::u16string wanted = entryName;
  for (const AcDbObjectId& id : m_records) {
    const ACHAR* name = NameOf(id);
    if (name == NULL || !arxi::EqualNoCase(name, wanted)) continue;
    if (id.isErased() && !getErasedRecord) continue;
    recordId = id;
    return Acad::eOk;
  }
  return Acad::eKeyNotFound;
}

bool AcDbSymbolTable::has(const ACHAR* name) const {
  AcDbObjectId id;
  return getAt(name, id) == Acad::eOk;
}

bool AcDbSymbolTable::has(AcDbObjectId id) const {
  for (const AcDbObjectId& mine : m_records)
    if (mine == id) return !id.isErased();
  return false;
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbObjectId& recordId, AcDbSymbolTableRecord* pRecord) {
  recordId.setNull();
  if (pRecord == NULL) return Acad::eNullObjectPointer;
  if (pRecord->database() != NULL) return Acad::eAlreadyInDb;
  if (!pRecord->isKindOf(recordClass())) return Acad::eWrongObjectType;
  if (database() == NULL) return Acad::eNotInDatabase;
  const ACHAR* name = NULL;
  pRecord->getName(name);
  if (!arxi::IsValidSymbolName(name)) return Acad::eInvalidSymbolTableName;
  if (has(name)) return Acad::eDuplicateRecordName;
  if (Acad::ErrorStatus es = beginModify()) return es;
  if (Acad::ErrorStatus es = AddOwned(this, pRecord, recordId)) return es;
  m_records.push_back(recordId);
  arxi::TransactionsAppended(this, pRecord);
  arxi::NotifyReactors(pRecord, arxi::ObjectEvent::kAppended);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbSymbolTableRecord* pRecord) {
  AcDbObjectId id;
  return add(id, pRecord);
}

std::vector<AcDbObjectId> AcDbSymbolTable::recordIds() const {
  std::vector<AcDbObjectId> ids;
  for (const AcDbObjectId& id : m_records)
    if (!id.isErased()) ids.push_back(id);
  return ids;
}

void AcDbSymbolTable::copyState(const AcDbObject& from) {
  AcDbObject::copyState(from);
  m_records = static_cast<const AcDbSymbolTable&>(from).m_records;
}

// ---- Blocks

ACRX_CONS_DEFINE_MEMBERS(AcDbBlockTable, AcDbSymbolTable, 1)

AcDbBlockTable::AcDbBlockTable() = default;
AcDbBlockTable::~AcDbBlockTable() = default;
AcRxClass* AcDbBlockTable::recordClass() const { return AcDbBlockTableRecord::desc(); }

Acad::ErrorStatus AcDbBlockTable::getAt(const ACHAR* entryName, AcDbBlockTableRecord*& pRec,
                                        AcDb::OpenMode openMode, bool openErasedRec) const {
  pRec = NULL;
  AcDbObjectId id;
  if (Acad::ErrorStatus es = getAt(entryName, id, openErasedRec)) return es;
  return acdbOpenObject(pRec, id, openMode, openErasedRec);
}

ACRX_CONS_DEFINE_MEMBERS(AcDbBlockTableRecord, AcDbSymbolTableRecord, 1)

AcDbBlockTableRecord::AcDbBlockTableRecord() = default;
AcDbBlockTableRecord::~AcDbBlockTableRecord() = default;

Acad::ErrorStatus AcDbBlockTableRecord::newIterator(AcDbBlockTableRecordIterator*& pIterator,
                                                    bool atBeginning, bool skipDeleted) const {
  pIterator = new AcDbBlockTableRecordIterator(this);
  pIterator->start(atBeginning, skipDeleted);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbObjectId& pOutputId,
                                                         AcDbEntity* pEntity) {
  pOutputId.setNull();
  if (pEntity == NULL) return Acad::eNullEntityPointer;
  if (pEntity->database() != NULL) return Acad::eAlreadyInDb;
  if (database() == NULL) return Acad::eNotInDatabase;
  if (Acad::ErrorStatus es = beginModify()) return es;
  if (Acad::ErrorStatus es = AddOwned(this, pEntity, pOutputId)) return es;
  m_entities.push_back(pOutputId);
  arxi::TransactionsAppended(this, pEntity);
  arxi::NotifyReactors(pEntity, arxi::ObjectEvent::kAppended);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbEntity* pEntity) {
  AcDbObjectId id;
  return appendAcDbEntity(id, pEntity);
}

AcGePoint3d AcDbBlockTableRecord::origin() const { return m_origin; }

Acad::ErrorStatus AcDbBlockTableRecord::setOrigin(const AcGePoint3d& origin) {
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z))
    return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_origin = origin;
  return Acad::eOk;
}

void AcDbBlockTableRecord::copyState(const AcDbObject& from) {
  AcDbSymbolTableRecord::copyState(from);
  m_entities = static_cast<const AcDbBlockTableRecord&>(from).m_entities;
  m_origin = static_cast<const AcDbBlockTableRecord&>(from).m_origin;
}

AcDbBlockTableRecordIterator::AcDbBlockTableRecordIterator(const AcDbBlockTableRecord* record)
    : m_record(record), m_index(0) {}
AcDbBlockTableRecordIterator::~AcDbBlockTableRecordIterator() = default;

void AcDbBlockTableRecordIterator::start(bool atBeginning, bool skipDeleted) {
  m_ids = ArxDb::Entities(const_cast<AcDbBlockTableRecord*>(m_record));
  m_index = atBeginning ? 0 : static_cast<long>(m_ids.size()) - 1;
  skip(atBeginning, skipDeleted);
}

bool AcDbBlockTableRecordIterator::done() const {
  return m_index < 0 || m_index >= static_cast<long>(m_ids.size());
}

void AcDbBlockTableRecordIterator::step(bool forward, bool skipDeleted) {
  if (done()) return;
  m_index += forward ? 1 : -1;
  skip(forward, skipDeleted);
}

void AcDbBlockTableRecordIterator::skip(bool forward, bool skipDeleted) {
  while (skipDeleted && !done() && m_ids[static_cast<size_t>(m_index)].isErased())
    m_index += forward ? 1 : -1;
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntityId(AcDbObjectId& entityId) const {
  if (done()) {
    entityId.setNull();
    return Acad::eIteratorDone;
  }
  entityId = m_ids[static_cast<size_t>(m_index)];
  return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntity(AcDbEntity*& pEntity,
                                                          AcDb::OpenMode openMode,
                                                          bool openErasedEntity) const {
  pEntity = NULL;
  AcDbObjectId id;
  if (Acad::ErrorStatus es = getEntityId(id)) return es;
  return acdbOpenAcDbEntity(pEntity, id, openMode, openErasedEntity);
}

const AcDbBlockTableRecord* AcDbBlockTableRecordIterator::blockTableRecord() const {
  return m_record;
}

// ---- Layers

ACRX_CONS_DEFINE_MEMBERS(AcDbLayerTable, AcDbSymbolTable, 1)

AcDbLayerTable::AcDbLayerTable() = default;
AcDbLayerTable::~AcDbLayerTable() = default;
AcRxClass* AcDbLayerTable::recordClass() const { return AcDbLayerTableRecord::desc(); }

Acad::ErrorStatus AcDbLayerTable::getAt(const ACHAR* entryName, AcDbLayerTableRecord*& pRec,
                                        AcDb::OpenMode openMode, bool openErasedRec) const {
  pRec = NULL;
  AcDbObjectId id;
  if (Acad::ErrorStatus es = getAt(entryName, id, openErasedRec)) return es;
  return acdbOpenObject(pRec, id, openMode, openErasedRec);
}

ACRX_CONS_DEFINE_MEMBERS(AcDbLayerTableRecord, AcDbSymbolTableRecord, 1)

AcDbLayerTableRecord::AcDbLayerTableRecord() : m_color(7), m_off(false), m_frozen(false) {}
AcDbLayerTableRecord::~AcDbLayerTableRecord() = default;

Adesk::UInt16 AcDbLayerTableRecord::colorIndex() const { return m_color; }

Acad::ErrorStatus AcDbLayerTableRecord::setColorIndex(Adesk::UInt16 color) {
  if (color < 1 || color > 255) return Acad::eInvalidInput;
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_color = color;
  return Acad::eOk;
}

bool AcDbLayerTableRecord::isOff() const { return m_off; }

Acad::ErrorStatus AcDbLayerTableRecord::setIsOff(bool off) {
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_off = off;
  return Acad::eOk;
}

bool AcDbLayerTableRecord::isFrozen() const { return m_frozen; }

Acad::ErrorStatus AcDbLayerTableRecord::setIsFrozen(bool frozen) {
  if (Acad::ErrorStatus es = beginModify()) return es;
  m_frozen = frozen;
  return Acad::eOk;
}

void AcDbLayerTableRecord::copyState(const AcDbObject& from) {
  AcDbSymbolTableRecord::copyState(from);
  const AcDbLayerTableRecord& r = static_cast<const AcDbLayerTableRecord&>(from);
  m_color = r.m_color;
  m_off = r.m_off;
  m_frozen = r.m_frozen;
}

// ---- Registered applications

ACRX_CONS_DEFINE_MEMBERS(AcDbRegAppTable, AcDbSymbolTable, 1)

AcDbRegAppTable::AcDbRegAppTable() = default;
AcDbRegAppTable::~AcDbRegAppTable() = default;
AcRxClass* AcDbRegAppTable::recordClass() const { return AcDbRegAppTableRecord::desc(); }

Acad::ErrorStatus AcDbRegAppTable::getAt(const ACHAR* entryName, AcDbRegAppTableRecord*& pRec,
                                         AcDb::OpenMode openMode, bool openErasedRec) const {
  pRec = NULL;
  AcDbObjectId id;
  if (Acad::ErrorStatus es = getAt(entryName, id, openErasedRec)) return es;
  return acdbOpenObject(pRec, id, openMode, openErasedRec);
}

ACRX_CONS_DEFINE_MEMBERS(AcDbRegAppTableRecord, AcDbSymbolTableRecord, 1)

AcDbRegAppTableRecord::AcDbRegAppTableRecord() = default;
AcDbRegAppTableRecord::~AcDbRegAppTableRecord() = default;
