// ZENTOTPX in the CAD runtime: a product registered through the automation server from a product
// database, placed on a pipe of a small drawing the way the plug-in queues the command, and
// kept when the drawing is saved: the drawing and the project read again hold both.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <windows.h>
#include <ole2.h>

#include <ZentComSrv.h>
#include <acdocman.h>
#include <acedads.h>
#include <acutads.h>
#include <adscodes.h>
#include <arxpersonality.h>
#include <dbapserv.h>
#include <dbents.h>
#include <dbmain.h>
#include <dbsymtb.h>
#include <rxregsvc.h>
#include <win32personality.h>

#include "ProductFixture.h"
#include "ModuleTestSupport.h"

namespace {

using namespace ZENTCOMSRVLib;

std::u16string Wide(const std::string& text) { return win32p::Utf8ToWide(text); }

std::string HandleOf(const AcDbObject* object) {
  ACHAR text[AcDbHandle::kStrSiz];
  object->handle().getIntoAsciiBuffer(text, AcDbHandle::kStrSiz);
  return win32p::WideToUtf8(text);
}

const char kProject[] =
    "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
    "<!-- The plant room of the insertion tests. -->\n"
    "<ZentivoProject Version=\"1\" Name=\"Plant room\">\n"
    "  <Floors><Floor ID=\"0\" Name=\"Ground floor\" Position=\"0 0 0\"/></Floors>\n"
    "  <Heating><TransferMedia ID=\"W\" Name=\"Water\"/>\n"
    "    <System ID=\"1\" Name=\"Radiators\" UserCode=\"H1\" LiquidID=\"W\" TempSupply=\"70\" TempReturn=\"50\"\n"
    "            SupplyTypeID=\"20\" ReturnTypeID=\"21\"/></Heating>\n"
    "  <Drawings><Drawing File=\"plant.dxf\" FloorID=\"0\" FloorPosition=\"0 0 0\"/></Drawings>\n"
    "</ZentivoProject>\n";

// plant.dxf: return pipe A (0 0)-(1000 0) on layer HEATING, elbow E at (1000 0), return pipe B
// (1000 0)-(1000 1000), A - E - B connected, and a line L (0 500)-(1000 500) that is no part.
class Insertion : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    std::string error;
    ASSERT_TRUE(arxp::Start("Drawing1.dwg", &error)) << error;
    arxp::SetOutputSink([this](const std::string& text, unsigned) { output += text; });
    folder = zent::test::NewFolder("plant");
    ASSERT_TRUE(zent::test::WriteBytes(folder + "plant.epj", kProject));
    ASSERT_TRUE(zent::test::WriteProductDatabase(folder + "output", zent::test::VesselRecords()));
    BuildDrawing();
    Load();
  }
  void TearDown() override {
    if (app != nullptr) app->Release();
    arxp::Stop();
    OleUninitialize();
  }

  void BuildDrawing() {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    ASSERT_EQ(RTNORM, acdbRegApp(u"ZENTIVO"));
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(Acad::eOk, db->getLayerTable(layers, AcDb::kForWrite));
    auto* heating = new AcDbLayerTableRecord;
    heating->setName(u"HEATING");
    ASSERT_EQ(Acad::eOk, layers->add(heating));
    heating->close();
    layers->close();
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(space, db->currentSpaceId(), AcDb::kForWrite));
    auto* a = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1000, 0, 0));
    a->setLayer(u"HEATING");
    auto* e = new AcDbPoint(AcGePoint3d(1000, 0, 0));
    auto* b = new AcDbLine(AcGePoint3d(1000, 0, 0), AcGePoint3d(1000, 1000, 0));
    auto* l = new AcDbLine(AcGePoint3d(0, 500, 0), AcGePoint3d(1000, 500, 0));
    for (AcDbEntity* entity : std::vector<AcDbEntity*>{a, e, b, l}) ASSERT_EQ(Acad::eOk, space->appendAcDbEntity(entity));
    A = HandleOf(a);
    E = HandleOf(e);
    B = HandleOf(b);
    L = HandleOf(l);
    auto pipe = [](const std::string& from, const std::string& to) {
      return acutBuildList(1001, u"ZENTIVO", 1000, u"TYPE", 1070, 68, 1000, u"SYSTEM", 1000, u"1", 1000, u"SIDE", 1000,
                           u"RETURN", 1000, u"DIAMETER", 1040, 20.0, 1000, u"PACKAGE", 1000, u"PK9", 1000,
                           u"CONNECTIONS", 1002, u"{", 1005, Wide(from).c_str(), 1005, Wide(to).c_str(), 1002, u"}", 0);
    };
    resbuf* data[] = {pipe("0", E), pipe(E, "0"),
                      acutBuildList(1001, u"ZENTIVO", 1000, u"TYPE", 1070, 69, 1000, u"SYSTEM", 1000, u"1", 1000,
                                    u"CONNECTIONS", 1002, u"{", 1005, Wide(A).c_str(), 1005, Wide(B).c_str(), 1002,
                                    u"}", 0)};
    AcDbEntity* parts[] = {a, b, e};
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(Acad::eOk, parts[i]->setXData(data[i]));
      acutRelRb(data[i]);
    }
    for (AcDbEntity* entity : std::vector<AcDbEntity*>{a, e, b, l}) entity->close();
    space->close();
    ASSERT_EQ(Acad::eOk, db->setProjectName(u"plant.epj"));
    // Written and read back, so that the drawing bears its file's name beside the project.
    const std::u16string file = Wide(folder + "plant.dxf");
    ASSERT_EQ(Acad::eOk, db->dxfOut(file.c_str()));
    ASSERT_EQ(Acad::eOk, db->readDxfFile(file.c_str()));
  }

  void Load() {
    ASSERT_TRUE(arxp::LoadApplication(ModulePath())) << output;
    CLSID clsid;
    ASSERT_EQ(S_OK, CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(u"ZentComSrv.Zentivo"), &clsid));
    IUnknown* unknown = nullptr;
    ASSERT_EQ(S_OK, GetActiveObject(clsid, nullptr, &unknown));
    ASSERT_EQ(S_OK, unknown->QueryInterface(IID_IZentivo200805, reinterpret_cast<void**>(&app)));
    unknown->Release();
  }

  // Registers a product of the vessel family with a circle of radius 200 drawn for 400 mm.
  void Register(const std::string& userCode, double radius = 200.0, long length = 400) {
    const std::string hex = zent::test::CircleSymbolHex(radius);
    LONG status = -1;
    ASSERT_EQ(S_OK, app->setBinVariableSize(1, static_cast<LONG>(hex.size() / 2), &status));
    ASSERT_EQ(0, status);
    Bstr data(hex);
    ASSERT_EQ(S_OK, app->setBinVariableData(1, 0, data.value, &status));
    ASSERT_EQ(0, status);
    Bstr request(zent::test::AddRequest(folder + "output.qpd", "VX-EV-N", userCode, length));
    ASSERT_EQ(S_OK, app->manageProductData(request.value, &status));
    ASSERT_EQ(0, status) << Error();
    ASSERT_EQ(S_OK, app->freeBinVariable(1, &status));
  }

  std::string Error() {
    Bstr text;
    app->getErrorText(&text.value);
    return text.Text();
  }

  std::string Att(const std::string& part, const std::string& path) {
    Bstr p(part), a(path), value;
    LONG status = -1;
    EXPECT_EQ(S_OK, app->getPartAtt(p.value, a.value, &value.value, &status));
    EXPECT_EQ(0, status) << part << " " << path << ": " << Error();
    return value.Text();
  }

  std::string Select(int type) {
    Bstr request("<SelectPart><Method>ALL</Method><Filter><Part><Type><ID>" + std::to_string(type) +
                 "</ID></Type></Part></Filter></SelectPart>");
    Bstr reply;
    LONG status = -1;
    EXPECT_EQ(S_OK, app->selectPart(request.value, &reply.value, &status));
    EXPECT_EQ(0, status) << Error();
    return reply.Text();
  }

  void Place(std::vector<std::string> answers) {
    arxp::SetTerminal(arxp::ReaderOfLines(answers), true);
    output.clear();
    ASSERT_TRUE(arxp::RunCommand("ZENTOTPX"));
  }

  // The whole drawing as its file would hold it.
  std::string DrawingText() {
    const std::string probe = folder + "probe.dxf";
    EXPECT_EQ(Acad::eOk, acdbHostApplicationServices()->workingDatabase()->dxfOut(Wide(probe).c_str()));
    std::string text;
    EXPECT_TRUE(zent::test::ReadBytes(probe, text));
    return text;
  }

  template <typename T>
  void WithEntity(const std::string& handle, void (*check)(T*, const std::string&), const std::string& what) {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbObjectId id;
    ASSERT_EQ(Acad::eOk, db->getAcDbObjectId(id, false, AcDbHandle(Wide(handle).c_str())));
    T* entity = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(entity, id, AcDb::kForRead)) << what;
    check(entity, what);
    entity->close();
  }

  std::string output;
  std::string folder;
  IZentivo200805* app = nullptr;
  std::string A, E, B, L;
};

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

std::string LayerOf(AcDbEntity* entity) {
  ACHAR* layer = entity->layer();
  const std::string name = win32p::WideToUtf8(layer);
  acutDelString(layer);
  return name;
}

TEST_F(Insertion, SplitsThePipeAndConnectsTheComponentAsTheQueuedCommandAsks) {
  Register("VORN7");
  const std::string volumeBefore = Att(A, "/Part/SystemVolume/mm3");
  // What the plug-in queues, then the person picks the point.
  ASSERT_EQ(Acad::eOk, acDocManager->sendStringToExecute(curDoc(), u"ZENTOTPX\nVX-EV-N\nVORN7\n3\n1\n0\n", true, false,
                                                        false));
  arxp::SetTerminal(arxp::ReaderOfLines({"500,0"}), true);
  output.clear();
  arxp::RunCommandLoop();
  for (const char* prompt : {"Product family key: ", "User code of the product in the project: ",
                             "Size index in the family (1, 2, ...): ",
                             "Connect into the pipe (1 = split the pipe and connect, 0 = place only) <1>: ",
                             "Rotation about the pipe axis in degrees <0>: ",
                             "Point on the pipe where the component goes (x,y or the pipe's handle): 500,0"})
    EXPECT_NE(std::string::npos, output.find(prompt)) << prompt << "\n" << output;

  const std::vector<std::string> components = Words(Select(91));
  ASSERT_EQ(1u, components.size()) << output;
  const std::string C = components[0];
  const std::vector<std::string> pipes = Words(Select(68));
  ASSERT_EQ(3u, pipes.size());
  const std::string N = pipes.back();  // the new piece has the newest handle
  EXPECT_NE(A, N);
  EXPECT_NE(B, N);
  // One line says what was placed and which pipe was split.
  EXPECT_NE(std::string::npos, output.find("\nZENTOTPX: The product VORN7 (VX-EV-N, size 3: Size 3, 80 l) is placed and "
                                           "connected: the pipe " + A + " is split into " + A + " and " + N + ".\n"))
      << output;

  // A ends at the component, the new piece runs from it to the elbow, which now meets the piece.
  const struct {
    std::string part, path, value;
  } values[] = {
      {A, "/Part/Length/mm", "500"},
      {A, "/Part/Connection[0]/ConnectedTo", "0"},
      {A, "/Part/Connection[1]/ConnectedTo", C},
      {N, "/Part/Length/mm", "500"},
      {N, "/Part/Position/WCS", "750 0 0"},
      {N, "/Part/Connection[0]/ConnectedTo", C},
      {N, "/Part/Connection[1]/ConnectedTo", E},
      {N, "/Part/InnerDiameter/mm", "20"},
      {N, "/part/system/type/id", "21"},
      {N, "/Part/Package/ID", "PK9"},
      {E, "/Part/Connection[0]/ConnectedTo", N},
      {E, "/Part/Connection[1]/ConnectedTo", B},
      {C, "/Part/Type/Define", "EWAPART_OTHERCOMPONENT"},
      {C, "/Part/Position/WCS", "500 0 0"},
      {C, "Count(/Part/Connection)", "2"},
      {C, "/Part/Connection[0]/ConnectedTo", A},
      {C, "/Part/Connection[1]/ConnectedTo", N},
      {C, "/part/system/id", "1"},
      {C, "/part/system/side", "Return"},
      {C, "/Part/WaterContent/mm3", "0"},
      {C, "/Part/Product/Usercode", "VORN7"},
      {C, "/Part/Product/ProductFamilyKey", "VX-EV-N"},
      {C, "/Part/Product/SizeIndex", "3"},
      {N, "/Part/Product/Usercode", ""},
      {N, "/Part/Product/SizeIndex", "0"},
  };
  for (const auto& v : values) EXPECT_EQ(v.value, Att(v.part, v.path)) << v.part << " " << v.path;
  // 2 m of pipe of 20 mm: the vessel of 80 litres adds nothing, so sizing the network again
  // starts from the same volume.
  EXPECT_NEAR(2000 * 3.14159265358979 * 100, std::stod(Att(C, "/Part/SystemVolume/mm3")), 1e-3);
  EXPECT_EQ(volumeBefore, Att(A, "/Part/SystemVolume/mm3"));

  // The symbol's radius 200, drawn for 400 mm, fitted to the 480 mm of size 3, on the pipe's layer.
  WithEntity<AcDbCircle>(C, [](AcDbCircle* circle, const std::string&) {
    EXPECT_DOUBLE_EQ(240.0, circle->radius());
    EXPECT_DOUBLE_EQ(500.0, circle->center().x);
    EXPECT_DOUBLE_EQ(0.0, circle->center().y);
    EXPECT_DOUBLE_EQ(1.0, circle->normal().z);
    EXPECT_EQ("HEATING", LayerOf(circle));
  }, "the component");
  WithEntity<AcDbLine>(N, [](AcDbLine* line, const std::string&) {
    EXPECT_DOUBLE_EQ(500.0, line->startPoint().x);
    EXPECT_DOUBLE_EQ(1000.0, line->endPoint().x);
    EXPECT_EQ("HEATING", LayerOf(line));
  }, "the new piece");
}

TEST_F(Insertion, PlacesWithoutConnectingOnAPipeNamedByItsHandle) {
  Register("VORN7");
  const std::string before = Att(B, "/Part/Connection[0]/ConnectedTo");
  Place({"VX-EV-N", "VORN7", "1", "2", "0", "90", B});
  EXPECT_NE(std::string::npos, output.find("Answer 1 to split the pipe and connect the component, or 0")) << output;
  EXPECT_NE(std::string::npos, output.find("(VX-EV-N, size 1: Size 1, 35 l) is placed on the pipe " + B + ".\n"))
      << output;
  const std::string C = Select(91);
  EXPECT_EQ(A + " " + B, Select(68)) << "no pipe is split";
  EXPECT_EQ(before, Att(B, "/Part/Connection[0]/ConnectedTo"));
  EXPECT_EQ("0", Att(C, "Count(/Part/Connection)"));
  EXPECT_EQ("1000 500 0", Att(C, "/Part/Position/WCS")) << "halfway along the pipe";
  // Size 1 is 360 mm; the pipe runs along y, so a quarter turn about it stands the circle up
  // square to x.
  WithEntity<AcDbCircle>(C, [](AcDbCircle* circle, const std::string&) {
    EXPECT_DOUBLE_EQ(180.0, circle->radius());
    EXPECT_NEAR(1.0, circle->normal().x, 1e-12);
    EXPECT_NEAR(0.0, circle->normal().z, 1e-12);
  }, "the component");
}

// What other commands changed since the model was read is what the command works on: a pipe
// erased, a pipe's data changed, then a line that comes to carry data among the others.
TEST_F(Insertion, WorksOnTheDrawingAsOtherCommandsLeftIt) {
  Register("VORN7");
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  const auto open = [db](const std::string& handle) {
    AcDbObjectId id;
    AcDbEntity* entity = nullptr;
    EXPECT_EQ(Acad::eOk, db->getAcDbObjectId(id, false, AcDbHandle(Wide(handle).c_str())));
    EXPECT_EQ(Acad::eOk, acdbOpenObject(entity, id, AcDb::kForWrite));
    return entity;
  };
  const auto pipeData = [](double diameter) {
    return acutBuildList(1001, u"ZENTIVO", 1000, u"TYPE", 1070, 68, 1000, u"SYSTEM", 1000, u"1", 1000, u"SIDE", 1000,
                         u"RETURN", 1000, u"DIAMETER", 1040, diameter, 0);
  };
  AcDbEntity* b = open(B);
  ASSERT_NE(nullptr, b);
  ASSERT_EQ(Acad::eOk, b->erase());
  b->close();
  AcDbEntity* a = open(A);
  ASSERT_NE(nullptr, a);
  resbuf* data = pipeData(25.0);
  ASSERT_EQ(Acad::eOk, a->setXData(data));
  acutRelRb(data);
  a->close();

  Place({"VX-EV-N", "VORN7", "3", "1", "0", "500,0"});
  ASSERT_NE(std::string::npos, output.find("is placed and connected")) << output;
  const std::vector<std::string> pipes = Words(Select(68));
  ASSERT_EQ(2u, pipes.size()) << "the erased pipe is gone";
  EXPECT_EQ(A, pipes[0]);
  EXPECT_EQ("25", Att(pipes[1], "/Part/InnerDiameter/mm")) << "the new piece has the changed data";
  EXPECT_NEAR(1000 * 3.14159265358979 * 12.5 * 12.5, std::stod(Att(A, "/Part/SystemVolume/mm3")), 1e-3);

  AcDbEntity* l = open(L);
  ASSERT_NE(nullptr, l);
  data = pipeData(10.0);
  ASSERT_EQ(Acad::eOk, l->setXData(data));
  acutRelRb(data);
  l->close();
  Place({"VX-EV-N", "VORN7", "1", "0", "0", L});
  EXPECT_NE(std::string::npos, output.find("is placed on the pipe " + L + ".")) << output;
  EXPECT_EQ(A + " " + L + " " + pipes[1], Select(68));
  EXPECT_EQ("10", Att(L, "/Part/InnerDiameter/mm"));
}

// A plug-in that read no diameter sends a circle of radius 0 for the length 0: nothing to fit,
// nothing to draw, so the component is a point.
TEST_F(Insertion, DrawsAPointForASymbolOfNoSize) {
  Register("VORN0", 0.0, 0);
  Place({"VX-EV-N", "VORN0", "2", "1", "0", "500,0"});
  ASSERT_NE(std::string::npos, output.find("is placed and connected")) << output;
  const std::string C = Select(91);
  WithEntity<AcDbPoint>(C, [](AcDbPoint* point, const std::string&) {
    EXPECT_DOUBLE_EQ(500.0, point->position().x);
    EXPECT_EQ("HEATING", LayerOf(point));
  }, "the component");
  EXPECT_EQ(A, Att(C, "/Part/Connection[0]/ConnectedTo"));
}

// A riser seen from above is a point of the plan, with whatever is drawn there on top of it.
TEST_F(Insertion, TakesTheRiserUnderAPointOnTopOfItHalfway) {
  Register("VORN7");
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  AcDbBlockTableRecord* space = nullptr;
  ASSERT_EQ(Acad::eOk, acdbOpenObject(space, db->currentSpaceId(), AcDb::kForWrite));
  auto* riser = new AcDbLine(AcGePoint3d(2000, 0, 0), AcGePoint3d(2000, 0, 3000));
  auto* mark = new AcDbPoint(AcGePoint3d(2000, 0, 0));
  ASSERT_EQ(Acad::eOk, space->appendAcDbEntity(riser));
  ASSERT_EQ(Acad::eOk, space->appendAcDbEntity(mark));
  const std::string V = HandleOf(riser);
  resbuf* data = acutBuildList(1001, u"ZENTIVO", 1000, u"TYPE", 1070, 68, 1000, u"DIAMETER", 1040, 25.0, 0);
  ASSERT_EQ(Acad::eOk, riser->setXData(data));
  acutRelRb(data);
  riser->close();
  mark->close();
  space->close();

  Place({"VX-EV-N", "VORN7", "1", "1", "0", "2000,0"});
  ASSERT_NE(std::string::npos, output.find("is placed and connected")) << output;
  const std::string C = Select(91);
  EXPECT_EQ("2000 0 1500", Att(C, "/Part/Position/WCS"));
  EXPECT_EQ(V, Att(C, "/Part/Connection[0]/ConnectedTo"));
  EXPECT_EQ("1500", Att(V, "/Part/Length/mm"));
  EXPECT_EQ("2000 0 750", Att(V, "/Part/Position/WCS"));
}

// A long pipe under a fitting far along it from its start is still the pipe meant.
TEST_F(Insertion, TakesALongPipeUnderAFittingFarFromItsStart) {
  Register("VORN7");
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  AcDbBlockTableRecord* space = nullptr;
  ASSERT_EQ(Acad::eOk, acdbOpenObject(space, db->currentSpaceId(), AcDb::kForWrite));
  auto* main = new AcDbLine(AcGePoint3d(-40000, 3000, 0), AcGePoint3d(9000, 3000, 0));
  auto* fitting = new AcDbPoint(AcGePoint3d(8000, 3000, 0));
  ASSERT_EQ(Acad::eOk, space->appendAcDbEntity(main));
  ASSERT_EQ(Acad::eOk, space->appendAcDbEntity(fitting));
  const std::string M = HandleOf(main);
  resbuf* data = acutBuildList(1001, u"ZENTIVO", 1000, u"TYPE", 1070, 68, 1000, u"DIAMETER", 1040, 25.0, 0);
  ASSERT_EQ(Acad::eOk, main->setXData(data));
  acutRelRb(data);
  main->close();
  fitting->close();
  space->close();

  Place({"VX-EV-N", "VORN7", "1", "1", "0", "8000,3000"});
  ASSERT_NE(std::string::npos, output.find("the pipe " + M + " is split into " + M)) << output;
  EXPECT_EQ("48000", Att(M, "/Part/Length/mm"));
}

TEST_F(Insertion, RefusesWithASentenceAndLeavesTheDrawingAsItWas) {
  Register("VORN7");
  const std::string drawing = DrawingText();
  const struct {
    std::vector<std::string> answers;
    std::string fragment;
  } cases[] = {
      {{"VX-EV-N", "NOPE", "1", "1", "0"}, "No product with the user code NOPE is registered in the project"},
      {{"VX-OTHER", "VORN7", "1", "1", "0"}, "is of the family VX-EV-N, not of VX-OTHER"},
      {{"VX-EV-N", "VORN7", "9", "1", "0"}, "has no size 9; its sizes are 1, 2, 3."},
      {{"VX-EV-N", "VORN7", "1", "1", "0", "5000,5000"}, "Nothing found at 5000,5000."},
      {{"VX-EV-N", "VORN7", "1", "1", "0", "500,500"}, "is not a part of the model"},
      {{"VX-EV-N", "VORN7", "1", "1", "0", E}, "is not a pipe (its type is 69 EWAPART_ELBOW)"},
      {{"VX-EV-N", "VORN7", "1", "1", "0", "-2,0"}, "lies outside the span of the pipe " + A},
      {{"VX-EV-N", "VORN7", "1", "1", "0", "*Cancel*"},
       "ZENTOTPX: The product VORN7 (VX-EV-N, size 1) stays in the project without being placed. To "
       "place it later, run ZENTOTPX and answer VX-EV-N, VORN7, 1, 1 and 0, then pick the pipe."},
      {{"VX-EV-N", "VORN7", "1"}, "*Cancel*"},
  };
  for (const auto& c : cases) {
    Place(c.answers);
    EXPECT_NE(std::string::npos, output.find(c.fragment)) << c.fragment << "\n" << output;
    EXPECT_EQ(std::string::npos, output.find(") is placed")) << c.fragment;
    EXPECT_EQ(drawing, DrawingText()) << c.fragment;
  }
  EXPECT_EQ("", Select(91));
}

TEST_F(Insertion, SavingKeepsTheProductAndTheComponentForTheNextSession) {
  Register("VORN7");
  Place({"VX-EV-N", "VORN7", "2", "1", "0", "250,0"});
  ASSERT_NE(std::string::npos, output.find("is placed and connected")) << output;
  output.clear();
  std::string why;
  ASSERT_TRUE(arxp::SaveDrawing(folder + "saved.dxf", &why)) << why;
  EXPECT_NE(std::string::npos, output.find("plant.epj is saved")) << output;
  std::string project;
  ASSERT_TRUE(zent::test::ReadBytes(folder + "plant.epj", project));
  EXPECT_NE(std::string::npos, project.find("<!-- The plant room of the insertion tests. -->")) << project;
  output.clear();
  ASSERT_TRUE(arxp::SaveDrawing(folder + "saved.dxf", &why)) << why;
  EXPECT_EQ(std::string::npos, output.find("is saved")) << "nothing new to write";

  // The next session: the saved drawing open, the module loaded anew.
  app->Release();
  app = nullptr;
  ASSERT_TRUE(acrxUnloadModule(ACRX_T("Zentivo.arx")));
  ASSERT_EQ(Acad::eOk, acdbHostApplicationServices()->workingDatabase()->readDxfFile(Wide(folder + "saved.dxf").c_str()));
  Load();
  EXPECT_EQ("0", Att("", "/dwg/floor/id")) << "saved under its new name, the drawing is the project's";
  EXPECT_EQ("1", Att("", "Count(/Project/QPDClass[hOtherComponentType]/Part)"));
  EXPECT_EQ("VORN7", Att("", "/Project/QPDClass[hOtherComponentType]/Part[0]/Usercode"));
  EXPECT_EQ("VX-EV-N", Att("", "/Project/QPDClass[hOtherComponentType]/Part[0]/ProductFamilyKey"));
  const std::string C = Select(91);
  ASSERT_EQ(1u, Words(C).size());
  EXPECT_EQ(A, Att(C, "/Part/Connection[0]/ConnectedTo"));
  EXPECT_EQ("0", Att(C, "/Part/WaterContent/mm3"));
  WithEntity<AcDbCircle>(C, [](AcDbCircle* circle, const std::string&) { EXPECT_DOUBLE_EQ(200.0, circle->radius()); },
                         "the component read back");
  // The sizes came back with the project, so the product can be placed again.
  Place({"VX-EV-N", "VORN7", "1", "1", "0", "600,0"});
  EXPECT_NE(std::string::npos, output.find("is placed and connected")) << output;
  EXPECT_EQ(2u, Words(Select(91)).size());
  EXPECT_EQ(4u, Words(Select(68)).size());
}

}  // namespace
