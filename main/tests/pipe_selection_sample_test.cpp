// The return-pipe step and the command against the HVAC application stand-in on the sample
// project, in this process: the figures of the sample's picks and the command's clean end.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include <arxpersonality.h>
#include <win32personality.h>

#include "CadRuntimeTest.h"
#include "Commands.h"
#include "HostFixture.h"
#include "ZV_Conn.h"
#include "ZV_Conn_PipeSelection.h"
#include "configurator/ConfiguratorDialog.h"
#include "configurator/ConfiguratorSettings.h"

namespace {

std::string BuildPath(const std::string& relative) {
  const char* base = getenv("VORN_BUILD_DIR");
  return std::string(base != nullptr ? base : ".") + "/" + relative;
}

// The figures of the picks of HS1 on the ground floor (data/sample/README.md): every pipe of it
// there lies at 300, and the system's top is 5400 on the first floor.
const char kHs1Figures[] =
    "<pipe network_volume_l=\"56.7346\" temp_supply_c=\"70\" temp_return_c=\"50\" liquid_name=\"Water\" "
    "network_height_m=\"5.1\"/>";

class SampleSelection : public CadRuntimeTest {
 protected:
  void SetUp() override {
    CadRuntimeTest::SetUp();
    // The dictionary of the calculation database and the dialog lie in the main module's folder.
    module = LoadLibraryA(win32p::ToWindowsPath(BuildPath("plugin/Vornhale_R19_x64.arx")).c_str());
    ASSERT_NE(nullptr, module);
  }
  void TearDown() override {
    session.reset();
    CadRuntimeTest::TearDown();
    if (module != nullptr) FreeLibrary(module);
  }
  void Open(const char* drawing) {
    std::string error;
    ASSERT_TRUE(arxp::OpenDrawing(std::string(VORN_SOURCE_DIR) + "/data/sample/" + drawing, &error)) << error;
    ASSERT_TRUE(arxp::LoadApplication(BuildPath("host/Zentivo.arx"))) << printed;
    session.reset(new ZvConn);
    ASSERT_EQ(0, session->Initialize("VORN_expves")) << printed;
    ASSERT_EQ(0, session->ExportHeatingSystems(session->XmlDocument().FirstChildElement()));
    ASSERT_EQ(0, session->ExportTransferMedias(session->XmlDocument().FirstChildElement()));
    ASSERT_EQ(0, session->ExportFloors(session->XmlDocument().FirstChildElement()));
    printed.clear();
  }
  int Select(std::vector<std::string> answers) {
    Answer(std::move(answers));
    printed.clear();
    return SelectPipe(*session);
  }
  std::string PipeElement() {
    ticpp::Element* pipe = session->XmlDocument().FirstChildElement()->FirstChildElement("pipe", false);
    return pipe != nullptr ? CompactXml(pipe->Print()) : std::string();
  }
  size_t Prompts() const {
    size_t count = 0;
    const std::string prompt = "Vornhale: Select return pipe:";
    for (size_t at = printed.find(prompt); at != std::string::npos; at = printed.find(prompt, at + 1)) ++count;
    return count;
  }

  HMODULE module = nullptr;
  std::unique_ptr<ZvConn> session;
};

TEST_F(SampleSelection, TheReturnPipeGivesTheNetworkFigures) {
  Open("ground.dxf");
  ASSERT_EQ(0, Select({"104"})) << printed;
  EXPECT_EQ(kHs1Figures, PipeElement());
  EXPECT_EQ(1u, Prompts());
  EXPECT_EQ(std::string::npos, printed.find("Vornhale Zentivo plugin:")) << "nothing fails: " << printed;
  EXPECT_EQ(std::string::npos, printed.find("Supply pipe selected.")) << printed;
}

// The page the dialog opens for the sample's return pipe 105 carries the figures as written.
TEST_F(SampleSelection, TheConfiguratorAddressOfTheSamplesPipe) {
  Open("ground.dxf");
  ASSERT_EQ(0, Select({"105"})) << printed;
  ConfiguratorSettings settings(session.get());
  EXPECT_EQ(std::string(kDefaultConfiguratorUrl) + "?zvsid=" + session->SessionId() +
                "&c=VORN%5fexpves&ln=Water&ts=70&tr=50&nh=5%2e1&nv=56%2e7346",
            ComposeConfiguratorUrl(settings));
  EXPECT_EQ(32u, session->SessionId().size());
}

TEST_F(SampleSelection, FittingsSelectTheirPipeAndOtherPartsAreAskedAgain) {
  Open("ground.dxf");
  const struct {
    std::vector<std::string> answers;
    size_t prompts;
    const char* figures;
  } cases[] = {
      {{"106"}, 1, kHs1Figures},         // an elbow: the pipes 104 and 107, "104" sorts first
      {{"10B", "100", "108"}, 3, kHs1Figures},  // a radiator and a boiler are no pipes; a tee
      {{"126"}, 1,                       // HS2's elbow: the pipe 122 at 2500, the top at 2500
       "<pipe network_volume_l=\"13.8905\" temp_supply_c=\"55\" temp_return_c=\"45\" "
       "liquid_name=\"Ethylene glycol 30%\" network_height_m=\"0\"/>"},
      {{"127"}, 1,
       "<pipe network_volume_l=\"13.8905\" temp_supply_c=\"55\" temp_return_c=\"45\" "
       "liquid_name=\"Ethylene glycol 30%\" network_height_m=\"2\"/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers.back());
    ASSERT_EQ(0, Select(c.answers)) << printed;
    EXPECT_EQ(c.prompts, Prompts()) << printed;
    EXPECT_EQ(c.figures, PipeElement());
  }
}

TEST_F(SampleSelection, ASupplyPipeIsTakenOnlyWhenConfirmed) {
  Open("ground.dxf");
  ASSERT_EQ(0, Select({"101", "No", "101", "Yes"})) << printed;
  EXPECT_EQ(2u, Prompts()) << printed;
  const std::string question =
      "Supply pipe selected.\n  Expansion tank should be installed into return pipe.\n  Do you want to continue anyway?";
  EXPECT_NE(printed.find(question), printed.rfind(question)) << "asked twice: " << printed;
  EXPECT_EQ(kHs1Figures, PipeElement());
}

// On the first floor the untyped fitting of HS1 is not in the open drawing.
TEST_F(SampleSelection, ACoolingPipeIsAskedAgain) {
  Open("upper.dxf");
  ASSERT_EQ(0, Select({"221", "206"})) << printed;
  EXPECT_EQ(2u, Prompts()) << printed;
  EXPECT_NE(std::string::npos, printed.find("Water volume is not available.")) << printed;
  EXPECT_EQ(
      "<pipe network_volume_l=\"\" temp_supply_c=\"70\" temp_return_c=\"50\" liquid_name=\"Water\" "
      "network_height_m=\"2.4\"/>",
      PipeElement());
}

TEST_F(SampleSelection, AnEmptyAnswerEndsTheCommandCleanly) {
  std::string error;
  ASSERT_TRUE(arxp::OpenDrawing(std::string(VORN_SOURCE_DIR) + "/data/sample/ground.dxf", &error)) << error;
  ASSERT_TRUE(arxp::LoadApplication(BuildPath("host/Zentivo.arx"))) << printed;
  Answer({""});
  printed.clear();
  InsertExpansionVessel();
  const arxp::TransactionCounts counts = arxp::CurrentDocumentTransactions();
  EXPECT_EQ(0, counts.committed);
  EXPECT_EQ(1, counts.aborted);
  EXPECT_EQ(0, counts.active);
  EXPECT_NE(std::string::npos, printed.find("Vornhale: Select return pipe:")) << printed;
  EXPECT_EQ(std::string::npos, printed.find("Vornhale Zentivo plugin:")) << printed;
  char temp[MAX_PATH];
  ASSERT_NE(0u, GetTempPathA(MAX_PATH, temp));
  std::string unixTemp;
  DWORD failure = 0;
  ASSERT_TRUE(win32p::ToUnixPath(temp, unixTemp, &failure));
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(unixTemp, ignored)) {
    EXPECT_NE(0u, entry.path().filename().string().rfind("Vor", 0)) << "left behind: " << entry.path();
  }
}

}  // namespace
