// Saving the open drawing under another name, as Save As does: the drawing's entry in the project
// moves to the new file, so the saved copy opens on its floor with the network it belongs to,
// and the other drawings' connection nodes, which still name the old file, lead to the copy.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>
#include <ole2.h>

#include <ZentComSrv.h>
#include <arxpersonality.h>
#include <rxregsvc.h>
#include <win32personality.h>

#include "ModuleTestSupport.h"
#include "ProductFixture.h"

namespace {

using namespace ZENTCOMSRVLib;

class SaveAs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    std::string error;
    ASSERT_TRUE(arxp::Start("Drawing1.dwg", &error)) << error;
    arxp::SetOutputSink([this](const std::string& text, unsigned) { output += text; });
    folder = zent::test::NewFolder("save as");
    elsewhere = zent::test::NewFolder("save as\\elsewhere");
    for (const char* file : {"sample.epj", "ground.dxf", "upper.dxf"}) {
      std::string bytes;
      ASSERT_TRUE(zent::test::ReadBytes(win32p::ToWindowsPath(ZENT_SAMPLE_DIR) + "\\" + file, bytes));
      ASSERT_TRUE(zent::test::WriteBytes(folder + file, bytes));
    }
    ASSERT_TRUE(zent::test::ReadBytes(folder + "sample.epj", projectBefore));
  }
  void TearDown() override {
    if (app != nullptr) app->Release();
    arxp::Stop();
    OleUninitialize();
  }

  // The drawing open and the module loaded on it, as in a new session.
  void Open(const std::string& drawing) {
    if (app != nullptr) {
      app->Release();
      app = nullptr;
      ASSERT_TRUE(acrxUnloadModule(ACRX_T("Zentivo.arx")));
    }
    std::string error;
    ASSERT_TRUE(arxp::OpenDrawing(drawing, &error)) << drawing << ": " << error;
    ASSERT_TRUE(arxp::LoadApplication(ModulePath())) << output;
    CLSID clsid;
    ASSERT_EQ(S_OK, CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(u"ZentComSrv.Zentivo"), &clsid));
    IUnknown* unknown = nullptr;
    ASSERT_EQ(S_OK, GetActiveObject(clsid, nullptr, &unknown));
    ASSERT_EQ(S_OK, unknown->QueryInterface(IID_IZentivo200805, reinterpret_cast<void**>(&app)));
    unknown->Release();
  }

  std::string Att(const std::string& part, const std::string& path) {
    Bstr p(part), a(path), value;
    LONG status = -1;
    EXPECT_EQ(S_OK, app->getPartAtt(p.value, a.value, &value.value, &status));
    EXPECT_EQ(0, status) << part << " " << path;
    return value.Text();
  }

  std::string output;
  std::string folder, elsewhere, projectBefore;
  IZentivo200805* app = nullptr;
};

TEST_F(SaveAs, TheSavedCopyOpensOnItsFloorAndItsNetworkCountsEachDrawingOnce) {
  const struct {
    std::string target;  // beside the drawing or in another folder
    std::string listedAs;  // in the project's Drawings
  } cases[] = {
      {"ground-saved.dxf", "ground-saved.dxf"},
      {"elsewhere\\First Copy.dxf", "elsewhere\\First Copy.dxf"},
  };
  // HS1: both drawings, through the nodes of ground.dxf and upper.dxf.
  const double volume = 56734632.2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    ASSERT_TRUE(zent::test::WriteBytes(folder + "sample.epj", projectBefore));
    Open(folder + "ground.dxf");
    ASSERT_NEAR(volume, std::stod(Att("10A", "/Part/SystemVolume/mm3")), 0.1);
    output.clear();
    std::string why;
    ASSERT_TRUE(arxp::SaveDrawing(folder + c.target, &why)) << why;
    EXPECT_NE(std::string::npos, output.find("The project lists the drawing as " + folder + c.target + " in place of " +
                                             folder + "ground.dxf.")) << output;
    EXPECT_EQ(folder + c.target, Att("", "/dwg/filename")) << "the model follows the drawing";
    std::string project;
    ASSERT_TRUE(zent::test::ReadBytes(folder + "sample.epj", project));
    EXPECT_NE(std::string::npos, project.find("<Drawing File=\"" + c.listedAs + "\" FloorID=\"0\"")) << project;
    EXPECT_NE(std::string::npos, project.find("<!-- Sample project")) << "the rest of the file stays";

    for (const std::string& drawing : {folder + c.target, folder + "upper.dxf"}) {
      SCOPED_TRACE(drawing);
      Open(drawing);
      EXPECT_EQ(folder + "sample.epj", Att("", "/dwg/epjfilename"));
      EXPECT_EQ("2", Att("", "Count(/Project/Drawing)"));
      // A part of HS1 in either drawing: the water of both, the ground floor's once.
      const std::string part = drawing == folder + "upper.dxf" ? "206" : "10A";
      EXPECT_NEAR(volume, std::stod(Att(part, "/Part/SystemVolume/mm3")), 0.1);
    }
    Open(folder + c.target);
    EXPECT_EQ("0", Att("", "/dwg/floor/id"));
  }
}

TEST_F(SaveAs, ADrawingThatCannotBeWrittenLeavesTheProjectAsItWas) {
  Open(folder + "ground.dxf");
  std::string why;
  EXPECT_FALSE(arxp::SaveDrawing(elsewhere + "missing\\ground.dxf", &why));
  std::string project;
  ASSERT_TRUE(zent::test::ReadBytes(folder + "sample.epj", project));
  EXPECT_EQ(projectBefore, project);
  EXPECT_EQ(folder + "ground.dxf", Att("", "/dwg/filename"));
  // The drawing names its project from its own folder again.
  ASSERT_TRUE(arxp::SaveDrawing(folder + "again.dxf", &why)) << why;
  Open(folder + "again.dxf");
  EXPECT_EQ(folder + "sample.epj", Att("", "/dwg/epjfilename"));
  EXPECT_EQ("0", Att("", "/dwg/floor/id"));
}

}  // namespace
