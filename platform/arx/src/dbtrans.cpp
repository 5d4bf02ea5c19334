// Transactions of a document, nested; the manager counts how each one ended. A transaction
// keeps a copy of each object as it was before the object's first change inside it, and the
// entities appended inside it, so that an abort can put everything back.
#include <algorithm>
#include <map>
#include <vector>

#include "dbinternal.h"

namespace {

struct Snapshot {
  AcDbObject* copy;
  bool erased;
};

}  // namespace

struct AcTransaction::Impl {
  AcDbTransactionManager* manager = nullptr;
  std::map<AcDbObject*, Snapshot> snapshots;
  std::vector<AcDbObject*> resident;  // objects that became the transactions' here
  std::vector<AcDbObject*> created;   // objects appended here
};

ACRX_NO_CONS_DEFINE_MEMBERS(AcTransaction, AcRxObject)

AcTransaction::AcTransaction(AcDbTransactionManager* manager, int depth)
    : m_depth(depth), m_impl(new Impl) {
  m_impl->manager = manager;
}

AcTransaction::~AcTransaction() {
  for (auto& entry : m_impl->snapshots) delete entry.second.copy;
  delete m_impl;
}

int AcTransaction::depth() const { return m_depth; }

Acad::ErrorStatus AcTransaction::getObject(AcDbObject*& obj, AcDbObjectId id,
                                           AcDb::OpenMode mode, bool openErasedObject) {
  obj = NULL;
  if (m_impl->manager->topTransaction() != this) return Acad::eNotTopTransaction;
  if (id.isNull()) return Acad::eNullObjectId;
  if (!id.isValid()) return Acad::eInvalidObjectId;
  if (id.database()->transactionManager() != m_impl->manager) return Acad::eWrongDatabase;
  AcDbObject* target = ArxDb::Stub(id)->object;
  const int before = target ? ArxDb::Data(target).txnMode : 0;
  Acad::ErrorStatus es = ArxDb::Open(obj, id, mode, openErasedObject, true);
  if (es != Acad::eOk) return es;
  if (before == 0) m_impl->resident.push_back(obj);
  return Acad::eOk;
}

struct AcDbTransactionManager::Impl {
  std::vector<AcTransaction*> stack;  // outermost first
  int committed = 0;
  int aborted = 0;
};

ACRX_NO_CONS_DEFINE_MEMBERS(AcDbTransactionManager, AcRxObject)

AcDbTransactionManager::AcDbTransactionManager() : m_impl(new Impl) {}

AcDbTransactionManager::~AcDbTransactionManager() {
  for (AcTransaction* t : m_impl->stack) delete t;
  delete m_impl;
}

AcTransaction* AcDbTransactionManager::startTransaction() {
  AcTransaction* t = new AcTransaction(this, static_cast<int>(m_impl->stack.size()) + 1);
  m_impl->stack.push_back(t);
  return t;
}

Acad::ErrorStatus AcDbTransactionManager::endTransaction() {
  if (m_impl->stack.empty()) return Acad::eNoActiveTransactions;
  AcTransaction* top = m_impl->stack.back();
  m_impl->stack.pop_back();
  AcTransaction::Impl& t = *top->m_impl;
  if (!m_impl->stack.empty()) {
    // The enclosing transaction takes over what this one did.
    AcTransaction::Impl& parent = *m_impl->stack.back()->m_impl;
    for (auto& entry : t.snapshots) {
      if (parent.snapshots.count(entry.first))
        delete entry.second.copy;
      else
        parent.snapshots[entry.first] = entry.second;
    }
    t.snapshots.clear();
    parent.resident.insert(parent.resident.end(), t.resident.begin(), t.resident.end());
    parent.created.insert(parent.created.end(), t.created.begin(), t.created.end());
  } else {
    for (AcDbObject* object : t.resident) ArxDb::Data(object).txnMode = 0;
  }
  delete top;
  ++m_impl->committed;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTransactionManager::abortTransaction() {
  if (m_impl->stack.empty()) return Acad::eNoActiveTransactions;
  AcTransaction* top = m_impl->stack.back();
  m_impl->stack.pop_back();
  AcTransaction::Impl& t = *top->m_impl;
  for (auto& entry : t.snapshots) {
    ArxDb::CopyState(entry.first, *entry.second.copy);
    ArxDb::Data(entry.first).erased = entry.second.erased;
  }
  for (AcDbObject* object : t.created) {
    ArxDb::ObjectData& d = ArxDb::Data(object);
    d.erased = true;
    if (d.stub) d.stub->gone = true;
    AcDbStub* owner = ArxDb::Stub(d.owner);
    if (owner && owner->object) {
      std::vector<AcDbObjectId>* list = nullptr;
      if (AcDbBlockTableRecord* record = AcDbBlockTableRecord::cast(owner->object))
        list = &ArxDb::Entities(record);
      else if (AcDbSymbolTable* table = AcDbSymbolTable::cast(owner->object))
        list = &ArxDb::Records(table);
      if (list) list->erase(std::remove(list->begin(), list->end(), object->objectId()), list->end());
    }
  }
  for (AcDbObject* object : t.resident) ArxDb::Data(object).txnMode = 0;
  delete top;
  ++m_impl->aborted;
  return Acad::eOk;
}

int AcDbTransactionManager::numActiveTransactions() {
  return static_cast<int>(m_impl->stack.size());
}

AcTransaction* AcDbTransactionManager::topTransaction() {
  return m_impl->stack.empty() ? NULL : m_impl->stack.back();
}

Acad::ErrorStatus AcDbTransactionManager::getObject(AcDbObject*& obj, AcDbObjectId id,
                                                    AcDb::OpenMode mode, bool openErasedObject) {
  obj = NULL;
  if (m_impl->stack.empty()) return Acad::eNoActiveTransactions;
  return m_impl->stack.back()->getObject(obj, id, mode, openErasedObject);
}

Acad::ErrorStatus AcDbTransactionManager::addNewlyCreatedDBRObject(AcDbObject* obj, bool add) {
  if (m_impl->stack.empty()) return Acad::eNoActiveTransactions;
  if (obj == NULL) return Acad::eNullObjectPointer;
  if (obj->database() == NULL) return Acad::eNotInDatabase;
  if (obj->database()->transactionManager() != this) return Acad::eWrongDatabase;
  AcTransaction::Impl& t = *m_impl->stack.back()->m_impl;
  ArxDb::ObjectData& d = ArxDb::Data(obj);
  if (add) {
    if (d.readers > 0) return Acad::eWasOpenForRead;
    d.writer = false;
    if (d.txnMode == 0) t.resident.push_back(obj);
    d.txnMode = 2;
    if (std::find(t.created.begin(), t.created.end(), obj) == t.created.end())
      t.created.push_back(obj);
  } else {
    t.resident.erase(std::remove(t.resident.begin(), t.resident.end(), obj), t.resident.end());
    t.created.erase(std::remove(t.created.begin(), t.created.end(), obj), t.created.end());
    d.txnMode = 0;
  }
  return Acad::eOk;
}

namespace arxi {

void TransactionsBeforeModify(AcDbObject* object) {
  AcDbDatabase* db = object->database();
  AcDbTransactionManager* manager = db ? db->transactionManager() : nullptr;
  AcTransaction* top = manager ? manager->topTransaction() : nullptr;
  if (!top) return;
  auto& t = *ArxDb::TransactionData(top);
  if (t.snapshots.count(object)) return;
  AcDbObject* copy = AcDbObject::cast(object->clone());
  if (copy) t.snapshots[object] = {copy, ArxDb::Data(object).erased};
}

void TransactionsAppended(AcDbObject* owner, AcDbObject* appended) {
  if (ArxDb::Data(owner).txnMode != 2) return;
  AcDbDatabase* db = owner->database();
  AcDbTransactionManager* manager = db ? db->transactionManager() : nullptr;
  AcTransaction* top = manager ? manager->topTransaction() : nullptr;
  if (top) ArxDb::TransactionData(top)->created.push_back(appended);
}

}  // namespace arxi

void ArxRuntime::transactionCounts(const AcDbTransactionManager* manager, int& committed,
                                   int& aborted) {
  committed = manager->m_impl->committed;
  aborted = manager->m_impl->aborted;
}

void ArxRuntime::abortAll(AcDbTransactionManager* manager) {
  while (manager->abortTransaction() == Acad::eOk) {
  }
}

ACRX_NO_CONS_DEFINE_MEMBERS(AcTransactionManager, AcDbTransactionManager)

AcTransactionManager::AcTransactionManager() = default;
AcTransactionManager::~AcTransactionManager() = default;
