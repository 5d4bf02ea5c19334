// The drawing database: databases, their objects and entities, and opening objects by id.
//
// API notes (where this personality differs from what a module might expect):
// - Objects stay resident for the life of their database; an open returns the same pointer each
//   time. close() gives the object back to the database; close() of an object that is in no
//   database deletes it.
// - Setters return eNotOpenForWrite for an object that is in a database and not open for write
//   (rather than stopping the program).
// - readDxfFile and dxfOut take Windows paths (absolute Unix paths work too). dxfOut writes only
//   the version that the drawing was read in (dwgVer kDHL_CURRENT); readDxfFile replaces the
//   whole content of the database, and the ids of the objects it held are then erased for good.
// - A file that is not a readable DXF file gives eBadDxfFile (the value of eDxfReadAborted).
// - AcDbEntity::layer() returns a copy that the caller frees with acutDelString, as
//   getProjectName's text is; both are allocated with acad_malloc, so acad_free works too.
// - Database reactors hear of objects appended, opened for modify (before each change) and
//   erased or unerased, and of the database's end (goodbye). readDxfFile, which replaces the
//   whole content, and aborted transactions, which put back what the reactors heard changing,
//   send nothing of their own.
#pragma once

#include <string>
#include <vector>

#include "AdAChar.h"
#include "acadstrc.h"
#include "acedads.h"
#include "adesk.h"
#include "adsdef.h"
#include "dbhandle.h"
#include "dbid.h"
#include "gepnt3d.h"
#include "rxobject.h"

class AcDbDatabase;
class AcDbObject;
class AcDbEntity;
class AcDbBlockTable;
class AcDbLayerTable;
class AcDbRegAppTable;
class AcDbTransactionManager;

namespace AcDb {

enum OpenMode { kForRead = 0, kForWrite = 1, kForNotify = 2 };

enum AcDbDwgVersion {
  kDHL_MC0_0 = 0,
  kDHL_1015 = 23,
  kDHL_1018 = 25,
  kDHL_1021 = 27,
  kDHL_1024 = 29,
  kDHL_1027 = 31,
  kDHL_1032 = 33,
  kDHL_CURRENT = -1
};

// Values of the drawing's $INSUNITS.
enum UnitsValue {
  kUnitsUndefined = 0,
  kUnitsInches = 1,
  kUnitsFeet = 2,
  kUnitsMiles = 3,
  kUnitsMillimeters = 4,
  kUnitsCentimeters = 5,
  kUnitsMeters = 6,
  kUnitsKilometers = 7
};

// Colour indexes of an entity.
enum { kByBlock = 0, kByLayer = 256 };

// How a text lies against its alignment point.
enum TextHorzMode { kTextLeft = 0, kTextCenter = 1, kTextRight = 2, kTextAlign = 3, kTextMid = 4, kTextFit = 5 };
enum TextVertMode { kTextBase = 0, kTextBottom = 1, kTextVertMid = 2, kTextTop = 3 };

}  // namespace AcDb

#define ACDB_MODEL_SPACE ACRX_T("*Model_Space")
#define ACDB_PAPER_SPACE ACRX_T("*Paper_Space")

class AcDbObject;

// Hears what happens to the objects of the databases it is added to. A reactor must not change
// the database while it is told.
class ACDB_PORT AcDbDatabaseReactor : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbDatabaseReactor);
  ~AcDbDatabaseReactor() override;

  virtual void objectAppended(const AcDbDatabase* dwg, const AcDbObject* dbObj);
  virtual void objectOpenedForModify(const AcDbDatabase* dwg, const AcDbObject* dbObj);
  virtual void objectErased(const AcDbDatabase* dwg, const AcDbObject* dbObj, bool pErased = true);
  // The database is being deleted; the reactor is removed from it.
  virtual void goodbye(const AcDbDatabase* dwg);

 protected:
  AcDbDatabaseReactor();
};

class ACDB_PORT AcDbDatabase : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbDatabase);

  // With buildDefaultDrawing the database holds what every drawing has (layer 0, model and
  // paper space, the ACAD application); otherwise it is empty until readDxfFile.
  explicit AcDbDatabase(bool buildDefaultDrawing = true, bool noDocument = false);
  ~AcDbDatabase() override;

  // Reads a DXF file. eFileNotFound for a missing file, eFileAccessErr for one that cannot be
  // read, eBadDxfFile for one that is not DXF or is damaged (the database is then unchanged),
  // eDatabaseObjectsOpen while objects of this database are open.
  Acad::ErrorStatus readDxfFile(const ACHAR* fileName);
  // Writes the database as a DXF file, reals with that many significant digits (1 to 17).
  Acad::ErrorStatus dxfOut(const ACHAR* fileName, int precision = 16,
                           AcDb::AcDbDwgVersion dwgVer = AcDb::kDHL_CURRENT,
                           bool saveThumbnailImage = false);
  // The Windows path of the file that the database was read from ("" for a new drawing).
  Acad::ErrorStatus getFilename(const ACHAR*& pOutput) const;
  const ACHAR* originalFileName() const;

  // The id of the object of that handle; eUnknownHandle when there is none (unless
  // createIfNotFound, which makes an id for the handle that names no object yet).
  Acad::ErrorStatus getAcDbObjectId(AcDbObjectId& retId, bool createIfNotFound,
                                    const AcDbHandle& objHandle, Adesk::UInt32 xRefId = 0);
  // The handle that the next new object gets.
  AcDbHandle handseed() const;

  // $PROJECTNAME: the name of the project file of the drawing. The text is the caller's, to be
  // freed with acutDelString; "" when the drawing names none.
  Acad::ErrorStatus getProjectName(ACHAR*& pOutput) const;
  Acad::ErrorStatus setProjectName(const ACHAR* pNewVal);
  // $INSUNITS.
  AcDb::UnitsValue insunits() const;
  Acad::ErrorStatus setInsunits(const AcDb::UnitsValue units);

  AcDbObjectId blockTableId() const;
  AcDbObjectId layerTableId() const;
  AcDbObjectId regAppTableId() const;
  // Model space's block table record.
  AcDbObjectId currentSpaceId() const;
  Acad::ErrorStatus getBlockTable(AcDbBlockTable*& pTable, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getLayerTable(AcDbLayerTable*& pTable, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getRegAppTable(AcDbRegAppTable*& pTable,
                                   AcDb::OpenMode mode = AcDb::kForRead);

  // The transactions that apply to this database: its document's for a document's database.
  AcDbTransactionManager* transactionManager() const;

  // Reactors are told in the order they were added; one is added once.
  void addReactor(AcDbDatabaseReactor* pReactor) const;
  void removeReactor(AcDbDatabaseReactor* pReactor) const;

 private:
  friend struct ArxDb;
  AcDbDatabase(const AcDbDatabase&) = delete;
  AcDbDatabase& operator=(const AcDbDatabase&) = delete;
  struct Impl;
  Impl* m_impl;
};

class ACDB_PORT AcDbObject : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbObject);

  ~AcDbObject() override;

  // Null ids and handle, and NULL database, for an object that is in no database.
  AcDbObjectId objectId() const;
  AcDbObjectId ownerId() const;
  AcDbDatabase* database() const;
  void getAcDbHandle(AcDbHandle& handle) const;
  AcDbHandle handle() const;

  bool isErased() const;
  bool isReadEnabled() const;
  // Also true for an object that is in no database: it is the caller's to change.
  bool isWriteEnabled() const;
  bool isNotifyEnabled() const;

  // Needs the object open for write. eWasErased when it is erased already, eWasNotErased when
  // unerasing one that is not.
  Acad::ErrorStatus erase(bool erasing = true);
  // Ends one open of the object (a write open first, then the read opens); a no-op for an open
  // that a transaction holds.
  Acad::ErrorStatus close();
  // From the only read open to a write open; eHadMultipleReaders when others read it too.
  Acad::ErrorStatus upgradeOpen();
  Acad::ErrorStatus downgradeOpen();

  // The extended data of one application (its 1001 item and the items up to the next 1001), or
  // of all applications for NULL, as a new chain that the caller frees with acutRelRb; NULL
  // when there is none. Names compare in any letter case.
  resbuf* xData(const ACHAR* regappName = NULL) const;
  // Replaces the data of each application named (1001) in the chain; an application with only
  // its 1001 item loses its data. The applications must be registered in the database (else
  // eRegappIdNotFound); items other than 1000-1005, 1010-1013, 1040-1042, 1070, 1071 and
  // unbalanced 1002 braces give eInvalidResBuf; more than 16383 bytes eXdataSizeExceeded.
  Acad::ErrorStatus setXData(const resbuf* xdata);

  // A copy that is in no database, with the data of this object and its extended data.
  AcRxObject* clone() const override;
  // eWrongObjectType unless other is of the same class.
  Acad::ErrorStatus copyFrom(const AcRxObject* other) override;

 protected:
  AcDbObject();
  // Copies the data of the object's class and its parents (not id, owner or open state). A
  // class with data of its own overrides it and calls its parent's.
  virtual void copyState(const AcDbObject& from);
  // eOk when the object may be changed now (open for write, or in no database); records it for
  // the active transaction first. eNotOpenForWrite otherwise.
  Acad::ErrorStatus beginModify();

 private:
  friend struct ArxDb;
  AcDbObject(const AcDbObject&) = delete;
  AcDbObject& operator=(const AcDbObject&) = delete;
  struct Impl;
  Impl* m_impl;
};

class ACDB_PORT AcDbEntity : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbEntity);

  ~AcDbEntity() override;

  // The block table record that holds the entity.
  AcDbObjectId blockId() const;
  // A copy of the layer name, freed with acutDelString.
  ACHAR* layer() const;
  AcDbObjectId layerId() const;
  // eKeyNotFound when the entity's database has no such layer.
  Acad::ErrorStatus setLayer(const ACHAR* newVal, bool doSubents = true,
                             bool allowHiddenLayer = false);
  // 0 by block, 256 by layer, 1-255 the colours.
  Adesk::UInt16 colorIndex() const;
  Acad::ErrorStatus setColorIndex(Adesk::UInt16 color, bool doSubents = true);

 protected:
  AcDbEntity();
  void copyState(const AcDbObject& from) override;

 private:
  friend struct ArxDb;
  std::basic_string<ACHAR> m_layer;
  Adesk::UInt16 m_color;
};

// Opens an object of a database. eNullObjectId, eInvalidObjectId (an id whose database is gone),
// eWasErased (unless openErased), ePermanentlyErased, eWasOpenForWrite (it is open for write;
// any open is refused), eWasOpenForRead (a write open while it is open for read), eAtMaxReaders.
// Each successful open is ended by one close().
ACDB_PORT Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& pObj, AcDbObjectId id,
                                               AcDb::OpenMode mode, bool openErased = false);
// As acdbOpenAcDbObject; eNotAnEntity (and nothing open) for an object that is no entity.
ACDB_PORT Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& pEnt, AcDbObjectId id,
                                               AcDb::OpenMode mode, bool openErased = false);

// Opens the object as T; eNotThatKindOfClass (and nothing open) when it is not one.
template <class T>
inline Acad::ErrorStatus acdbOpenObject(T*& pObj, AcDbObjectId id,
                                        AcDb::OpenMode mode = AcDb::kForRead,
                                        bool openErased = false) {
  pObj = NULL;
  AcDbObject* object = NULL;
  Acad::ErrorStatus es = acdbOpenAcDbObject(object, id, mode, openErased);
  if (es != Acad::eOk) return es;
  pObj = T::cast(object);
  if (pObj == NULL) {
    object->close();
    return Acad::eNotThatKindOfClass;
  }
  return Acad::eOk;
}

// Entity names of the command-line functions carry the object id.
ACDB_PORT Acad::ErrorStatus acdbGetAdsName(ads_name& objName, AcDbObjectId objId);
// eInvalidAdsName for a name that names no object id of a living database.
ACDB_PORT Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& objId, const ads_name objName);

#include "dbsymtb.h"
