// Runtime classes: the root object, class descriptions and the table of known classes.
#include <algorithm>
#include <mutex>
#include <vector>

#include "arxruntime.h"

namespace {

// The known classes. Never destroyed, so that a class stays valid for objects that outlive the
// runtime's own shutdown (static objects of modules, for instance).
struct ClassTable {
  std::mutex mutex;
  std::vector<AcRxClass*> classes;
};

ClassTable& Table() {
  static ClassTable* table = new ClassTable;
  return *table;
}

AcRxClass* FindLocked(ClassTable& table, const std::u16string& name) {
  for (AcRxClass* c : table.classes)
    if (name == c->name()) return c;
  return nullptr;
}

// The runtime's own classes come into being on first use; a module may name one as its parent
// before anything has used it.
void EnsureRuntimeClasses() {
  static bool done = false;
  static bool running = false;
  if (done || running) return;
  running = true;
  AcRxObject::desc();
  AcRxClass::desc();
  AcRxIterator::desc();
  AcRxDictionary::desc();
  AcRxDictionaryIterator::desc();
  AcRxService::desc();
  AcRxDynamicLinker::desc();
  AcEdCommand::desc();
  AcEdCommandIterator::desc();
  AcEdCommandGroupIterator::desc();
  AcEdCommandStack::desc();
  AcTransaction::desc();
  AcDbTransactionManager::desc();
  AcTransactionManager::desc();
  AcApDocument::desc();
  AcApDocManager::desc();
  AcDbDatabase::desc();
  AcDbObject::desc();
  AcDbEntity::desc();
  AcDbLine::desc();
  AcDbCircle::desc();
  AcDbArc::desc();
  AcDbPoint::desc();
  AcDbPolyline::desc();
  AcDbText::desc();
  AcDbMText::desc();
  AcDbBlockReference::desc();
  AcDbProxyEntity::desc();
  AcDbSymbolTable::desc();
  AcDbSymbolTableRecord::desc();
  AcDbBlockTable::desc();
  AcDbBlockTableRecord::desc();
  AcDbLayerTable::desc();
  AcDbLayerTableRecord::desc();
  AcDbRegAppTable::desc();
  AcDbRegAppTableRecord::desc();
  AcDbHostApplicationServices::desc();
  running = false;
  done = true;
}

}  // namespace

struct AcRxClass::Impl {
  std::u16string name;
  std::u16string dxfName;
  std::u16string appName;
  AcRxClass* parent = nullptr;
  int proxyFlags = 0;
  AcRxPseudoConstructor constructor = nullptr;
};

// ---- AcRxObject: the root has no parent, so its members are written out.

AcRxClass* AcRxObject::gpDesc = NULL;

AcRxClass* AcRxObject::desc() {
  if (gpDesc == NULL) rxInit();
  return gpDesc;
}

void AcRxObject::rxInit() {
  if (gpDesc == NULL) gpDesc = ::newAcRxClass(ACRX_T("AcRxObject"), NULL);
}

AcRxClass* AcRxObject::isA() const { return AcRxObject::desc(); }

AcRxObject::AcRxObject() = default;
AcRxObject::~AcRxObject() = default;

Adesk::Boolean AcRxObject::isKindOf(const AcRxClass* aClass) const {
  const AcRxClass* mine = isA();
  return aClass != NULL && mine != NULL && mine->isDerivedFrom(aClass);
}

AcRxObject* AcRxObject::clone() const { return NULL; }

Acad::ErrorStatus AcRxObject::copyFrom(const AcRxObject*) { return Acad::eNotApplicable; }

Adesk::Boolean AcRxObject::isEqualTo(const AcRxObject* other) const { return other == this; }

AcRx::Ordering AcRxObject::comparedTo(const AcRxObject*) const { return AcRx::kNotOrderable; }

// ---- AcRxClass

ACRX_NO_CONS_DEFINE_MEMBERS(AcRxClass, AcRxObject)

AcRxClass::AcRxClass() : m_impl(new Impl) {}
AcRxClass::~AcRxClass() { delete m_impl; }

const ACHAR* AcRxClass::name() const { return m_impl->name.c_str(); }
AcRxClass* AcRxClass::myParent() const { return m_impl->parent; }

bool AcRxClass::isDerivedFrom(const AcRxClass* aClass) const {
  for (const AcRxClass* c = this; c != NULL; c = c->m_impl->parent)
    if (c == aClass) return true;
  return false;
}

AcRxObject* AcRxClass::create() { return m_impl->constructor ? m_impl->constructor() : NULL; }

const ACHAR* AcRxClass::dxfName() const {
  return m_impl->dxfName.empty() ? NULL : m_impl->dxfName.c_str();
}

const ACHAR* AcRxClass::appName() const {
  return m_impl->appName.empty() ? NULL : m_impl->appName.c_str();
}

int AcRxClass::proxyFlags() const { return m_impl->proxyFlags; }

AcRxClass* newAcRxClass(const ACHAR* className, const ACHAR* parentClassName, int proxyFlags,
                        AcRxPseudoConstructor pseudoConstructor, const ACHAR* dxfName,
                        const ACHAR* appName) {
  if (className == NULL || className[0] == 0) return NULL;
  ClassTable& table = Table();
  std::unique_lock<std::mutex> lock(table.mutex);
  if (AcRxClass* known = FindLocked(table, className)) {
    // A module that is loaded again brings its constructor again.
    if (pseudoConstructor) known->m_impl->constructor = pseudoConstructor;
    return known;
  }
  AcRxClass* parent = NULL;
  if (parentClassName != NULL) {
    parent = FindLocked(table, parentClassName);
    if (parent == NULL) {
      lock.unlock();
      EnsureRuntimeClasses();
      lock.lock();
      if (AcRxClass* known = FindLocked(table, className)) return known;
      parent = FindLocked(table, parentClassName);
      if (parent == NULL) return NULL;
    }
  }
  AcRxClass* c = new AcRxClass;
  c->m_impl->name = className;
  c->m_impl->parent = parent;
  c->m_impl->proxyFlags = proxyFlags;
  c->m_impl->constructor = pseudoConstructor;
  c->m_impl->dxfName = arxi::Wide(dxfName);
  c->m_impl->appName = arxi::Wide(appName);
  table.classes.push_back(c);
  return c;
}

void deleteAcRxClass(AcRxClass* pClassObj) {
  if (pClassObj == NULL) return;
  ClassTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = std::find(table.classes.begin(), table.classes.end(), pClassObj);
  if (it == table.classes.end()) return;
  // A class with descendants stays: they would be left with a dangling parent.
  for (AcRxClass* c : table.classes)
    if (c->myParent() == pClassObj) return;
  table.classes.erase(it);
  delete pClassObj;
}

void acrxBuildClassHierarchy() {}

AcRxClass* acrxFindAcRxClass(const ACHAR* className) {
  if (className == NULL) return NULL;
  EnsureRuntimeClasses();
  ClassTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  return FindLocked(table, className);
}

// ---- AcRxIterator

ACRX_NO_CONS_DEFINE_MEMBERS(AcRxIterator, AcRxObject)

AcRxIterator::AcRxIterator() = default;
AcRxIterator::~AcRxIterator() = default;
