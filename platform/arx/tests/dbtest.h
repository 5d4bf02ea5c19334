// Helpers of the drawing-database tests: a temporary folder, a small drawing with every entity
// type the database models, and a description of a database's model space to compare.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "arxHeaders.h"
#include "win32personality.h"

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/arxdb-XXXXXX";
    if (mkdtemp(&pattern[0])) path = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string file = path + "/" + name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  static std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string path;
};

inline std::u16string Wide(const std::string& utf8) { return win32p::Utf8ToWide(utf8); }
inline std::string Utf8(const ACHAR* text) { return text ? win32p::WideToUtf8(text) : "(null)"; }

// Header, tables (a verbatim LTYPE table, layers, applications, blocks), a block with an entity
// of its own, every modelled entity type, extended data of two
// applications, and an OBJECTS section.
inline const char* SampleDrawing() {
  return "  0\nSECTION\n  2\nHEADER\n"
         "  9\n$ACADVER\n  1\nAC1015\n"
         "  9\n$HANDSEED\n  5\n100\n"
         "  9\n$PROJECTNAME\n  1\n..\\projects\\Plant \xE4.xml\n"
         "  9\n$INSUNITS\n 70\n6\n"
         "  9\n$EXTMIN\n 10\n-1.5\n 20\n2.25\n 30\n0.0\n"
         "  0\nENDSEC\n"
         "  0\nSECTION\n  2\nTABLES\n"
         "  0\nTABLE\n  2\nLTYPE\n  5\n5\n330\n0\n100\nAcDbSymbolTable\n 70\n1\n"
         "  0\nLTYPE\n  5\n14\n330\n5\n100\nAcDbSymbolTableRecord\n100\nAcDbLinetypeTableRecord\n"
         "  2\nContinuous\n 70\n0\n  3\nSolid line\n 72\n65\n 73\n0\n 40\n0.0\n"
         "  0\nENDTAB\n"
         "  0\nTABLE\n  2\nLAYER\n  5\n2\n330\n0\n100\nAcDbSymbolTable\n 70\n2\n"
         "  0\nLAYER\n  5\n10\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n"
         "  2\n0\n 70\n0\n 62\n7\n  6\nContinuous\n"
         "  0\nLAYER\n  5\n11\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n"
         "  2\nPIPES\n 70\n0\n 62\n5\n  6\nContinuous\n"
         "  0\nENDTAB\n"
         "  0\nTABLE\n  2\nAPPID\n  5\n9\n330\n0\n100\nAcDbSymbolTable\n 70\n3\n"
         "  0\nAPPID\n  5\n12\n330\n9\n100\nAcDbSymbolTableRecord\n100\nAcDbRegAppTableRecord\n"
         "  2\nACAD\n 70\n0\n"
         "  0\nAPPID\n  5\n13\n330\n9\n100\nAcDbSymbolTableRecord\n100\nAcDbRegAppTableRecord\n"
         "  2\nZENTIVO\n 70\n0\n"
         "  0\nAPPID\n  5\n15\n330\n9\n100\nAcDbSymbolTableRecord\n100\nAcDbRegAppTableRecord\n"
         "  2\nOTHERAPP\n 70\n0\n"
         "  0\nENDTAB\n"
         "  0\nTABLE\n  2\nBLOCK_RECORD\n  5\n1\n330\n0\n100\nAcDbSymbolTable\n 70\n3\n"
         "  0\nBLOCK_RECORD\n  5\n1F\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n"
         "  2\n*Model_Space\n"
         "  0\nBLOCK_RECORD\n  5\n1B\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n"
         "  2\n*Paper_Space\n"
         "  0\nBLOCK_RECORD\n  5\n40\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n"
         "  2\nVALVE\n"
         "  0\nENDTAB\n"
         "  0\nENDSEC\n"
         "  0\nSECTION\n  2\nBLOCKS\n"
         "  0\nBLOCK\n  5\n20\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockBegin\n  2\n*Model_Space\n"
         " 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\n*Model_Space\n  1\n\n"
         "  0\nENDBLK\n  5\n21\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockEnd\n"
         "  0\nBLOCK\n  5\n1C\n330\n1B\n100\nAcDbEntity\n 67\n1\n  8\n0\n100\nAcDbBlockBegin\n"
         "  2\n*Paper_Space\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\n*Paper_Space\n  1\n\n"
         "  0\nENDBLK\n  5\n1D\n330\n1B\n100\nAcDbEntity\n 67\n1\n  8\n0\n100\nAcDbBlockEnd\n"
         "  0\nBLOCK\n  5\n41\n330\n40\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockBegin\n  2\nVALVE\n"
         " 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\nVALVE\n  1\n\n"
         "  0\nLINE\n  5\n42\n330\n40\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n"
         " 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n0.0\n 31\n0.0\n"
         "  0\nENDBLK\n  5\n43\n330\n40\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockEnd\n"
         "  0\nENDSEC\n"
         "  0\nSECTION\n  2\nENTITIES\n"
         "  0\nLINE\n  5\n2A\n330\n1F\n100\nAcDbEntity\n  8\nPIPES\n 62\n3\n100\nAcDbLine\n"
         " 39\n0.5\n 10\n1.0\n 20\n2.0\n 30\n3.0\n 11\n4.5\n 21\n5.5\n 31\n6.5\n"
         "1001\nZENTIVO\n1000\nPipe DN20\n1002\n{\n1070\n7\n1071\n70000\n1040\n0.125\n1002\n}\n"
         "1010\n1.0\n1020\n2.0\n1030\n3.0\n1005\n2B\n1004\n00FF10\n"
         "1001\nOTHERAPP\n1000\nkept\n"
         "  0\nCIRCLE\n  5\n2B\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n"
         " 10\n10.0\n 20\n11.0\n 30\n0.0\n 40\n2.5\n"
         "  0\nPOINT\n  5\n2C\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbPoint\n"
         " 10\n-3.0\n 20\n4.0\n 30\n0.0\n"
         "  0\nLWPOLYLINE\n  5\n2D\n330\n1F\n100\nAcDbEntity\n  8\nPIPES\n100\nAcDbPolyline\n"
         " 90\n3\n 70\n1\n 43\n0.0\n 38\n1.5\n 10\n0.0\n 20\n0.0\n 10\n10.0\n 20\n0.0\n 42\n0.5\n"
         " 10\n10.0\n 20\n10.0\n 40\n0.25\n 41\n0.5\n"
         "  0\nTEXT\n  5\n2E\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbText\n"
         " 10\n5.0\n 20\n6.0\n 30\n0.0\n 40\n2.5\n  1\nGr\xF6\xDF" "e \\U+2211\n 50\n30.0\n"
         " 72\n1\n 11\n7.0\n 21\n6.0\n 31\n0.0\n100\nAcDbText\n 73\n2\n"
         "  0\nINSERT\n  5\n2F\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockReference\n"
         "  2\nVALVE\n 10\n20.0\n 20\n21.0\n 30\n0.0\n 41\n2.0\n 42\n2.0\n 43\n1.0\n"
         "  0\nARC\n  5\n30\n102\n{ACAD_REACTORS\n330\n1F\n102\n}\n330\n1F\n100\nAcDbEntity\n"
         "  8\nPIPES\n100\nAcDbCircle\n 10\n1.0\n 20\n1.0\n 30\n0.0\n 40\n3.0\n100\nAcDbArc\n"
         " 50\n45.0\n 51\n270.0\n"
         "1001\nZENTIVO\n1000\narc data\n"
         "  0\nENDSEC\n"
         "  0\nSECTION\n  2\nOBJECTS\n"
         "  0\nDICTIONARY\n  5\nC\n330\n0\n100\nAcDbDictionary\n281\n1\n  3\nACAD_GROUP\n350\nD\n"
         "  0\nDICTIONARY\n  5\nD\n330\nC\n100\nAcDbDictionary\n281\n1\n"
         "  0\nENDSEC\n"
         "  0\nEOF\n";
}

inline std::string Describe(const resbuf* rb) {
  std::ostringstream s;
  for (; rb; rb = rb->rbnext) {
    s << rb->restype << "=";
    switch (rb->restype) {
      case 1004:
        for (int i = 0; i < rb->resval.rbinary.clen; ++i)
          s << int(static_cast<unsigned char>(rb->resval.rbinary.buf[i])) << ".";
        break;
      case 1010: case 1011: case 1012: case 1013:
        s << rb->resval.rpoint[0] << "," << rb->resval.rpoint[1] << "," << rb->resval.rpoint[2];
        break;
      case 1040: case 1041: case 1042: s << rb->resval.rreal; break;
      case 1070: s << rb->resval.rint; break;
      case 1071: s << rb->resval.rlong; break;
      default: s << Utf8(rb->resval.rstring); break;
    }
    s << ";";
  }
  return s.str();
}

inline std::string Describe(const AcGePoint3d& p) {
  std::ostringstream s;
  s << "(" << p.x << "," << p.y << "," << p.z << ")";
  return s.str();
}

// One line per entity of model space: class, handle, layer, colour, geometry, extended data.
inline std::string DescribeModelSpace(AcDbDatabase* db) {
  std::ostringstream s;
  AcDbBlockTableRecord* space = nullptr;
  if (acdbOpenObject(space, db->currentSpaceId(), AcDb::kForRead) != Acad::eOk) return "no model space";
  AcDbBlockTableRecordIterator* it = nullptr;
  space->newIterator(it);
  for (; !it->done(); it->step()) {
    AcDbEntity* e = nullptr;
    if (it->getEntity(e, AcDb::kForRead) != Acad::eOk) {
      s << "cannot open\n";
      continue;
    }
    ACHAR handle[AcDbHandle::kStrSiz];
    e->handle().getIntoAsciiBuffer(handle);
    ACHAR* layer = e->layer();
    s << Utf8(e->isA()->name()) << " " << Utf8(handle) << " " << Utf8(layer) << " " << e->colorIndex();
    acutDelString(layer);
    if (AcDbLine* l = AcDbLine::cast(e)) s << " " << Describe(l->startPoint()) << Describe(l->endPoint());
    if (AcDbCircle* c = AcDbCircle::cast(e)) s << " " << Describe(c->center()) << " r" << c->radius();
    if (AcDbArc* a = AcDbArc::cast(e))
      s << " " << Describe(a->center()) << " r" << a->radius() << " " << a->startAngle() * 180 / 3.14159265358979323846
        << ".." << a->endAngle() * 180 / 3.14159265358979323846;
    if (AcDbPoint* p = AcDbPoint::cast(e)) s << " " << Describe(p->position());
    if (AcDbText* t = AcDbText::cast(e))
      s << " " << Describe(t->position()) << " h" << t->height() << " " << Utf8(t->textStringConst());
    if (AcDbMText* t = AcDbMText::cast(e))
      s << " " << Describe(t->location()) << " h" << t->textHeight() << " a" << t->attachment() << " "
        << Utf8(t->text());
    if (AcDbBlockReference* r = AcDbBlockReference::cast(e))
    {
      s << " " << Utf8(r->blockName()) << Describe(r->position()) << (r->blockTableRecord().isNull() ? " unresolved" : "");
      const AcGeScale3d f = r->scaleFactors();
      if (f != AcGeScale3d()) s << " x" << f.sx << "," << f.sy << "," << f.sz;
    }
    if (AcDbPolyline* pl = AcDbPolyline::cast(e)) {
      s << " elev" << pl->elevation() << (pl->isClosed() ? " closed" : "");
      for (unsigned i = 0; i < pl->numVerts(); ++i) {
        AcGePoint2d pt;
        double bulge, w0, w1;
        pl->getPointAt(i, pt);
        pl->getBulgeAt(i, bulge);
        pl->getWidthsAt(i, w0, w1);
        s << " " << pt.x << "," << pt.y << "/" << bulge << "/" << w0 << "/" << w1;
      }
    }
    if (AcDbProxyEntity* x = AcDbProxyEntity::cast(e)) s << " " << Utf8(x->originalDxfName());
    resbuf* xdata = e->xData();
    s << " [" << Describe(xdata) << "]\n";
    acutRelRb(xdata);
    e->close();
  }
  delete it;
  space->close();
  return s.str();
}
