// Object ids: the names of a database's objects. An id names the same object for the life of
// its database, erased or not; ids compare by the object they name.
#pragma once

#include "adesk.h"
#include "dbhandle.h"

class AcDbDatabase;
class AcDbStub;

class ACDB_PORT AcDbObjectId {
 public:
  AcDbObjectId();

  static const AcDbObjectId kNull;

  bool isNull() const;
  void setNull();
  // False for the null id and for an id whose database is gone.
  bool isValid() const;
  // True when the object is erased (or was removed for good).
  bool isErased() const;
  // The null handle for an id that is not valid.
  AcDbHandle handle() const;
  // NULL for an id that is not valid.
  AcDbDatabase* database() const;

  // The id as a number, as old interfaces and entity names carry it.
  Adesk::IntDbId asOldId() const;
  AcDbObjectId& setFromOldId(Adesk::IntDbId oldId);

  bool operator==(const AcDbObjectId& id) const { return m_id == id.m_id; }
  bool operator!=(const AcDbObjectId& id) const { return m_id != id.m_id; }
  bool operator<(const AcDbObjectId& id) const { return m_id < id.m_id; }
  bool operator>(const AcDbObjectId& id) const { return m_id > id.m_id; }
  bool operator<=(const AcDbObjectId& id) const { return m_id <= id.m_id; }
  bool operator>=(const AcDbObjectId& id) const { return m_id >= id.m_id; }

 private:
  friend struct ArxDb;
  AcDbStub* m_id;
};
