// The session against the HVAC application stand-in on the sample project, in this process.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include <windows.h>

#include <arxpersonality.h>
#include <win32personality.h>

#include "CadRuntimeTest.h"
#include "ZV_Conn.h"

namespace {

std::string BuildPath(const std::string& relative) {
  const char* base = getenv("VORN_BUILD_DIR");
  return std::string(base != nullptr ? base : ".") + "/" + relative;
}

bool FolderExists(const std::string& windowsPath) {
  std::string unix;
  DWORD error = 0;
  std::error_code ignored;
  return win32p::ToUnixPath(windowsPath.c_str(), unix, &error) && std::filesystem::is_directory(unix, ignored);
}

// The document's text without the indentation between elements.
std::string Compact(const std::string& xml) {
  std::string out;
  bool betweenTags = false;
  for (char c : xml) {
    if (c == '>') betweenTags = true;
    else if (c == '<') betweenTags = false;
    else if (betweenTags && (c == ' ' || c == '\n')) continue;
    out += c;
  }
  return out;
}

class SessionOnSample : public CadRuntimeTest {
 protected:
  void SetUp() override {
    CadRuntimeTest::SetUp();
    std::string error;
    ASSERT_TRUE(arxp::OpenDrawing(std::string(VORN_SOURCE_DIR) + "/data/sample/ground.dxf", &error)) << error;
    ASSERT_TRUE(arxp::LoadApplication(BuildPath("host/Zentivo.arx"))) << printed;
    printed.clear();
  }
};

TEST_F(SessionOnSample, CopiesTheProjectListsIntoTheSessionDocument) {
  std::string workFolder;
  {
    ZvConn session;
    ASSERT_EQ(0, session.Initialize("VORN_expves")) << printed;
    EXPECT_EQ(32u, session.SessionId().size());
    workFolder = session.WorkFolder();
    EXPECT_TRUE(FolderExists(workFolder)) << workFolder;
    ticpp::Document& document = session.XmlDocument();
    EXPECT_EQ(0, session.ExportHeatingSystems(document.FirstChildElement()));
    EXPECT_EQ(0, session.ExportTransferMedias(document.FirstChildElement()));
    EXPECT_EQ(0, session.ExportFloors(document.FirstChildElement()));
    EXPECT_EQ(
        "<VornhaleZentivo>"
        "<HeatingSystems>"
        "<System ID=\"1\" Name=\"Radiators\" UserCode=\"H1\" Temp_Supply=\"70\" Temp_Return=\"50\" "
        "Liquid_ID=\"W\"/>"
        "<System ID=\"2\" Name=\"Air heater\" UserCode=\"H2\" Temp_Supply=\"55\" Temp_Return=\"45\" "
        "Liquid_ID=\"EG30\"/>"
        "</HeatingSystems>"
        "<TransferMedias>"
        "<TransferMedia ID=\"W\" Name=\"Water\"/>"
        "<TransferMedia ID=\"EG30\" Name=\"Ethylene glycol 30%\"/>"
        "</TransferMedias>"
        "<Floors>"
        "<Floor ID=\"0\" Position=\"0 0 0\"/>"
        "<Floor ID=\"1\" Position=\"0 0 3000\"/>"
        "<Floor ID=\"2\" Position=\"0 0 6000\"/>"
        "</Floors>"
        "</VornhaleZentivo>",
        Compact(document.FirstChildElement()->Print()));
    EXPECT_EQ("VORN2", session.GenerateUserCode("hOtherComponentType"));
    EXPECT_TRUE(session.IsUserCodeInUse("hOtherComponentType", "VORN3"));
    EXPECT_FALSE(session.IsUserCodeInUse("hOtherComponentType", "VORN2"));
    EXPECT_EQ("", printed) << "nothing fails, so nothing is printed";
  }
  EXPECT_FALSE(FolderExists(workFolder)) << "the temporary working folder goes with the session";
}

}  // namespace
