// Reading and writing DXF drawings: a round trip keeps entities, handles, extended data and
// header variables; damaged files are refused with the line at fault.
#include "arxtest.h"
#include "dbtest.h"

namespace {

std::unique_ptr<AcDbDatabase> ReadFile(const std::string& path, Acad::ErrorStatus* status = nullptr) {
  std::unique_ptr<AcDbDatabase> db(new AcDbDatabase(false, true));
  Acad::ErrorStatus es = db->readDxfFile(Wide(path).c_str());
  if (status) *status = es;
  return db;
}

std::string Cut(const std::string& text, const char* before) { return text.substr(0, text.find(before)); }

std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  return text.replace(text.find(what), what.size(), with);
}

std::string ProjectName(AcDbDatabase* db) {
  ACHAR* name = nullptr;
  EXPECT_EQ(Acad::eOk, db->getProjectName(name));
  std::string text = Utf8(name);
  acutDelString(name);
  return text;
}

TEST(Dxf, SampleIsReadIntoObjects) {
  TempFolder tmp;
  Acad::ErrorStatus es;
  auto db = ReadFile(tmp.Write("plan.dxf", SampleDrawing()), &es);
  ASSERT_EQ(Acad::eOk, es);
  EXPECT_EQ(
      "AcDbLine 2A PIPES 3 (1,2,3)(4.5,5.5,6.5) [1001=ZENTIVO;1000=Pipe DN20;1002={;1070=7;"
      "1071=70000;1040=0.125;1002=};1010=1,2,3;1005=2B;1004=0.255.16.;1001=OTHERAPP;1000=kept;]\n"
      "AcDbCircle 2B 0 256 (10,11,0) r2.5 []\n"
      "AcDbPoint 2C 0 256 (-3,4,0) []\n"
      "AcDbPolyline 2D PIPES 256 elev1.5 closed 0,0/0/0/0 10,0/0.5/0/0 10,10/0/0.25/0.5 []\n"
      "AcDbText 2E 0 256 (5,6,0) h2.5 Gr\xC3\xB6\xC3\x9F" "e \xE2\x88\x91 []\n"
      "AcDbBlockReference 2F 0 256 VALVE(20,21,0) x2,2,1 []\n"
      "AcDbArc 30 PIPES 256 (1,1,0) r3 45..270 [1001=ZENTIVO;1000=arc data;]\n",
      DescribeModelSpace(db.get()));
  EXPECT_EQ("..\\projects\\Plant \xC3\xA4.xml", ProjectName(db.get()));
  EXPECT_EQ(AcDb::kUnitsMeters, db->insunits());
  EXPECT_EQ(AcDbHandle(0x100), db->handseed());
  const ACHAR* file = nullptr;
  db->getFilename(file);
  EXPECT_EQ(win32p::ToWindowsPath(tmp.path + "/plan.dxf"), Utf8(file));
}

TEST(Dxf, RoundTripKeepsEverythingAndIsStable) {
  TempFolder tmp;
  auto first = ReadFile(tmp.Write("plan.dxf", SampleDrawing()));
  const std::string once = tmp.path + "/once.dxf", twice = tmp.path + "/twice.dxf";
  ASSERT_EQ(Acad::eOk, first->dxfOut(Wide(once).c_str()));
  Acad::ErrorStatus es;
  auto second = ReadFile(once, &es);
  ASSERT_EQ(Acad::eOk, es);
  EXPECT_EQ(DescribeModelSpace(first.get()), DescribeModelSpace(second.get()));
  EXPECT_EQ(ProjectName(first.get()), ProjectName(second.get()));
  EXPECT_EQ(first->handseed(), second->handseed());
  ASSERT_EQ(Acad::eOk, second->dxfOut(Wide(twice).c_str()));
  const std::string text = TempFolder::Read(once);
  EXPECT_EQ(text, TempFolder::Read(twice)) << "writing what was read changes nothing";
  // What the database does not model is written back as the file held it.
  for (const char* kept :
       {"  9\n$EXTMIN\n 10\n-1.5\n 20\n2.25\n", "  2\nContinuous\n 70\n0\n  3\nSolid line\n",
        "102\n{ACAD_REACTORS\n330\n1F\n102\n}\n", " 50\n45.0\n 51\n270.0\n1001\nZENTIVO\n",
        "100\nAcDbText\n 73\n2\n", "  2\nVALVE\n", "  0\nLINE\n  5\n42\n330\n40\n",
        "350\nD\n", "  2\nPIPES\n 70\n0\n 62\n5\n  6\nContinuous\n", "  1\nGr\xF6\xDF" "e \\U+2211\n", " 39\n0.5\n"})
    EXPECT_NE(std::string::npos, text.find(kept)) << kept;
  EXPECT_EQ(0u, text.find("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n"));
  EXPECT_EQ(text.size() - 8, text.rfind("  0\nEOF\n"));
}

TEST(Dxf, CarriageReturnsBeforeTheLineFeedEndTheLine) {
  TempFolder tmp;
  const std::string lf = SampleDrawing();
  auto plain = ReadFile(tmp.Write("lf.dxf", lf));
  for (const char* end : {"\r\n", "\r\r\n"}) {
    std::string text;
    for (char c : lf) text += c == '\n' ? std::string(end) : std::string(1, c);
    Acad::ErrorStatus es;
    auto db = ReadFile(tmp.Write("crlf.dxf", text), &es);
    ASSERT_EQ(Acad::eOk, es);
    EXPECT_EQ(DescribeModelSpace(plain.get()), DescribeModelSpace(db.get()));
    EXPECT_EQ(ProjectName(plain.get()), ProjectName(db.get()));
  }
}

// A circle's centre in the file is in the axes of its own plane (the arbitrary-axis rule); the
// database holds it in the world's. Centre (1,2,3) in the plane of each normal:
struct PlaneCase {
  const char* name;
  const char* normal;  // groups 210/220/230
  AcGeVector3d n;      // the same, of length 1
  AcGePoint3d world;
};

class CircleInAPlane : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(CircleInAPlane, CentreIsReadIntoTheWorldAndWrittenBackInItsPlane) {
  const PlaneCase& c = GetParam();
  TempFolder tmp;
  const std::string circle = std::string("0\nCIRCLE\n5\n2B\n100\nAcDbEntity\n8\n0\n100\nAcDbCircle\n") +
                             "10\n1.0\n20\n2.0\n30\n3.0\n40\n0.5\n" + c.normal;
  auto db = ReadFile(tmp.Write("plane.dxf", "0\nSECTION\n2\nENTITIES\n" + circle + "0\nENDSEC\n0\nEOF\n"));
  EXPECT_EQ("AcDbCircle 2B 0 256 " + Describe(c.world) + " r0.5 []\n", DescribeModelSpace(db.get()));
  const std::string out = tmp.path + "/out.dxf";
  ASSERT_EQ(Acad::eOk, db->dxfOut(Wide(out).c_str()));
  EXPECT_NE(std::string::npos, TempFolder::Read(out).find(" 10\n1.0\n 20\n2.0\n 30\n3.0\n 40\n0.5\n"));

  // A circle made in the program, and the read one moved, are written in their plane's axes.
  AcDbBlockTableRecord* space = nullptr;
  ASSERT_EQ(Acad::eOk, acdbOpenObject(space, db->currentSpaceId(), AcDb::kForWrite));
  AcDbObjectId id;
  AcDbCircle* made = new AcDbCircle(c.world, c.n, 0.25);
  ASSERT_EQ(Acad::eOk, space->appendAcDbEntity(id, made));
  made->close();
  AcDbBlockTableRecordIterator* it = nullptr;
  space->newIterator(it);
  AcDbEntity* first = nullptr;
  ASSERT_EQ(Acad::eOk, it->getEntity(first, AcDb::kForWrite));
  delete it;
  AcDbCircle* moved = AcDbCircle::cast(first);
  ASSERT_NE(nullptr, moved);
  ASSERT_EQ(Acad::eOk, moved->setCenter(c.world + c.n * 4.0));  // 4 further along the normal
  moved->close();
  space->close();
  ASSERT_EQ(Acad::eOk, db->dxfOut(Wide(out).c_str()));
  const std::string text = TempFolder::Read(out);
  EXPECT_NE(std::string::npos, text.find(" 10\n1.0\n 20\n2.0\n 30\n7.0\n 40\n0.5\n")) << text;
  EXPECT_NE(std::string::npos, text.find(" 10\n1.0\n 20\n2.0\n 30\n3.0\n 40\n0.25\n")) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Normals, CircleInAPlane,
    ::testing::Values(PlaneCase{"WorldZ", "", AcGeVector3d(0, 0, 1), AcGePoint3d(1, 2, 3)},
                      PlaneCase{"WorldX", "210\n1\n220\n0\n230\n0\n", AcGeVector3d(1, 0, 0), AcGePoint3d(3, 1, 2)},
                      PlaneCase{"WorldY", "210\n0\n220\n1\n230\n0\n", AcGeVector3d(0, 1, 0), AcGePoint3d(-1, 3, 2)},
                      PlaneCase{"Below", "210\n0\n220\n0\n230\n-1\n", AcGeVector3d(0, 0, -1), AcGePoint3d(-1, 2, -3)}),
    [](const ::testing::TestParamInfo<PlaneCase>& info) { return info.param.name; });

TEST(Dxf, EntitiesInAPlaneTheDatabaseDoesNotModelAreKeptAsRead) {
  TempFolder tmp;
  const std::string plane = "210\n1\n220\n0\n230\n0\n";
  auto db = ReadFile(tmp.Write("plane.dxf",
      "0\nSECTION\n2\nENTITIES\n"
      "0\nTEXT\n5\n2A\n100\nAcDbEntity\n8\n0\n100\nAcDbText\n10\n1\n20\n2\n30\n0\n40\n1\n1\nT\n" + plane +
      "0\nLWPOLYLINE\n5\n2B\n100\nAcDbEntity\n8\n0\n100\nAcDbPolyline\n90\n2\n70\n0\n" + plane +
      "10\n0\n20\n0\n10\n1\n20\n1\n"
      "0\nINSERT\n5\n2C\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockReference\n2\nB\n10\n1\n20\n2\n30\n0\n" + plane +
      "0\nTEXT\n5\n2D\n100\nAcDbEntity\n8\n0\n100\nAcDbText\n10\n1\n20\n2\n30\n0\n40\n1\n1\nT\n"
      "210\n0\n220\n0\n230\n1\n"
      "0\nENDSEC\n0\nEOF\n"));
  EXPECT_EQ("AcDbProxyEntity 2A 0 256 TEXT []\nAcDbProxyEntity 2B 0 256 LWPOLYLINE []\n"
            "AcDbProxyEntity 2C 0 256 INSERT []\nAcDbText 2D 0 256 (1,2,0) h1 T []\n",
            DescribeModelSpace(db.get()));
}

// A multiline text is read as plain text where its attachment point places it, and written back
// with every group as it was.
TEST(Dxf, MultilineTextsAreReadAsPlainTextAndWrittenBackAsRead) {
  TempFolder tmp;
  const std::string groups =
      "100\nAcDbMText\n10\n1.0\n20\n2.0\n30\n0.0\n40\n2.5\n41\n0.0\n71\n5\n"
      "3\n{\\fArial|b1;Boiler} room\\P\n1\nDN25\\~pipe \\S1^2; \\\\x\n7\nStandard\n50\n0.5\n";
  const std::string path = tmp.Write("m.dxf", "0\nSECTION\n2\nENTITIES\n0\nMTEXT\n5\n2A\n100\nAcDbEntity\n8\n0\n" +
                                                 groups + "0\nENDSEC\n0\nEOF\n");
  auto db = ReadFile(path);
  EXPECT_EQ("AcDbMText 2A 0 256 (1,2,0) h2.5 a5 Boiler room\nDN25 pipe 1/2 \\x []\n", DescribeModelSpace(db.get()));
  const std::string out = tmp.path + "/out.dxf";
  ASSERT_EQ(Acad::eOk, db->dxfOut(Wide(out).c_str()));
  std::string written = TempFolder::Read(out), compact;
  // The writer's groups have their codes right-aligned; compare without the blanks before them.
  bool lineStart = true;
  for (char c : written) {
    if (c == ' ' && lineStart) continue;
    lineStart = c == '\n';
    compact += c;
  }
  EXPECT_NE(std::string::npos, compact.find(groups)) << written;
}

// Files that once wrote out differently after a second reading.
struct StableCase {
  const char* name;
  std::string entity;  // the groups after 0 LINE
};

class WrittenAgain : public ::testing::TestWithParam<StableCase> {};

TEST_P(WrittenAgain, WritesTheSame) {
  TempFolder tmp;
  const std::string line = "100\nAcDbLine\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n";
  auto first = ReadFile(tmp.Write("in.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n2A\n" + GetParam().entity + line +
                                                "0\nENDSEC\n0\nEOF\n"));
  const std::string once = tmp.path + "/once.dxf", twice = tmp.path + "/twice.dxf";
  ASSERT_EQ(Acad::eOk, first->dxfOut(Wide(once).c_str()));
  Acad::ErrorStatus es;
  auto second = ReadFile(once, &es);
  ASSERT_EQ(Acad::eOk, es);
  EXPECT_EQ(DescribeModelSpace(first.get()), DescribeModelSpace(second.get()));
  ASSERT_EQ(Acad::eOk, second->dxfOut(Wide(twice).c_str()));
  EXPECT_EQ(TempFolder::Read(once), TempFolder::Read(twice));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrittenAgain,
    ::testing::Values(
        // Groups of a 102 block are the block's, a subclass marker and a layer among them too.
        StableCase{"MarkerInsideA102Block", "8\nPIPES\n102\n{X\n100\nAcDbEntity\n8\nINNER\n102\n}\n100\nAcDbEntity\n8\nPIPES\n"},
        // A 102 value with a { that is not its first character opens no block.
        StableCase{"BraceInsideA102Value", "330\n1FZZ\n102\n!{X\n330\n1F\n102\n}\n100\nAcDbEntity\n8\nPIPES\n"}),
    [](const ::testing::TestParamInfo<StableCase>& info) { return info.param.name; });

TEST(Dxf, NewObjectsGetHandlesFromTheSeedAndKeepThem) {
  TempFolder tmp;
  auto db = ReadFile(tmp.Write("plan.dxf", SampleDrawing()));
  AcDbBlockTableRecord* space = nullptr;
  ASSERT_EQ(Acad::eOk, acdbOpenObject(space, db->currentSpaceId(), AcDb::kForWrite));
  AcDbLine* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
  AcDbObjectId id;
  ASSERT_EQ(Acad::eOk, space->appendAcDbEntity(id, line));
  EXPECT_EQ(AcDbHandle(0x100), line->handle());
  EXPECT_EQ(AcDbHandle(0x101), db->handseed());
  line->close();
  space->close();
  AcDbObjectId found;
  EXPECT_EQ(Acad::eOk, db->getAcDbObjectId(found, false, AcDbHandle(0x2A)));
  EXPECT_EQ(AcDbHandle(0x2A), found.handle());
  EXPECT_EQ(Acad::eUnknownHandle, db->getAcDbObjectId(found, false, AcDbHandle(0x999)));
  EXPECT_TRUE(found.isNull());

  const std::string saved = tmp.path + "/saved.dxf";
  ASSERT_EQ(Acad::eOk, db->dxfOut(Wide(saved).c_str()));
  auto back = ReadFile(saved);
  EXPECT_EQ(Acad::eOk, back->getAcDbObjectId(found, false, AcDbHandle(0x100)));
  EXPECT_EQ(back.get(), found.database());
  AcDbLine* again = nullptr;
  ASSERT_EQ(Acad::eOk, acdbOpenObject(again, found, AcDb::kForRead));
  EXPECT_EQ(AcGePoint3d(1, 1, 0), again->endPoint());
  again->close();
  EXPECT_EQ(AcDbHandle(0x101), back->handseed());
}

TEST(Dxf, HandseedGoesPastTheLargestHandleOfTheFile) {
  TempFolder tmp;
  std::string text = SampleDrawing();
  text = Replaced(text, "$HANDSEED\n  5\n100\n", "$HANDSEED\n  5\n2\n");
  auto db = ReadFile(tmp.Write("plan.dxf", text));
  EXPECT_EQ(AcDbHandle(0x44), db->handseed()) << "0x43 is the largest handle, in a block";
}

TEST(Dxf, NewDrawingIsAReadableDxfFileWithTheBasics) {
  TempFolder tmp;
  AcDbDatabase db;
  EXPECT_FALSE(db.currentSpaceId().isNull());
  EXPECT_EQ("", ProjectName(&db));
  ASSERT_EQ(Acad::eOk, db.setProjectName(u"Z:\\projects\\plant.xml"));
  const std::string path = tmp.path + "/new.dxf";
  // A Windows path, as modules give it.
  ASSERT_EQ(Acad::eOk, db.dxfOut(Wide(win32p::ToWindowsPath(path)).c_str()));
  Acad::ErrorStatus es;
  auto back = ReadFile(path, &es);
  ASSERT_EQ(Acad::eOk, es);
  EXPECT_EQ("Z:\\projects\\plant.xml", ProjectName(back.get()));
  AcDbLayerTable* layers = nullptr;
  ASSERT_EQ(Acad::eOk, back->getLayerTable(layers));
  EXPECT_TRUE(layers->has(u"0"));
  layers->close();
  AcDbRegAppTable* apps = nullptr;
  ASSERT_EQ(Acad::eOk, back->getRegAppTable(apps));
  EXPECT_TRUE(apps->has(u"acad"));
  apps->close();
  const std::string text = TempFolder::Read(path);
  for (const char* part : {"  2\nBLOCK_RECORD\n", "  2\n*Model_Space\n", "  0\nENDBLK\n",
                           "  2\nENTITIES\n", "  2\nOBJECTS\n"})
    EXPECT_NE(std::string::npos, text.find(part)) << part;
}

TEST(Dxf, DrawingWithOnlyEntitiesGetsTablesAndBlocks) {
  TempFolder tmp;
  auto db = ReadFile(tmp.Write("r12.dxf",
                               "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nWALLS\n10\n1\n20\n2\n30\n0\n"
                               "11\n3\n21\n4\n31\n0\n0\nENDSEC\n0\nEOF\n"));
  std::string ms = DescribeModelSpace(db.get());
  EXPECT_EQ(0u, ms.find("AcDbLine ")) << ms;
  EXPECT_NE(std::string::npos, ms.find(" WALLS 256 (1,2,0)(3,4,0)")) << ms;
  const std::string out = tmp.path + "/out.dxf";
  ASSERT_EQ(Acad::eOk, db->dxfOut(Wide(out).c_str()));
  Acad::ErrorStatus es;
  auto back = ReadFile(out, &es);
  ASSERT_EQ(Acad::eOk, es);
  EXPECT_EQ(ms, DescribeModelSpace(back.get()));
}

TEST(Dxf, MissingFileAndFolder) {
  TempFolder tmp;
  Acad::ErrorStatus es;
  ReadFile(tmp.path + "/none.dxf", &es);
  EXPECT_EQ(Acad::eFileNotFound, es);
  ReadFile(tmp.path, &es);
  EXPECT_EQ(Acad::eFileAccessErr, es);
  AcDbDatabase db;
  EXPECT_EQ(Acad::eFileAccessErr, db.dxfOut(Wide(tmp.path + "/no/such/out.dxf").c_str()));
  EXPECT_EQ(Acad::eInvalidInput, db.readDxfFile(NULL));
}

struct BadFile {
  const char* name;
  std::string bytes;
  const char* reason;  // part of the sentence
};


class DamagedFile : public RuntimeTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(DamagedFile, IsRefusedWithTheReasonAndLeavesTheDrawingAlone) {
  TempFolder tmp;
  const BadFile& bad = GetParam();
  const std::string path = tmp.Write("bad.dxf", bad.bytes);
  AcDbDatabase* db = curDoc()->database();
  AcDbObjectId space = db->currentSpaceId();
  EXPECT_EQ(Acad::eBadDxfFile, db->readDxfFile(Wide(path).c_str()));
  EXPECT_EQ(space, db->currentSpaceId());
  EXPECT_TRUE(space.isValid() && !space.isErased());
  std::string error;
  EXPECT_FALSE(arxp::OpenDrawing(path, &error));
  EXPECT_NE(std::string::npos, error.find(bad.reason)) << error;
  EXPECT_EQ(win32p::ToWindowsPath(path), Utf8(curDoc()->fileName()));
}

const std::string kSample = SampleDrawing();

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    ::testing::Values(
        BadFile{"Empty", "", "the file is empty"},
        BadFile{"TruncatedInAnEntity", Cut(kSample, " 40\n2.5\n  0\nPOINT"),
                "the file ends inside the ENTITIES section"},
        BadFile{"TruncatedAfterACode", Cut(kSample, "2.5\n  0\nPOINT"), "before its value"},
        BadFile{"NoEof", Cut(kSample, "  0\nEOF"), "without 0 EOF"},
        BadFile{"SectionWithoutName", "0\nSECTION\n5\nENTITIES\n0\nENDSEC\n0\nEOF\n",
                "line 3: the section's name (group 2) was expected"},
        BadFile{"SectionNamedByCarriageReturns", "0\nSECTION\n2\n\r\r\n0\nENDSEC\n0\nEOF",
                "line 3: the section's name (group 2) is empty"},
        BadFile{"NotANumber", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nabc\n0\nENDSEC\n0\nEOF\n",
                "line 8: group 10 needs a number, but the line holds \"abc\""},
        BadFile{"NotAGroupCode", "0\nSECTION\n2\nENTITIES\n0\nLINE\nten\n1.0\n",
                "line 7: a group code (a number) was expected"},
        BadFile{"UnknownGroupCode", "0\nSECTION\n2\nENTITIES\n5000\nx\n", "5000 is not a DXF group code"},
        BadFile{"WrongGroupAtTop", "2\nSECTION\n0\nEOF\n", "line 1: 0 SECTION or 0 EOF was expected"},
        BadFile{"TableWithoutEnd", Cut(kSample, "  0\nENDTAB\n  0\nTABLE\n  2\nLAYER") + "  0\nENDSEC\n  0\nEOF\n",
                "has no 0 ENDTAB"},
        BadFile{"SameHandleTwice", Replaced(kSample, "  5\n2B\n330\n1F", "  5\n2A\n330\n1F"),
                "the handle 2A names another object already"},
        BadFile{"BadExtendedData", Replaced(kSample, "1070\n7\n", "1070\n7\n1006\nx\n"),
                "group 1006 is not allowed in extended data"},
        BadFile{"BinaryDxf", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "\x01\x02", "binary DXF"},
        BadFile{"CodeLineTooLong", "0\nSECTION\n2\nENTITIES\n" + std::string(70000, ' ') + "0\nLINE\n",
                "line 5: the line is longer than 65536 bytes"},
        BadFile{"Garbage", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\xff\xfe\n\x10\x20", 16),
                "line 1: "}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return info.param.name; });

TEST_F(RuntimeTest, OpenDrawingNamesTheDocumentAndSaveDrawingWritesIt) {
  TempFolder tmp;
  const std::string path = tmp.Write("Plan.dxf", SampleDrawing());
  std::string error;
  // A Windows path in another letter case finds the file.
  std::string windows = win32p::ToWindowsPath(tmp.path) + "\\PLAN.DXF";
  ASSERT_TRUE(arxp::OpenDrawing(windows, &error)) << error;
  EXPECT_EQ(win32p::ToWindowsPath(path), Utf8(curDoc()->fileName()));
  EXPECT_EQ("Plan.dxf", Utf8(curDoc()->docTitle()));
  EXPECT_EQ(curDoc()->database(), acdbCurDwg());
  EXPECT_NE(std::string::npos, DescribeModelSpace(acdbCurDwg()).find("AcDbLine 2A PIPES"));
  ASSERT_TRUE(arxp::SaveDrawing(tmp.path + "/copy.dxf", &error)) << error;
  EXPECT_FALSE(arxp::SaveDrawing(tmp.path + "/no/such/copy.dxf", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(arxp::OpenDrawing(tmp.path + "/missing.dxf", &error));
  EXPECT_EQ("the file was not found.", error);
  EXPECT_EQ("missing.dxf", Utf8(curDoc()->docTitle()));
  EXPECT_EQ("", DescribeModelSpace(acdbCurDwg())) << "the drawing that cannot be read is empty";
}

TEST_F(RuntimeTest, ReadingAgainErasesTheOldObjectsForGood) {
  TempFolder tmp;
  const std::string path = tmp.Write("plan.dxf", SampleDrawing());
  AcDbDatabase* db = curDoc()->database();
  AcDbObjectId oldSpace = db->currentSpaceId();
  ASSERT_EQ(Acad::eOk, db->readDxfFile(Wide(path).c_str()));
  EXPECT_TRUE(oldSpace.isValid());
  EXPECT_TRUE(oldSpace.isErased());
  AcDbObject* object = nullptr;
  EXPECT_EQ(Acad::ePermanentlyErased, acdbOpenAcDbObject(object, oldSpace, AcDb::kForRead));
  // Open objects keep the file from replacing them.
  AcDbObject* space = nullptr;
  ASSERT_EQ(Acad::eOk, acdbOpenAcDbObject(space, db->currentSpaceId(), AcDb::kForRead));
  EXPECT_EQ(Acad::eDatabaseObjectsOpen, db->readDxfFile(Wide(path).c_str()));
  space->close();
}

}  // namespace
