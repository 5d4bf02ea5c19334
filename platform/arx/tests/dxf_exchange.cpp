// The runtime's side of the drawing exchange test (dxf_exchange.py): reads a DXF file, prints
// the entities of model space as the database holds them (world figures), adds the entities that
// the lines of its input describe, and writes the drawing.
//
//   arx_dxf_exchange IN.dxf OUT.dxf < additions
//   circle CX CY CZ NX NY NZ R | line X1 Y1 Z1 X2 Y2 Z2 | point X Y Z | text X Y Z H TEXT |
//   polyline ELEVATION X Y BULGE [X Y BULGE]...
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "arxHeaders.h"
#include "win32personality.h"

namespace {

std::string Handle(AcDbEntity* e) {
  ACHAR text[AcDbHandle::kStrSiz];
  e->handle().getIntoAsciiBuffer(text);
  return win32p::WideToUtf8(text);
}

void Print(const char* type, AcDbEntity* e, std::initializer_list<double> figures) {
  std::printf("%s %s", type, Handle(e).c_str());
  for (double f : figures) std::printf(" %.17g", f);
  std::printf("\n");
}

void PrintModelSpace(AcDbDatabase* db) {
  AcDbBlockTableRecord* space = nullptr;
  if (acdbOpenObject(space, db->currentSpaceId(), AcDb::kForRead) != Acad::eOk) return;
  AcDbBlockTableRecordIterator* it = nullptr;
  space->newIterator(it);
  for (; !it->done(); it->step()) {
    AcDbEntity* e = nullptr;
    if (it->getEntity(e, AcDb::kForRead) != Acad::eOk) continue;
    if (AcDbCircle* c = AcDbCircle::cast(e)) {
      const AcGePoint3d p = c->center();
      const AcGeVector3d n = c->normal();
      Print("CIRCLE", e, {p.x, p.y, p.z, n.x, n.y, n.z, c->radius()});
    } else if (AcDbArc* a = AcDbArc::cast(e)) {
      const AcGePoint3d p = a->center();
      const AcGeVector3d n = a->normal();
      Print("ARC", e, {p.x, p.y, p.z, n.x, n.y, n.z, a->radius(), a->startAngle(), a->endAngle()});
    } else if (AcDbLine* l = AcDbLine::cast(e)) {
      const AcGePoint3d s = l->startPoint(), t = l->endPoint();
      Print("LINE", e, {s.x, s.y, s.z, t.x, t.y, t.z});
    } else if (AcDbProxyEntity* x = AcDbProxyEntity::cast(e)) {
      std::printf("KEPT %s %s\n", Handle(e).c_str(), win32p::WideToUtf8(x->originalDxfName()).c_str());
    } else {
      std::printf("%s %s\n", win32p::WideToUtf8(e->isA()->name()).c_str(), Handle(e).c_str());
    }
    e->close();
  }
  delete it;
  space->close();
}

AcDbEntity* Made(const std::string& line) {
  std::istringstream in(line);
  std::string kind;
  in >> kind;
  double v[7] = {0, 0, 0, 0, 0, 0, 0};
  if (kind == "circle" && in >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5] >> v[6])
    return new AcDbCircle(AcGePoint3d(v[0], v[1], v[2]), AcGeVector3d(v[3], v[4], v[5]), v[6]);
  if (kind == "line" && in >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5])
    return new AcDbLine(AcGePoint3d(v[0], v[1], v[2]), AcGePoint3d(v[3], v[4], v[5]));
  if (kind == "point" && in >> v[0] >> v[1] >> v[2]) return new AcDbPoint(AcGePoint3d(v[0], v[1], v[2]));
  if (kind == "text" && in >> v[0] >> v[1] >> v[2] >> v[3]) {
    std::string text;
    std::getline(in >> std::ws, text);
    return new AcDbText(AcGePoint3d(v[0], v[1], v[2]), win32p::Utf8ToWide(text).c_str(), AcDbObjectId::kNull, v[3]);
  }
  if (kind == "polyline" && in >> v[0]) {
    AcDbPolyline* pl = new AcDbPolyline;
    pl->setElevation(v[0]);
    while (in >> v[1] >> v[2] >> v[3]) pl->addVertexAt(pl->numVerts(), AcGePoint2d(v[1], v[2]), v[3], 0, 0);
    return pl;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: arx_dxf_exchange IN.dxf OUT.dxf < additions\n");
    return 2;
  }
  AcDbDatabase db(false, true);
  if (Acad::ErrorStatus es = db.readDxfFile(win32p::Utf8ToWide(argv[1]).c_str())) {
    std::fprintf(stderr, "cannot read %s: error %d\n", argv[1], static_cast<int>(es));
    return 1;
  }
  PrintModelSpace(&db);
  AcDbBlockTableRecord* space = nullptr;
  if (acdbOpenObject(space, db.currentSpaceId(), AcDb::kForWrite) != Acad::eOk) return 1;
  for (std::string line; std::getline(std::cin, line);) {
    if (line.empty()) continue;
    AcDbEntity* e = Made(line);
    AcDbObjectId id;
    if (!e || space->appendAcDbEntity(id, e) != Acad::eOk) {
      std::fprintf(stderr, "cannot add: %s\n", line.c_str());
      delete e;
      space->close();
      return 1;
    }
    std::printf("ADDED %s\n", Handle(e).c_str());
    e->close();
  }
  space->close();
  if (Acad::ErrorStatus es = db.dxfOut(win32p::Utf8ToWide(argv[2]).c_str())) {
    std::fprintf(stderr, "cannot write %s: error %d\n", argv[2], static_cast<int>(es));
    return 1;
  }
  return 0;
}
