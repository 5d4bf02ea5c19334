// Symbol tables of a database (blocks, layers, registered applications) and their records.
#pragma once

#include "dbmain.h"

class AcDbBlockTableRecord;
class AcDbBlockTableRecordIterator;
class AcDbLayerTableRecord;
class AcDbRegAppTableRecord;

class ACDB_PORT AcDbSymbolTableRecord : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbSymbolTableRecord);

  ~AcDbSymbolTableRecord() override;

  // A copy that the caller frees with acutDelString.
  Acad::ErrorStatus getName(ACHAR*& pName) const;
  // The record's own text, valid while the record is open.
  Acad::ErrorStatus getName(const ACHAR*& pName) const;
  // eInvalidSymbolTableName for an empty name or one holding any of <>/\":;?*|,=`;
  // eDuplicateRecordName when another record of the table has that name.
  Acad::ErrorStatus setName(const ACHAR* pName);

 protected:
  AcDbSymbolTableRecord();
  void copyState(const AcDbObject& from) override;

 private:
  friend struct ArxDb;
  std::basic_string<ACHAR> m_name;
};

// Names compare in any letter case.
class ACDB_PORT AcDbSymbolTable : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbSymbolTable);

  ~AcDbSymbolTable() override;

  // eKeyNotFound when there is no (unerased, unless getErasedRecord) record of that name.
  Acad::ErrorStatus getAt(const ACHAR* entryName, AcDbObjectId& recordId,
                          bool getErasedRecord = false) const;
  bool has(const ACHAR* name) const;
  bool has(AcDbObjectId id) const;
  // Adds the record (named, in no database) to the table, which must be open for write; the
  // record stays open for write until the caller closes it. eDuplicateRecordName,
  // eInvalidSymbolTableName, eAlreadyInDb, eWrongObjectType for a record of another table.
  Acad::ErrorStatus add(AcDbObjectId& recordId, AcDbSymbolTableRecord* pRecord);
  Acad::ErrorStatus add(AcDbSymbolTableRecord* pRecord);
  // The ids of the unerased records in table order.
  std::vector<AcDbObjectId> recordIds() const;

 protected:
  AcDbSymbolTable();
  void copyState(const AcDbObject& from) override;
  // The record class that the table holds.
  virtual AcRxClass* recordClass() const;

 private:
  friend struct ArxDb;
  std::vector<AcDbObjectId> m_records;
};

class ACDB_PORT AcDbBlockTable : public AcDbSymbolTable {
 public:
  ACRX_DECLARE_MEMBERS(AcDbBlockTable);
  AcDbBlockTable();
  ~AcDbBlockTable() override;

  using AcDbSymbolTable::getAt;
  Acad::ErrorStatus getAt(const ACHAR* entryName, AcDbBlockTableRecord*& pRec,
                          AcDb::OpenMode openMode, bool openErasedRec = false) const;

 protected:
  AcRxClass* recordClass() const override;
};

class ACDB_PORT AcDbBlockTableRecord : public AcDbSymbolTableRecord {
 public:
  ACRX_DECLARE_MEMBERS(AcDbBlockTableRecord);
  AcDbBlockTableRecord();
  ~AcDbBlockTableRecord() override;

  // The caller deletes the iterator. It walks the entities as they were when it started.
  Acad::ErrorStatus newIterator(AcDbBlockTableRecordIterator*& pIterator, bool atBeginning = true,
                                bool skipDeleted = true) const;
  // Adds the entity (in no database) to the record, which must be open for write. The entity
  // gets the next handle and stays open for write until the caller closes it.
  Acad::ErrorStatus appendAcDbEntity(AcDbObjectId& pOutputId, AcDbEntity* pEntity);
  Acad::ErrorStatus appendAcDbEntity(AcDbEntity* pEntity);
  // The block's base point: what a block reference's position places.
  AcGePoint3d origin() const;
  Acad::ErrorStatus setOrigin(const AcGePoint3d& origin);

 protected:
  void copyState(const AcDbObject& from) override;

 private:
  friend struct ArxDb;
  std::vector<AcDbObjectId> m_entities;
  AcGePoint3d m_origin;
};

class ACDB_PORT AcDbBlockTableRecordIterator {
 public:
  ~AcDbBlockTableRecordIterator();

  void start(bool atBeginning = true, bool skipDeleted = true);
  bool done() const;
  void step(bool forward = true, bool skipDeleted = true);
  Acad::ErrorStatus getEntityId(AcDbObjectId& entityId) const;
  Acad::ErrorStatus getEntity(AcDbEntity*& pEntity, AcDb::OpenMode openMode = AcDb::kForRead,
                              bool openErasedEntity = false) const;
  const AcDbBlockTableRecord* blockTableRecord() const;

 private:
  friend class AcDbBlockTableRecord;
  explicit AcDbBlockTableRecordIterator(const AcDbBlockTableRecord* record);
  AcDbBlockTableRecordIterator(const AcDbBlockTableRecordIterator&) = delete;
  AcDbBlockTableRecordIterator& operator=(const AcDbBlockTableRecordIterator&) = delete;
  void skip(bool forward, bool skipDeleted);
  const AcDbBlockTableRecord* m_record;
  std::vector<AcDbObjectId> m_ids;
  long m_index;
};

class ACDB_PORT AcDbLayerTable : public AcDbSymbolTable {
 public:
  ACRX_DECLARE_MEMBERS(AcDbLayerTable);
  AcDbLayerTable();
  ~AcDbLayerTable() override;

  using AcDbSymbolTable::getAt;
  Acad::ErrorStatus getAt(const ACHAR* entryName, AcDbLayerTableRecord*& pRec,
                          AcDb::OpenMode openMode, bool openErasedRec = false) const;

 protected:
  AcRxClass* recordClass() const override;
};

class ACDB_PORT AcDbLayerTableRecord : public AcDbSymbolTableRecord {
 public:
  ACRX_DECLARE_MEMBERS(AcDbLayerTableRecord);
  AcDbLayerTableRecord();
  ~AcDbLayerTableRecord() override;

  // The layer's colour index 1-255 (7 unless set).
  Adesk::UInt16 colorIndex() const;
  Acad::ErrorStatus setColorIndex(Adesk::UInt16 color);
  // Off layers and frozen layers are not drawn and cannot be picked.
  bool isOff() const;
  Acad::ErrorStatus setIsOff(bool off);
  bool isFrozen() const;
  Acad::ErrorStatus setIsFrozen(bool frozen);

 protected:
  void copyState(const AcDbObject& from) override;

 private:
  Adesk::UInt16 m_color;
  bool m_off;
  bool m_frozen;
};

class ACDB_PORT AcDbRegAppTable : public AcDbSymbolTable {
 public:
  ACRX_DECLARE_MEMBERS(AcDbRegAppTable);
  AcDbRegAppTable();
  ~AcDbRegAppTable() override;

  using AcDbSymbolTable::getAt;
  Acad::ErrorStatus getAt(const ACHAR* entryName, AcDbRegAppTableRecord*& pRec,
                          AcDb::OpenMode openMode, bool openErasedRec = false) const;

 protected:
  AcRxClass* recordClass() const override;
};

class ACDB_PORT AcDbRegAppTableRecord : public AcDbSymbolTableRecord {
 public:
  ACRX_DECLARE_MEMBERS(AcDbRegAppTableRecord);
  AcDbRegAppTableRecord();
  ~AcDbRegAppTableRecord() override;
};
