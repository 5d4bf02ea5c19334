// Drawings from the drawing database.
#include "ArxDrawingReader.h"

#include <windows.h>

#include <dbapserv.h>
#include <dbents.h>
#include <dbmain.h>
#include <dbsymtb.h>

#include <acutads.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ArxXData.h"
#include "ComText.h"

namespace zent {

Point3 FromGe(const AcGePoint3d& p) { return {p.x, p.y, p.z}; }

bool ReadPipePath(AcDbEntity* entity, PipePath& path, bool& closed) {
  closed = false;
  path = PipePath();
  if (AcDbLine* line = AcDbLine::cast(entity)) {
    path.vertices = {FromGe(line->startPoint()), FromGe(line->endPoint())};
    path.bulges = {0.0, 0.0};
    return true;
  }
  AcDbPolyline* polyline = AcDbPolyline::cast(entity);
  if (polyline == nullptr) return false;
  closed = polyline->isClosed();
  for (unsigned int i = 0; i < polyline->numVerts(); ++i) {
    AcGePoint3d point;
    double bulge = 0.0;
    polyline->getPointAt(i, point);
    polyline->getBulgeAt(i, bulge);
    path.vertices.push_back(FromGe(point));
    path.bulges.push_back(bulge);
  }
  return true;
}

namespace {

std::string Narrow(const ACHAR* text) { return WideToAnsi(text); }

void ReadGeometry(AcDbEntity* entity, EntitySnapshot& snapshot) {
  PipePath path;
  bool closed = false;
  if (ReadPipePath(entity, path, closed)) {
    const bool line = AcDbLine::cast(entity) != nullptr;
    snapshot.kind = line ? EntityKind::kLine : EntityKind::kPolyline;
    snapshot.closed = closed;
    snapshot.vertices = std::move(path.vertices);
    if (!line) snapshot.bulges = std::move(path.bulges);  // a line's snapshot carries none
  } else if (AcDbCircle* circle = AcDbCircle::cast(entity)) {
    snapshot.kind = EntityKind::kCircle;
    snapshot.vertices = {FromGe(circle->center())};
  } else if (AcDbPoint* point = AcDbPoint::cast(entity)) {
    snapshot.kind = EntityKind::kPoint;
    snapshot.vertices = {FromGe(point->position())};
  } else if (AcDbText* text = AcDbText::cast(entity)) {
    snapshot.kind = EntityKind::kText;
    snapshot.vertices = {FromGe(text->position())};
  } else if (AcDbBlockReference* reference = AcDbBlockReference::cast(entity)) {
    snapshot.kind = EntityKind::kOther;
    snapshot.vertices = {FromGe(reference->position())};
  }
}

// The drawing's file name and the project name it carries ("" for what it has none of).
void ReadNames(AcDbDatabase* database, std::string& fileName, std::string& projectName) {
  const ACHAR* file = nullptr;
  if (database->getFilename(file) == Acad::eOk && file != nullptr) fileName = Narrow(file);
  ACHAR* project = nullptr;
  if (database->getProjectName(project) == Acad::eOk && project != nullptr) {
    projectName = Narrow(project);
    acutDelString(project);
  }
}

std::string StatusText(Acad::ErrorStatus status) {
  switch (status) {
    case Acad::eFileNotFound:
      return "the file does not exist";
    case Acad::eFileAccessErr:
      return "the file cannot be read";
    case Acad::eDxfReadAborted:
      return "it is not a readable DXF file";
    default:
      return "the drawing database gives error " + std::to_string(static_cast<int>(status));
  }
}

}  // namespace

bool SnapshotOfDatabase(AcDbDatabase* database, DrawingSnapshot& snapshot, std::string& error) {
  snapshot = DrawingSnapshot();
  if (database == nullptr) {
    error = "there is no drawing database";
    return false;
  }
  ReadNames(database, snapshot.fileName, snapshot.projectName);
  return WalkModelSpace(database, [&](const EntitySnapshot& item) { snapshot.entities.push_back(item); }, error);
}

bool WalkModelSpace(AcDbDatabase* database, const EntitySink& sink, std::string& error) {
  if (database == nullptr) {
    error = "there is no drawing database";
    return false;
  }
  AcDbBlockTable* table = nullptr;
  Acad::ErrorStatus status = database->getBlockTable(table, AcDb::kForRead);
  if (status != Acad::eOk) {
    error = "its block table cannot be opened (" + StatusText(status) + ")";
    return false;
  }
  AcDbBlockTableRecord* modelSpace = nullptr;
  status = table->getAt(ACDB_MODEL_SPACE, modelSpace, AcDb::kForRead);
  table->close();
  if (status != Acad::eOk) {
    error = "it has no model space";
    return false;
  }
  AcDbBlockTableRecordIterator* iterator = nullptr;
  status = modelSpace->newIterator(iterator);
  if (status != Acad::eOk || iterator == nullptr) {
    modelSpace->close();
    error = "its model space cannot be walked";
    return false;
  }
  std::unique_ptr<AcDbBlockTableRecordIterator> walk(iterator);
  for (; !walk->done(); walk->step()) {
    AcDbEntity* entity = nullptr;
    if (walk->getEntity(entity, AcDb::kForRead) != Acad::eOk || entity == nullptr) continue;
    EntitySnapshot item;
    item.xdata = ReadXData(entity);
    if (!item.xdata.empty()) {
      item.handle = static_cast<Adesk::UInt64>(entity->handle());
      ReadGeometry(entity, item);
    }
    entity->close();
    if (!item.xdata.empty()) sink(item);
  }
  modelSpace->close();
  return true;
}

namespace {

// Model space's id, null when the database has none.
AcDbObjectId ModelSpaceOf(AcDbDatabase* database) {
  AcDbObjectId id;
  AcDbBlockTable* table = nullptr;
  if (database == nullptr || database->getBlockTable(table, AcDb::kForRead) != Acad::eOk) return id;
  table->getAt(ACDB_MODEL_SPACE, id);
  table->close();
  return id;
}

}  // namespace

// The handles of the objects of one database appended, opened for modify or erased since it
// began following it or was last asked.
class ArxDrawingReader::Follower : public AcDbDatabaseReactor {
 public:
  ~Follower() override { Follow(nullptr); }

  void Follow(AcDbDatabase* database) {
    if (m_database != nullptr) m_database->removeReactor(this);
    m_database = database;
    m_touched.clear();
    m_modelSpace = ModelSpaceOf(database);
    if (database != nullptr) database->addReactor(this);
  }

  AcDbDatabase* database() const { return m_database; }
  const AcDbObjectId& modelSpace() const { return m_modelSpace; }
  // The handles touched so far, ascending; forgotten here.
  std::vector<std::uint64_t> Take() {
    std::vector<std::uint64_t> handles(m_touched.begin(), m_touched.end());
    m_touched.clear();
    std::sort(handles.begin(), handles.end());
    return handles;
  }

  void objectAppended(const AcDbDatabase* dwg, const AcDbObject* object) override { Touch(dwg, object); }
  void objectOpenedForModify(const AcDbDatabase* dwg, const AcDbObject* object) override { Touch(dwg, object); }
  void objectErased(const AcDbDatabase* dwg, const AcDbObject* object, bool) override { Touch(dwg, object); }
  void goodbye(const AcDbDatabase* dwg) override {
    if (dwg != m_database) return;
    m_database = nullptr;  // the database has taken this reactor off already
    m_touched.clear();
  }

 private:
  void Touch(const AcDbDatabase* dwg, const AcDbObject* object) {
    if (dwg == m_database && object != nullptr) m_touched.insert(static_cast<Adesk::UInt64>(object->handle()));
  }

  AcDbDatabase* m_database = nullptr;
  AcDbObjectId m_modelSpace;
  std::unordered_set<std::uint64_t> m_touched;
};

ArxDrawingReader::ArxDrawingReader() : m_follower(std::make_unique<Follower>()) {}
ArxDrawingReader::~ArxDrawingReader() = default;

void ArxDrawingReader::ForgetChanges() { m_follower->Follow(acdbHostApplicationServices()->workingDatabase()); }

bool ArxDrawingReader::ReadChanges(DrawingChanges& changes) {
  changes = DrawingChanges();
  AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
  // Another open drawing, or the content replaced by a file read (model space is then another
  // object): only a reading of the whole drawing tells.
  if (database == nullptr || database != m_follower->database() || m_follower->modelSpace().isNull() ||
      ModelSpaceOf(database) != m_follower->modelSpace())
    return false;
  ReadNames(database, changes.fileName, changes.projectName);
  for (std::uint64_t handle : m_follower->Take()) {
    AcDbObjectId id;
    AcDbEntity* entity = nullptr;
    // What a reading of model space would not give (gone, erased, elsewhere, without data) is
    // "without"; an entity that cannot be opened now is left out as that reading leaves it out.
    if (database->getAcDbObjectId(id, false, AcDbHandle(static_cast<Adesk::UInt64>(handle))) != Acad::eOk ||
        acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk || entity == nullptr) {
      changes.without.push_back(handle);
      continue;
    }
    EntitySnapshot item;
    if (entity->ownerId() == m_follower->modelSpace()) item.xdata = ReadXData(entity);
    if (item.xdata.empty()) {
      changes.without.push_back(handle);
    } else {
      item.handle = handle;
      ReadGeometry(entity, item);
      changes.entities.push_back(std::move(item));
    }
    entity->close();
  }
  return true;
}

const void* ArxDrawingReader::CurrentDrawing() { return acdbHostApplicationServices()->workingDatabase(); }

void ArxDrawingReader::ReadCurrentNames(std::string& fileName, std::string& projectName) {
  fileName.clear();
  projectName.clear();
  if (AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase())
    ReadNames(database, fileName, projectName);
}

bool ArxDrawingReader::ReadCurrentEntities(const EntitySink& sink, std::string& error) {
  return WalkModelSpace(acdbHostApplicationServices()->workingDatabase(), sink, error);
}

bool ArxDrawingReader::ReadCurrentDrawing(DrawingSnapshot& snapshot, std::string& error) {
  return SnapshotOfDatabase(acdbHostApplicationServices()->workingDatabase(), snapshot, error);
}

bool ArxDrawingReader::ReadDrawingFile(const std::string& windowsPath, DrawingSnapshot& snapshot, std::string& error) {
  AcDbDatabase side(false, true);
  BSTR wide = AnsiToBstr(windowsPath);
  if (wide == nullptr) {
    error = "out of memory";
    return false;
  }
  const Acad::ErrorStatus status = side.readDxfFile(wide);
  SysFreeString(wide);
  if (status != Acad::eOk) {
    error = StatusText(status);
    return false;
  }
  if (!SnapshotOfDatabase(&side, snapshot, error)) return false;
  snapshot.fileName = windowsPath;
  return true;
}

}  // namespace zent
