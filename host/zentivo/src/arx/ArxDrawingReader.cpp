// Drawings from the drawing database.
#include "ArxDrawingReader.h"

#include <windows.h>

#include <dbapserv.h>
#include <dbents.h>
#include <dbmain.h>
#include <dbsymtb.h>

#include <acutads.h>

#include <memory>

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
  const ACHAR* fileName = nullptr;
  if (database->getFilename(fileName) == Acad::eOk && fileName != nullptr) snapshot.fileName = Narrow(fileName);
  ACHAR* project = nullptr;
  if (database->getProjectName(project) == Acad::eOk && project != nullptr) {
    snapshot.projectName = Narrow(project);
    acutDelString(project);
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
      snapshot.entities.push_back(std::move(item));
    }
    entity->close();
  }
  modelSpace->close();
  return true;
}

const void* ArxDrawingReader::CurrentDrawing() { return acdbHostApplicationServices()->workingDatabase(); }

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
