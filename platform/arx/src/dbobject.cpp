// Database objects: identity, open state, erasing and extended data per application.
#include <cstring>

#include "acutmem.h"
#include "dbinternal.h"

namespace {

const int kMaxReaders = 256;
const size_t kMaxXDataBytes = 16383;

bool IsApp(const XDataItem& item, const std::u16string& name) {
  return item.code == 1001 && arxi::EqualNoCase(item.text, name);
}

// The items of one application: [begin, end) of its 1001 item and its data.
void FindApp(const std::vector<XDataItem>& items, const std::u16string& name, size_t& begin,
             size_t& end) {
  begin = end = items.size();
  for (size_t i = 0; i < items.size(); ++i) {
    if (!IsApp(items[i], name)) continue;
    begin = i;
    end = i + 1;
    while (end < items.size() && items[end].code != 1001) ++end;
    return;
  }
}

size_t XDataSize(const std::vector<XDataItem>& items) {
  size_t size = 0;
  for (const XDataItem& item : items) {
    size += 2;
    switch (item.code) {
      case 1004: size += 1 + item.text.size(); break;
      case 1010: case 1011: case 1012: case 1013: size += 24; break;
      case 1040: case 1041: case 1042: size += 8; break;
      case 1070: size += 2; break;
      case 1071: size += 4; break;
      default: size += 2 + arxi::ToUtf8(item.text).size(); break;
    }
  }
  return size;
}

// One buffer of a chain given to setXData as an item.
Acad::ErrorStatus ItemOf(const resbuf* rb, XDataItem& item) {
  item.code = rb->restype;
  switch (rb->restype) {
    case 1000: case 1001: case 1003: case 1005:
      if (rb->resval.rstring == NULL) return Acad::eInvalidResBuf;
      item.text = rb->resval.rstring;
      if (rb->restype == 1001 && item.text.empty()) return Acad::eInvalidResBuf;
      return Acad::eOk;
    case 1002:
      if (rb->resval.rstring == NULL) return Acad::eInvalidResBuf;
      item.text = rb->resval.rstring;
      return item.text == u"{" || item.text == u"}" ? Acad::eOk : Acad::eInvalidResBuf;
    case 1004: {
      const ads_binary& chunk = rb->resval.rbinary;
      if (chunk.clen < 0 || chunk.clen > 127 || (chunk.clen > 0 && chunk.buf == NULL))
        return Acad::eInvalidResBuf;
      item.text.clear();
      for (short i = 0; i < chunk.clen; ++i) item.text.push_back(static_cast<unsigned char>(chunk.buf[i]));
      return Acad::eOk;
    }
    case 1010: case 1011: case 1012: case 1013:
      for (int i = 0; i < 3; ++i) item.values[i] = rb->resval.rpoint[i];
      return Acad::eOk;
    case 1040: case 1041: case 1042:
      item.values[0] = rb->resval.rreal;
      return Acad::eOk;
    case 1070: item.integer = rb->resval.rint; return Acad::eOk;
    case 1071: item.integer = rb->resval.rlong; return Acad::eOk;
    default: return Acad::eInvalidResBuf;
  }
}

resbuf* BufferOf(const XDataItem& item) {
  resbuf* rb = acutNewRb(item.code);
  if (rb == NULL) return NULL;
  switch (item.code) {
    case 1004:
      rb->resval.rbinary.clen = static_cast<short>(item.text.size());
      rb->resval.rbinary.buf = static_cast<char*>(acad_malloc(item.text.size()));
      if (rb->resval.rbinary.buf == NULL) break;
      for (size_t i = 0; i < item.text.size(); ++i)
        rb->resval.rbinary.buf[i] = static_cast<char>(static_cast<unsigned char>(item.text[i]));
      return rb;
    case 1010: case 1011: case 1012: case 1013:
      for (int i = 0; i < 3; ++i) rb->resval.rpoint[i] = item.values[i];
      return rb;
    case 1040: case 1041: case 1042: rb->resval.rreal = item.values[0]; return rb;
    case 1070: rb->resval.rint = static_cast<short>(item.integer); return rb;
    case 1071: rb->resval.rlong = item.integer; return rb;
    default:
      rb->resval.rstring = acutNewString(item.text.c_str());
      if (rb->resval.rstring == NULL) break;
      return rb;
  }
  acutRelRb(rb);
  return NULL;
}

}  // namespace

namespace arxi {

resbuf* XDataToChain(const std::vector<XDataItem>& items, size_t begin, size_t end) {
  resbuf* head = NULL;
  resbuf* tail = NULL;
  for (size_t i = begin; i < end && i < items.size(); ++i) {
    resbuf* rb = BufferOf(items[i]);
    if (rb == NULL) {
      acutRelRb(head);
      return NULL;
    }
    (tail ? tail->rbnext : head) = rb;
    tail = rb;
  }
  return head;
}

}  // namespace arxi

ACRX_NO_CONS_DEFINE_MEMBERS(AcDbObject, AcRxObject)

AcDbObject::AcDbObject() : m_impl(new Impl) {}
AcDbObject::~AcDbObject() { delete m_impl; }

AcDbObjectId AcDbObject::objectId() const {
  return m_impl->stub ? ArxDb::Id(m_impl->stub) : AcDbObjectId();
}
AcDbObjectId AcDbObject::ownerId() const { return m_impl->owner; }
AcDbDatabase* AcDbObject::database() const { return m_impl->stub ? m_impl->stub->db : NULL; }
void AcDbObject::getAcDbHandle(AcDbHandle& handle) const { handle = this->handle(); }
AcDbHandle AcDbObject::handle() const {
  return m_impl->stub ? m_impl->stub->handle : AcDbHandle();
}

bool AcDbObject::isErased() const { return m_impl->erased; }
bool AcDbObject::isReadEnabled() const {
  const Impl& d = *m_impl;
  return !d.stub || d.readers > 0 || d.writer || d.txnMode > 0;
}
bool AcDbObject::isWriteEnabled() const {
  return !m_impl->stub || m_impl->writer || m_impl->txnMode == 2;
}
bool AcDbObject::isNotifyEnabled() const { return m_impl->notifiers > 0; }

Acad::ErrorStatus AcDbObject::beginModify() {
  if (!m_impl->stub) return Acad::eOk;
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (m_impl->txnMode == 2) arxi::TransactionsBeforeModify(this);
  arxi::NotifyReactors(this, arxi::ObjectEvent::kOpenedForModify);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::erase(bool erasing) {
  if (!m_impl->stub) return Acad::eNotInDatabase;
  if (Acad::ErrorStatus es = beginModify()) return es;
  if (erasing == m_impl->erased) return erasing ? Acad::eWasErased : Acad::eWasNotErased;
  m_impl->erased = erasing;
  arxi::NotifyReactors(this, erasing ? arxi::ObjectEvent::kErased : arxi::ObjectEvent::kUnerased);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::close() {
  Impl& d = *m_impl;
  if (!d.stub) {
    delete this;
    return Acad::eOk;
  }
  if (d.writer)
    d.writer = false;
  else if (d.readers > 0)
    --d.readers;
  else if (d.notifiers > 0)
    --d.notifiers;
  else if (d.txnMode == 0)
    return Acad::eNotOpenForRead;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::upgradeOpen() {
  Impl& d = *m_impl;
  if (!d.stub) return Acad::eOk;
  if (d.writer || d.txnMode == 2) return Acad::eWasOpenForWrite;
  if (d.txnMode == 1) {
    if (d.readers > 0) return Acad::eHadMultipleReaders;
    d.txnMode = 2;
    return Acad::eOk;
  }
  if (d.readers > 1) return Acad::eHadMultipleReaders;
  if (d.readers == 0) return Acad::eNotOpenForRead;
  d.readers = 0;
  d.writer = true;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::downgradeOpen() {
  Impl& d = *m_impl;
  if (!d.stub) return Acad::eOk;
  if (d.writer) {
    d.writer = false;
    d.readers = 1;
    return Acad::eOk;
  }
  if (d.txnMode == 2) {
    d.txnMode = 1;
    return Acad::eOk;
  }
  return Acad::eNotOpenForWrite;
}

resbuf* AcDbObject::xData(const ACHAR* regappName) const {
  const std::vector<XDataItem>& items = m_impl->xdata;
  if (regappName == NULL) return arxi::XDataToChain(items, 0, items.size());
  size_t begin, end;
  FindApp(items, regappName, begin, end);
  if (begin == end) return NULL;
  return arxi::XDataToChain(items, begin, end);
}

Acad::ErrorStatus AcDbObject::setXData(const resbuf* xdata) {
  if (Acad::ErrorStatus es = beginModify()) return es;
  const resbuf* rb = xdata;
  if (rb != NULL && rb->restype == -3) rb = rb->rbnext;
  // Each application's new items, checked before anything changes.
  std::vector<std::vector<XDataItem>> apps;
  int depth = 0;
  for (; rb != NULL; rb = rb->rbnext) {
    XDataItem item;
    if (Acad::ErrorStatus es = ItemOf(rb, item)) return es;
    if (item.code == 1001) {
      if (depth != 0) return Acad::eInvalidResBuf;
      apps.emplace_back();
    } else if (apps.empty()) {
      return Acad::eInvalidResBuf;
    } else if (item.code == 1002) {
      depth += item.text == u"{" ? 1 : -1;
      if (depth < 0) return Acad::eInvalidResBuf;
    }
    apps.back().push_back(item);
  }
  if (depth != 0) return Acad::eInvalidResBuf;
  if (AcDbDatabase* db = database()) {
    AcDbRegAppTable* table = NULL;
    AcDbObjectId tableId = db->regAppTableId();
    AcDbStub* stub = ArxDb::Stub(tableId);
    table = stub ? AcDbRegAppTable::cast(stub->object) : NULL;
    for (const std::vector<XDataItem>& app : apps)
      if (table == NULL || !table->has(app.front().text.c_str())) return Acad::eRegappIdNotFound;
  }
  std::vector<XDataItem> result = m_impl->xdata;
  for (const std::vector<XDataItem>& app : apps) {
    size_t begin, end;
    FindApp(result, app.front().text, begin, end);
    auto first = result.begin() + static_cast<std::ptrdiff_t>(begin);
    auto last = result.begin() + static_cast<std::ptrdiff_t>(end);
    first = result.erase(first, last);
    if (app.size() > 1) result.insert(first, app.begin(), app.end());
  }
  if (XDataSize(result) > kMaxXDataBytes) return Acad::eXdataSizeExceeded;
  m_impl->xdata.swap(result);
  return Acad::eOk;
}

AcRxObject* AcDbObject::clone() const {
  AcRxObject* made = isA()->create();
  AcDbObject* copy = AcDbObject::cast(made);
  if (copy == NULL) {
    delete made;
    return NULL;
  }
  copy->copyState(*this);
  return copy;
}

Acad::ErrorStatus AcDbObject::copyFrom(const AcRxObject* other) {
  const AcDbObject* source = AcDbObject::cast(other);
  if (source == NULL || source->isA() != isA()) return Acad::eWrongObjectType;
  if (source == this) return Acad::eOk;
  if (Acad::ErrorStatus es = beginModify()) return es;
  copyState(*source);
  return Acad::eOk;
}

void AcDbObject::copyState(const AcDbObject& from) {
  const Impl& s = *from.m_impl;
  m_impl->fromFile = s.fromFile;
  m_impl->xdata = s.xdata;
  m_impl->head = s.head;
  m_impl->entityExtras = s.entityExtras;
  m_impl->classExtras = s.classExtras;
}

Acad::ErrorStatus ArxDb::Open(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                              bool openErased, bool byTransaction) {
  object = NULL;
  if (id.isNull()) return Acad::eNullObjectId;
  if (!id.isValid()) return Acad::eInvalidObjectId;
  AcDbStub* stub = Stub(id);
  if (stub->gone || stub->object == NULL) return Acad::ePermanentlyErased;
  AcDbObject* o = stub->object;
  AcDbObject::Impl& d = Data(o);
  if (d.erased && !openErased) return Acad::eWasErased;
  switch (mode) {
    case AcDb::kForRead:
    case AcDb::kForNotify:
      if (d.writer || (d.txnMode == 2 && !byTransaction)) return Acad::eWasOpenForWrite;
      if (byTransaction) {
        if (d.txnMode == 0) d.txnMode = 1;
      } else if (mode == AcDb::kForNotify) {
        ++d.notifiers;
      } else {
        if (d.readers >= kMaxReaders) return Acad::eAtMaxReaders;
        ++d.readers;
      }
      break;
    case AcDb::kForWrite:
      if (d.writer || (d.txnMode == 2 && !byTransaction)) return Acad::eWasOpenForWrite;
      if (d.readers > 0 || (d.txnMode == 1 && !byTransaction)) return Acad::eWasOpenForRead;
      if (byTransaction)
        d.txnMode = 2;
      else
        d.writer = true;
      break;
    default:
      return Acad::eInvalidOpenState;
  }
  object = o;
  return Acad::eOk;
}

Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& pObj, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased) {
  return ArxDb::Open(pObj, id, mode, openErased, false);
}

Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& pEnt, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased) {
  pEnt = NULL;
  if (id.isValid() && ArxDb::Stub(id)->object != NULL &&
      AcDbEntity::cast(ArxDb::Stub(id)->object) == NULL)
    return Acad::eNotAnEntity;
  AcDbObject* object = NULL;
  Acad::ErrorStatus es = ArxDb::Open(object, id, mode, openErased, false);
  if (es == Acad::eOk) pEnt = AcDbEntity::cast(object);
  return es;
}
