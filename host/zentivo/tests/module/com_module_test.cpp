// Zentivo.arx loaded into the CAD runtime of this process as the CAD host loads it, reached the
// way the plug-in reaches it: programmatic id, running object table, interface tables.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include <windows.h>
#include <ole2.h>

#include <ZentComSrv.h>
#include <arxpersonality.h>
#include <dbapserv.h>
#include <dbmain.h>
#include <rxregsvc.h>
#include <win32personality.h>
#include "ModuleTestSupport.h"

namespace {

using namespace ZENTCOMSRVLib;

// Loads the built module into a CAD runtime inside the test process and uses it as a COM client
// would. The fixture clears the registry settings, initialises OLE and starts the runtime; a test
// then prepares what it needs, such as settings or a drawing, before it loads the module and asks
// for the running object by programmatic id. Calls report twice, through the HRESULT for the call
// itself and through a status for the request, and printed text collects in the fixture's output.
void SetSetting(const char* name, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zentivo\\ComServer", 0, nullptr, 0,
                                           KEY_WRITE, nullptr, &key, nullptr));
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value));
  RegCloseKey(key);
}

// Gives each test a newly started runtime and the means to answer its prompts and find its
// objects. SetUp and TearDown mirror each other, so a new step in one needs its counterpart in the
// other.
class ZentivoModule : public ::testing::Test {
 protected:
  void SetUp() override {
    // Removes what SetSetting wrote in an earlier test; otherwise the older version and the
    // withheld interfaces would carry over.
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Zentivo");
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));  // the client's own apartment
    std::string error;
    ASSERT_TRUE(arxp::Start("Drawing1.dwg", &error)) << error;
    // The sink holds a pointer to this fixture and appends to output. TearDown stops the runtime
    // while the fixture is still there.
    arxp::SetOutputSink([this](const std::string& text, unsigned) { output += text; });
  }
  void TearDown() override {
    // The runtime stops first, so that COM is still initialised while the module lets go of its
    // objects.
    arxp::Stop();
    OleUninitialize();
  }
  // The lines answer the prompts in order, across as many commands as are run.
  void SetAnswers(std::vector<std::string> lines) { arxp::SetTerminal(arxp::ReaderOfLines(lines), true); }

  // The running application object, or null.
  IUnknown* Running(const char16_t* progId) {
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(progId), &clsid))) return nullptr;
    IUnknown* unknown = nullptr;
    // GetActiveObject adds a reference, so the caller has to release what it gets. Null stands for
    // a missing registration as well as for an object that is not running.
    return SUCCEEDED(GetActiveObject(clsid, nullptr, &unknown)) ? unknown : nullptr;
  }

  std::string output;
};

TEST_F(ZentivoModule, PublishesBothObjectsAndAnswersThroughTheInterfaces) {
  ASSERT_TRUE(arxp::LoadApplication(ModulePath())) << output;
  IUnknown* drawing = Running(u"ZentComSrv.Drawing");
  ASSERT_NE(nullptr, drawing);
  void* p = nullptr;
  EXPECT_EQ(S_OK, drawing->QueryInterface(IID_IDrawing, &p));
  // QueryInterface added a reference of its own, which is given back here, apart from the one on
  // drawing.
  static_cast<IUnknown*>(p)->Release();
  drawing->Release();

  IUnknown* unknown = Running(u"ZentComSrv.Zentivo");
  ASSERT_NE(nullptr, unknown);
  IZentivo200805* base = nullptr;
  IZentivo201011* v201011 = nullptr;
  IZentivoLatest* latest = nullptr;
  ASSERT_EQ(S_OK, unknown->QueryInterface(IID_IZentivo200805, reinterpret_cast<void**>(&base)));
  ASSERT_EQ(S_OK, unknown->QueryInterface(IID_IZentivo201011, reinterpret_cast<void**>(&v201011)));
  ASSERT_EQ(S_OK, unknown->QueryInterface(IID_IZentivoLatest, reinterpret_cast<void**>(&latest)));
  // Each of the three interface pointers holds its own reference, so the object stays alive
  // without this one.
  unknown->Release();

  LONG version = 0;
  EXPECT_EQ(S_OK, base->getVersion(&version));
  EXPECT_EQ(20130500, version);
  Bstr part(u""), path(u"/dwg/epjfilename"), value;
  // Starts at -1, so the 0 expected below must have been written by the call.
  LONG status = -1;
  EXPECT_EQ(S_OK, base->getPartAtt(part.value, path.value, &value.value, &status));
  EXPECT_EQ(0, status);
  EXPECT_EQ("", value.Text()) << "the drawing names no project";

  Bstr bad(u"/Part/Type/ID"), unknownPart(u"7F"), none;
  // A request that fails is still a COM call that succeeded: S_OK comes back and the status
  // carries the failure.
  EXPECT_EQ(S_OK, v201011->getPartAtt(unknownPart.value, bad.value, &none.value, &status));
  EXPECT_NE(0, status);
  Bstr text;
  // The failure came through v201011 and its text is read through latest, so the error text
  // belongs to the object and not to one interface.
  EXPECT_EQ(S_OK, latest->getErrorText(&text.value));
  EXPECT_NE(std::string::npos, text.Text().find("/Part/Type/ID")) << text.Text();

  // CoCreateInstance reaches the same running object through the registration.
  CLSID clsid;
  ASSERT_EQ(S_OK, CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(u"ZentComSrv.Zentivo"), &clsid));
  IZentivo200805* created = nullptr;
  ASSERT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IZentivo200805,
                                   reinterpret_cast<void**>(&created)));
  // base is still held, so equal addresses mean the same object and not a new one placed where an
  // old one was.
  EXPECT_EQ(static_cast<void*>(base), static_cast<void*>(created));
  created->Release();

  latest->Release();
  v201011->Release();
  base->Release();
  for (const arxp::Application& app : arxp::LoadedApplications())
    if (app.fileName == "Zentivo.arx") {
      EXPECT_FALSE(app.locked);
      EXPECT_TRUE(app.mdiAware);
    }
}

TEST_F(ZentivoModule, UnloadRevokesTheObjects) {
  ASSERT_TRUE(arxp::LoadApplication(ModulePath())) << output;
  // The module is unloaded by its file name alone, without the path it was loaded from.
  ASSERT_TRUE(acrxUnloadModule(ACRX_T("Zentivo.arx")));
  CLSID clsid;
  ASSERT_EQ(S_OK, CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(u"ZentComSrv.Zentivo"), &clsid))
      << "the registration stays";
  IUnknown* unknown = nullptr;
  // Called directly, because Running() would give null for a lost registration too. This code says
  // that the class is known and the object is gone.
  EXPECT_EQ(MK_E_UNAVAILABLE, GetActiveObject(clsid, nullptr, &unknown));
  EXPECT_EQ(nullptr, Running(u"ZentComSrv.Drawing"));
}

TEST_F(ZentivoModule, SettingsPresentAnOlderHost) {
  // The settings are written before the module is loaded and have to show in the version and in
  // the interfaces it offers; without them the version is 20130500.
  SetSetting("Version", 20091100);
  SetSetting("OfferIZentivo201011", 0);
  SetSetting("OfferIZentivoLatest", 0);
  ASSERT_TRUE(arxp::LoadApplication(ModulePath())) << output;
  IUnknown* unknown = Running(u"ZentComSrv.Zentivo");
  ASSERT_NE(nullptr, unknown);
  void* p = nullptr;
  EXPECT_EQ(E_NOINTERFACE, unknown->QueryInterface(IID_IZentivo201011, &p));
  EXPECT_EQ(E_NOINTERFACE, unknown->QueryInterface(IID_IZentivoLatest, &p));
  IZentivo200805* base = nullptr;
  // The oldest interface has no setting turned off here and must still be there for a client of
  // that age.
  ASSERT_EQ(S_OK, unknown->QueryInterface(IID_IZentivo200805, reinterpret_cast<void**>(&base)));
  LONG version = 0;
  EXPECT_EQ(S_OK, base->getVersion(&version));
  EXPECT_EQ(20091100, version);
  base->Release();
  unknown->Release();
}

TEST_F(ZentivoModule, AttributeCommandPrintsTheValueOrTheFailure) {
  ASSERT_TRUE(arxp::LoadApplication(ModulePath())) << output;
  // Each run of the command takes two answers, the part and then the path. The first run counts
  // connections without a part and fails, the second needs no part and prints an empty value, and
  // the third names the unknown part zz.
  SetAnswers({"", "Count(/Part/Connection)", "", "/dwg/epjfilename", "zz", "/Part/Type/ID"});
  // Drops what loading printed. The three runs then add to the same text, and each check looks for
  // its own fragment.
  output.clear();
  EXPECT_TRUE(arxp::RunCommand("ZENTATT"));
  EXPECT_NE(std::string::npos, output.find("needs a part")) << output;
  EXPECT_TRUE(arxp::RunCommand("zentatt"));
  EXPECT_NE(std::string::npos, output.find("/dwg/epjfilename = \n")) << output;
  EXPECT_TRUE(arxp::RunCommand("ZENTATT"));
  EXPECT_NE(std::string::npos, output.find("Error 4: The part 'zz' is not a part of the drawing")) << output;
}

// The sample project's ground floor as the open drawing: the model comes from its files.
TEST_F(ZentivoModule, AnswersFromTheSampleDrawingAndItsProject) {
  AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
  ASSERT_NE(nullptr, database);
  const std::u16string ground = win32p::Utf8ToWide(win32p::ToWindowsPath(ZENT_SAMPLE_DIR "/ground.dxf"));
  // The drawing is read before the module is loaded, so the module starts with it open.
  ASSERT_EQ(Acad::eOk, database->readDxfFile(ground.c_str()));
  ASSERT_TRUE(arxp::LoadApplication(ModulePath())) << output;
  IUnknown* unknown = Running(u"ZentComSrv.Zentivo");
  ASSERT_NE(nullptr, unknown);
  IZentivo200805* app = nullptr;
  ASSERT_EQ(S_OK, unknown->QueryInterface(IID_IZentivo200805, reinterpret_cast<void**>(&app)));
  unknown->Release();
  // Reads one attribute and expects both the call and the request to succeed. After a failure it
  // still returns the text it got, so the comparison at the call fails as well. An empty part goes
  // with paths that concern the drawing or the project.
  auto read = [&](const char16_t* part, const char16_t* path) {
    Bstr p(part), a(path), value;
    LONG status = -1;
    EXPECT_EQ(S_OK, app->getPartAtt(p.value, a.value, &value.value, &status));
    EXPECT_EQ(0, status) << win32p::WideToUtf8(path);
    return value.Text();
  };
  char sample[4096];
  // The expected project path is built from the resolved folder, because ZENT_SAMPLE_DIR may
  // contain links or relative steps.
  ASSERT_NE(nullptr, realpath(ZENT_SAMPLE_DIR, sample));
  EXPECT_EQ(win32p::ToWindowsPath(std::string(sample) + "/sample.epj"), read(u"", u"/dwg/epjfilename"));
  EXPECT_EQ("0", read(u"", u"/dwg/floor/id"));
  EXPECT_EQ("3", read(u"", u"Count(/Project/Floor)"));
  EXPECT_EQ("EG30", read(u"", u"/Project/Heating/System[1]/Liquid/ID"));
  EXPECT_EQ("68", read(u"104", u"/Part/Type/ID"));
  EXPECT_EQ("21", read(u"104", u"/part/system/type/id"));
  EXPECT_EQ("111", read(u"104", u"/Part/Connection[0]/ConnectedTo"));
  // The part is asked for as 10a and listed as 10A: handles are accepted in either case and
  // written in capitals.
  EXPECT_EQ("100 10A", read(u"10a", u"/Part/Package/PartList"));
  EXPECT_EQ("5200 1000 1650", read(u"104", u"/Part/Position/WCS"));
  // Worked by hand in data/sample/README.md; HS1 reaches upper.dxf through its nodes.
  EXPECT_NEAR(56734632.2, std::stod(read(u"10A", u"/Part/SystemVolume/mm3")), 0.1);
  EXPECT_NEAR(13890486.2, std::stod(read(u"12A", u"/Part/SystemVolume/mm3")), 0.1);
  app->Release();
}

}  // namespace
