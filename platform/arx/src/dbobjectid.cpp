// Object ids and the entity names that carry them. An id points to its database's stub for the
// object; the stubs of living databases are known, so that a stale id or a made-up entity name
// is refused rather than followed.
#include <mutex>
#include <unordered_set>

#include "dbinternal.h"

namespace {

struct StubRegistry {
  std::mutex mutex;
  std::unordered_set<const void*> live;
};

StubRegistry& Stubs() {
  static StubRegistry* registry = new StubRegistry;
  return *registry;
}

AcDbStub* Live(AcDbStub* stub) { return stub && arxi::IsLiveStub(stub) ? stub : nullptr; }

}  // namespace

namespace arxi {

AcDbStub* NewStub(AcDbDatabase* db, const AcDbHandle& handle) {
  AcDbStub* stub = new AcDbStub;
  stub->db = db;
  stub->handle = handle;
  StubRegistry& r = Stubs();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.live.insert(stub);
  return stub;
}

void ForgetStub(AcDbStub* stub) {
  if (!stub) return;
  {
    StubRegistry& r = Stubs();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.live.erase(stub);
  }
  delete stub;
}

bool IsLiveStub(const void* stub) {
  StubRegistry& r = Stubs();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.live.count(stub) != 0;
}

}  // namespace arxi

const AcDbObjectId AcDbObjectId::kNull;

AcDbObjectId::AcDbObjectId() : m_id(nullptr) {}

bool AcDbObjectId::isNull() const { return m_id == nullptr; }
void AcDbObjectId::setNull() { m_id = nullptr; }
bool AcDbObjectId::isValid() const { return Live(m_id) != nullptr; }

bool AcDbObjectId::isErased() const {
  AcDbStub* stub = Live(m_id);
  if (!stub) return false;
  return stub->gone || (stub->object && stub->object->isErased());
}

AcDbHandle AcDbObjectId::handle() const {
  AcDbStub* stub = Live(m_id);
  return stub ? stub->handle : AcDbHandle();
}

AcDbDatabase* AcDbObjectId::database() const {
  AcDbStub* stub = Live(m_id);
  return stub ? stub->db : NULL;
}

Adesk::IntDbId AcDbObjectId::asOldId() const {
  return static_cast<Adesk::IntDbId>(reinterpret_cast<intptr_t>(m_id));
}

AcDbObjectId& AcDbObjectId::setFromOldId(Adesk::IntDbId oldId) {
  m_id = reinterpret_cast<AcDbStub*>(static_cast<intptr_t>(oldId));
  return *this;
}

Acad::ErrorStatus acdbGetAdsName(ads_name& objName, AcDbObjectId objId) {
  objName[0] = objName[1] = 0;
  if (objId.isNull()) return Acad::eNullObjectId;
  if (!objId.isValid()) return Acad::eInvalidObjectId;
  objName[0] = objId.asOldId();
  return Acad::eOk;
}

Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& objId, const ads_name objName) {
  objId.setNull();
  if (objName == NULL) return Acad::eInvalidAdsName;
  AcDbObjectId id;
  id.setFromOldId(objName[0]);
  if (id.isNull() || !id.isValid()) return Acad::eInvalidAdsName;
  objId = id;
  return Acad::eOk;
}
