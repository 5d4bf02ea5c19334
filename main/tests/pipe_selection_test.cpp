// The return-pipe step against the fake host: the pick and its checks, the volume search, the
// requests, the calculation database and the figures written to the pipe element.
#include <gtest/gtest.h>

#include <cmath>

#include <windows.h>

#include <aced.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include <arxpersonality.h>
#include <win32personality.h>

#include "CalcDatabase.h"
#include "DialogTemplateReader.h"
#include "HostFixture.h"
#include "Util/TextUtils.h"
#include "ZV_Conn.h"
#include "ZV_Conn_PipeSelection.h"

namespace {

const char kPrompt[] = "Vornhale: Select return pipe:";
const char kSupplyQuestion[] =
    "Supply pipe selected.\n  Expansion tank should be installed into return pipe.\n  Do you want to continue anyway?";
const char kNoVolume[] = "Water volume is not available.";
const char kFigures[] =
    "<pipe network_volume_l=\"2.5\" temp_supply_c=\"70\" temp_return_c=\"50\" liquid_name=\"Water\" "
    "network_height_m=\"5.5\"/>";

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

std::string Unescaped(std::string text) {
  text = ReplaceAll(text, "&lt;", "<");
  text = ReplaceAll(text, "&gt;", ">");
  text = ReplaceAll(text, "&quot;", "\"");
  text = ReplaceAll(text, "&apos;", "'");
  return ReplaceAll(text, "&amp;", "&");
}

std::string Between(const std::string& text, const std::string& open, const std::string& close) {
  const size_t start = text.find(open);
  if (start == std::string::npos) return std::string();
  const size_t end = text.find(close, start + open.size());
  return end == std::string::npos ? std::string() : text.substr(start + open.size(), end - start - open.size());
}

// The main module of the build, loaded so that the dictionary beside it and its dialog
// templates are found.
class MainModule {
 public:
  MainModule() {
    const char* build = getenv("VORN_BUILD_DIR");
    const std::string path = std::string(build != nullptr ? build : ".") + "/plugin/Vornhale_R19_x64.arx";
    handle = LoadLibraryA(win32p::ToWindowsPath(path).c_str());
  }
  ~MainModule() {
    if (handle != nullptr) FreeLibrary(handle);
  }
  HMODULE handle;
};

class PipeSelection : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    std::string error;
    ASSERT_TRUE(arxp::OpenDrawing(std::string(VORN_SOURCE_DIR) + "/data/sample/ground.dxf", &error)) << error;
    module.reset(new MainModule);
    ASSERT_NE(nullptr, module->handle);
    server->SetOpenProject();
    server->Publish();
    session.reset(new ZvConn);
    ASSERT_EQ(0, session->Initialize("VORN_expves")) << printed;
    ScriptNetwork();
    FillProjectLists();
    server->onCalculationRequest = [this](const std::string& request) {
      printedAtCalculation = printed;
      session->GetLogFlags(flagsAtCalculation[0], flagsAtCalculation[1], flagsAtCalculation[2]);
      cursorAtCalculation = win32p::CurrentCursor();
      if (!writeDatabase) return;
      // The path as the host reads it from the request.
      const std::string path = Unescaped(Between(request, "<FilePathName>", "</FilePathName>"));
      EXPECT_EQ("", WriteCalcDatabase(path, records));
    };
    printed.clear();
  }
  void TearDown() override {
    session.reset();
    module.reset();
    HostFixture::TearDown();
  }

  // A pipe of the heating return side of HS1 whose ends lie at z 1200 and 1000.
  void Pipe(const std::string& part, const std::string& systemType, const std::string& systemId = "HS1") {
    server->SetAttribute(part, "/Part/Type/ID", "68");
    server->SetAttribute(part, "/part/system/type/id", systemType);
    server->SetAttribute(part, "/part/system/id", systemId);
    server->SetAttribute(part, "Count(/Part/Connection)", "2");
    server->SetAttribute(part, "/Part/Connection[0]/ConnectedTo", "111");
    server->SetAttribute(part, "/Part/Connection[1]/ConnectedTo", "106");
  }
  void Fitting(const std::string& part, const std::string& type, const std::vector<std::string>& connected) {
    server->SetAttribute(part, "/Part/Type/ID", type);
    server->SetAttribute(part, "Count(/Part/Connection)", std::to_string(connected.size()));
    for (size_t i = 0; i < connected.size(); ++i) {
      server->SetAttribute(part, "/Part/Connection[" + std::to_string(i) + "]/ConnectedTo", connected[i]);
    }
  }

  void ScriptNetwork() {
    Pipe("104", "21");
    Pipe("101", "20");
    Pipe("103", "21");
    Pipe("105", "31");  // cooling
    Pipe("109", "21");
    Fitting("102", "69", {"105", "103", "0"});  // 103 sorts before 105
    Fitting("108", "82", {"107", "109"});
    Fitting("10C", "69", {"107", "0"});  // on no pipe
    Fitting("10D", "82", {});
    server->SetAttribute("107", "/Part/Type/ID", "92");
    server->SetAttribute("100", "/Part/Type/ID", "92");
    Pipe("121", "30");
    Pipe("122", "21", "HS9");  // not a heating system of the project
    Pipe("10B", "21", "HS2");  // its liquid is not a transfer medium of the project
    server->SetAttribute("111", "/Part/Position/WCS", "5200 1000 1200");
    server->SetAttribute("106", "/Part/Position/WCS", "5200 1000 1000");
    server->SetAttribute("", "/dwg/floor/id", "1");
    server->SetAttribute("", "/dwg/floor/position/wcs", "0 0 0");
    // The first fitting has no water of its own; the second member of its package has.
    server->selectPartAnswer.value = " 10A  12A ";
    server->SetAttribute("10A", "/Part/SystemVolume/mm3", "0");
    server->SetAttribute("10A", "/Part/Package/PartList", "10A 123");
    server->SetAttribute("123", "/Part/SystemVolume/mm3", "2500000");
    // Floor 1 at z 3000: 3000 + 6000 + 500 is the top.
    records = {CalcPoints(1, 6000, {0.0f, 500.0f}), CalcPoints(0, 100, {200.0f}),
               CalcRecord{true, {0, 0, 90000}, false, 0, true, {1.0f}},  // no floor: left out
               CalcRecord{false, {0, 0, 0}, true, 1, true, {90000.0f}}};  // no position: left out
  }

  void FillProjectLists() {
    ticpp::Document lists;
    lists.Parse(
        "<VornhaleZentivo>"
        "<HeatingSystems>"
        "<System ID=\"hs1\" Name=\"Radiators\" UserCode=\"H1\" Temp_Supply=\"70\" Temp_Return=\"50\" Liquid_ID=\"W\"/>"
        "<System ID=\"HS2\" Name=\"Air\" UserCode=\"H2\" Temp_Supply=\"55\" Temp_Return=\"45\" Liquid_ID=\"XX\"/>"
        "</HeatingSystems>"
        "<TransferMedias><TransferMedia ID=\"w\" Name=\"Lower\"/><TransferMedia ID=\"W\" Name=\"Water\"/>"
        "</TransferMedias>"
        "<Floors><Floor ID=\"-2\" Position=\"0 0 -6000\"/><Floor ID=\"-1\" Position=\"0 0 -3000\"/>"
        "<Floor ID=\"0\" Position=\"0 0 0\"/><Floor ID=\"1\" Position=\"0 0 3000\"/></Floors>"
        "</VornhaleZentivo>");
    ticpp::Element* root = Root();
    for (ticpp::Element* list = lists.FirstChildElement()->FirstChildElement("", false); list != nullptr;
         list = list->NextSiblingElement("", false)) {
      root->InsertEndChild(*list);
    }
  }

  ticpp::Element* Root() { return session->XmlDocument().FirstChildElement(); }
  void RemovePipeElement() {
    if (ticpp::Element* pipe = Root()->FirstChildElement("pipe", false)) Root()->RemoveChild(pipe);
  }
  std::string PipeElement() {
    ticpp::Element* pipe = Root()->FirstChildElement("pipe", false);
    return pipe != nullptr ? CompactXml(pipe->Print()) : std::string();
  }
  int Select(std::vector<std::string> answers) {
    arxp::SetTerminal(arxp::ReaderOfLines(std::move(answers)), true);
    return SelectPipe(*session);
  }

  std::unique_ptr<MainModule> module;
  std::unique_ptr<ZvConn> session;
  std::vector<CalcRecord> records;
  bool writeDatabase = true;
  std::string printedAtCalculation;
  bool flagsAtCalculation[3] = {true, true, true};
  HCURSOR cursorAtCalculation = nullptr;
};

TEST_F(PipeSelection, PicksAreCheckedAndRefusedOnesAskedAgain) {
  const struct {
    std::vector<std::string> answers;
    int result;
    size_t prompts;
    size_t questions;
    const char* chosen;  // the part whose system id was read last
  } cases[] = {
      {{"104"}, 0, 1, 0, "104"},                            // a return pipe: no question
      {{"101", "No", "101", "Yes"}, 0, 2, 2, "101"},        // a supply pipe asks
      {{"102"}, 0, 1, 0, "103"},                            // an elbow: its pipe that sorts first
      {{"108"}, 0, 1, 0, "109"},                            // a tee
      {{"100", "121", "122", "10B", "104"}, 0, 5, 0, "104"}, // no pipe, cooling, unknown system, liquid
      {{"10C", "10D", "104"}, 0, 3, 0, "104"},              // fittings connected to no pipe
      {{""}, -1, 1, 0, nullptr},
      {{"101"}, -1, 2, 1, nullptr},  // the question's Escape answer is No; then the input ends
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers.front());
    RemovePipeElement();
    server->attributeReads.clear();
    server->calculationRequests.clear();
    printed.clear();
    EXPECT_EQ(c.result, Select(c.answers)) << printed;
    EXPECT_EQ(c.prompts, Occurrences(printed, kPrompt)) << printed;
    EXPECT_EQ(c.questions, Occurrences(printed, kSupplyQuestion)) << printed;
    if (c.chosen == nullptr) {
      EXPECT_TRUE(server->calculationRequests.empty());
      continue;
    }
    EXPECT_EQ(kFigures, PipeElement());
    std::string lastSystemRead;
    for (const std::string& read : server->attributeReads) {
      if (read.find("|/part/system/id") != std::string::npos) lastSystemRead = read;
    }
    EXPECT_EQ(std::string(c.chosen) + "|/part/system/id", lastSystemRead);
    EXPECT_EQ(std::string::npos, printed.find("Vornhale Zentivo plugin:")) << "nothing is reported: " << printed;
    // Each pick asked again says why.
    if (c.answers.front() == "100") {
      EXPECT_NE(std::string::npos, printed.find("Vornhale: 100 is not a pipe; select the return pipe")) << printed;
      EXPECT_NE(std::string::npos, printed.find("Vornhale: the pipe 121 is neither on the supply nor on the return"))
          << printed;
    }
  }
}

// A session without a working folder (the temporary folder could not be made) asks for nothing.
TEST_F(PipeSelection, WithoutAWorkingFolderNothingIsPicked) {
  setenv("TMP", "/nonexistent-vornhale-temp", 1);
  session.reset(new ZvConn);
  ASSERT_EQ(0, session->Initialize("VORN_expves")) << printed;
  unsetenv("TMP");
  ASSERT_STREQ("", session->WorkFolder());
  FillProjectLists();
  printed.clear();
  EXPECT_EQ(-1, Select({"104"}));
  EXPECT_EQ("\nVornhale Zentivo plugin: There is no working folder for the calculation database.\n", printed);
  EXPECT_TRUE(server->calculationRequests.empty());
}

// A project list that is missing ends the step with a report: without transfer media before the
// liquid is known (the run stops), without floors while the level is worked out (the run goes
// on without a height).
TEST_F(PipeSelection, AMissingProjectListIsReported) {
  const struct {
    const char* list;
    int result;
    const char* pipe;
  } cases[] = {
      {"TransferMedias", -1, "<pipe network_volume_l=\"2.5\" temp_supply_c=\"70\" temp_return_c=\"50\"/>"},
      {"Floors", 0,
       "<pipe network_volume_l=\"2.5\" temp_supply_c=\"70\" temp_return_c=\"50\" liquid_name=\"Water\"/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    session.reset(new ZvConn);
    ASSERT_EQ(0, session->Initialize("VORN_expves")) << printed;
    FillProjectLists();
    Root()->RemoveChild(Root()->FirstChildElement(c.list));
    server->calculationRequests.clear();
    printed.clear();
    EXPECT_EQ(c.result, Select({"104"}));
    EXPECT_NE(std::string::npos, printed.find("\nVornhale Zentivo plugin: SelectPipe ZV_Conn_Tarsel(505):SelectPipe "))
        << printed;
    EXPECT_NE(std::string::npos, printed.find(c.list)) << "the report names the list: " << printed;
    EXPECT_EQ(1u, Occurrences(printed, kPrompt)) << "no second pick";
    EXPECT_EQ(c.result == 0 ? 1u : 0u, server->calculationRequests.size());
    EXPECT_EQ(c.pipe, PipeElement());
  }
}

TEST_F(PipeSelection, RequestsCarryTheSystemAndTheDatabasePath) {
  Pipe("104", "21", "12");
  Root()->FirstChildElement("HeatingSystems")->FirstChildElement("System")->SetAttribute("ID", "12");
  ASSERT_EQ(0, Select({"104"})) << printed;
  ASSERT_EQ(1u, server->selectRequests.size());
  EXPECT_EQ(
      "<SelectPart><Method>ALL</Method><Filter><Part><System><ID>12</ID><Type><ID>20</ID></Type></System>"
      "<Type><Define>EWAPART_UNTYPEDFITTING</Define></Type></Part></Filter></SelectPart>",
      server->selectRequests[0]);
  ASSERT_EQ(1u, server->calculationRequests.size());
  EXPECT_EQ(std::string("<ManageCalculationDatabase>   <Function><Name>Create</Name></Function>   <FilePathName>") +
                session->WorkFolder() +
                "/calc.duc</FilePathName>   <FollowConnectionNodesToOtherDrawings>1"
                "</FollowConnectionNodesToOtherDrawings>   <Systems>      <System><ID>12</ID></System>   </Systems> "
                "</ManageCalculationDatabase>",
            server->calculationRequests[0]);
  EXPECT_EQ(kFigures, PipeElement());
}

// Values are escaped, so a folder or a system id with XML's special characters still says what
// it names. A Windows folder name cannot hold < or >; the system id can.
TEST_F(PipeSelection, RequestValuesAreEscaped) {
  char temp[MAX_PATH];
  ASSERT_NE(0u, GetTempPathA(MAX_PATH, temp));
  std::string unixTemp;
  DWORD error = 0;
  ASSERT_TRUE(win32p::ToUnixPath(temp, unixTemp, &error));
  const std::string odd = unixTemp + "/R&D 'heating'";
  std::filesystem::create_directories(odd);
  setenv("TMP", odd.c_str(), 1);
  session.reset(new ZvConn);
  ASSERT_EQ(0, session->Initialize("VORN_expves")) << printed;
  unsetenv("TMP");
  ASSERT_NE(std::string::npos, std::string(session->WorkFolder()).find("R&D 'heating'")) << session->WorkFolder();
  FillProjectLists();
  Pipe("104", "21", "A&B<'1'>");
  Root()->FirstChildElement("HeatingSystems")->FirstChildElement("System")->SetAttribute("ID", "A&B<'1'>");

  ASSERT_EQ(0, Select({"104"})) << printed;
  ASSERT_EQ(1u, server->selectRequests.size());
  EXPECT_NE(std::string::npos, server->selectRequests[0].find("<System><ID>A&amp;B&lt;&apos;1&apos;&gt;</ID>"))
      << server->selectRequests[0];
  ASSERT_EQ(1u, server->calculationRequests.size());
  const std::string path = Between(server->calculationRequests[0], "<FilePathName>", "</FilePathName>");
  EXPECT_NE(std::string::npos, path.find("R&amp;D &apos;heating&apos;")) << path;
  EXPECT_EQ(std::string(session->WorkFolder()) + "/calc.duc", Unescaped(path));
  EXPECT_EQ(kFigures, PipeElement()) << "the host wrote the database where the request said, and it was read";
  std::filesystem::remove_all(odd);
}

TEST_F(PipeSelection, WithoutAPositiveVolumeTheHostsTextIsKept) {
  const struct {
    const char* reply;
    const char* volume;
  } cases[] = {
      {"", ""},
      {"10A 12A", "n/a"},  // the text of the last part read
  };
  server->SetAttribute("10A", "/Part/Package/PartList", "10A");
  server->SetAttribute("12A", "/Part/SystemVolume/mm3", "n/a");
  server->SetAttribute("12A", "/Part/Package/PartList", "");
  for (const auto& c : cases) {
    RemovePipeElement();
    server->selectPartAnswer.value = c.reply;
    printed.clear();
    ASSERT_EQ(0, Select({"104"})) << printed;
    EXPECT_EQ(1u, Occurrences(printed, kNoVolume)) << printed;
    EXPECT_EQ(c.volume, Root()->FirstChildElement("pipe")->GetAttribute("network_volume_l")) << c.reply;
    EXPECT_EQ("5.5", Root()->FirstChildElement("pipe")->GetAttribute("network_height_m")) << "the step goes on";
  }
}

TEST_F(PipeSelection, HeightIsTheSystemTopAboveTheLowerEnd) {
  const struct {
    const char* connectionCount;
    const char* drawingFloor;
    std::vector<CalcRecord> records;
    const char* height;
    bool noTop;
  } cases[] = {
      {"1", "1", {CalcPoints(1, 6000, {500.0f})}, "6.5", false},  // the open end counts as z 0: level 3000
      // The highest point of a record wherever it lies; a point that is no number is passed over.
      {"1", "1", {CalcPoints(1, 6000, {100.0f, 700.0f, 300.0f})}, "6.7", false},
      {"1", "1", {CalcPoints(1, 6000, {std::nanf(""), 700.0f}), CalcPoints(1, 6000, {std::nanf("")})}, "6.7", false},
      {"2", "1", {CalcPoints(0, 9000, {500.0f}), CalcPoints(1, 6000, {-100.0f})}, "5.5", false},
      {"2", "1", {CalcPoints(1, 6000, {}), CalcRecord{true, {0, 0, 9000}, true, 1, false, {}}}, "-4", true},
      // Basements: a pipe on floor -2 (level -5000) below the top on floor -1 at -3000 + 2900;
      // the first record's floor is looked up whatever its number.
      {"2", "-2", {CalcPoints(-1, 2400, {500.0f}), CalcPoints(-2, 100, {0.0f})}, "4.9", false},
      {"2", "-2", {CalcPoints(-2, 100, {0.0f}), CalcPoints(-1, 2400, {500.0f})}, "4.9", false},
      {"2", "-1", {CalcPoints(-1, 2400, {500.0f})}, "1.9", false},
  };
  for (const auto& c : cases) {
    RemovePipeElement();
    server->SetAttribute("104", "Count(/Part/Connection)", c.connectionCount);
    server->SetAttribute("", "/dwg/floor/id", c.drawingFloor);
    records = c.records;
    printed.clear();
    ASSERT_EQ(0, Select({"104"})) << printed;
    EXPECT_EQ(c.height, Root()->FirstChildElement("pipe")->GetAttribute("network_height_m"));
    EXPECT_EQ(c.noTop ? 1u : 0u,
              Occurrences(printed, "Vornhale Zentivo plugin: Can't found sistem height in calculation database\n"))
        << printed;
  }
}

TEST_F(PipeSelection, ADatabaseThatCannotBeOpenedLeavesTheHeightOut) {
  writeDatabase = false;
  EXPECT_EQ(0, Select({"104"}));
  EXPECT_NE(std::string::npos,
            printed.find("\nVornhale Zentivo plugin: SelectPipe ZV_Conn_Tarsel(505):SelectPipe Can't open calculation "
                         "database\n"))
      << printed;
  EXPECT_EQ(
      "<pipe network_volume_l=\"2.5\" temp_supply_c=\"70\" temp_return_c=\"50\" liquid_name=\"Water\"/>",
      PipeElement());
}

TEST_F(PipeSelection, AHostThatCannotWriteTheDatabaseEndsTheStep) {
  const struct {
    LONG status;
    HRESULT hr;
    int result;
  } cases[] = {{3, S_OK, 3}, {0, E_FAIL, -2}};
  for (const auto& c : cases) {
    RemovePipeElement();
    server->calculationAnswer.status = c.status;
    server->calculationAnswer.hr = c.hr;
    server->calculationAnswer.error = "no network";
    printed.clear();
    EXPECT_EQ(c.result, Select({"104"}));
    EXPECT_NE(std::string::npos, printed.find("Vornhale Zentivo plugin: Can't manage calculation database\n")) << printed;
    EXPECT_EQ(std::string::npos, printed.find("sistem")) << "the database is not read";
    EXPECT_EQ("", Root()->FirstChildElement("pipe")->GetAttribute("network_height_m", false));
  }
}

TEST_F(PipeSelection, FailuresAreReportedWithTheResultReached) {
  const struct {
    const char* part;
    const char* path;
    int result;
    const char* message;
  } cases[] = {
      {"104", "/part/system/id", -1, "ZVComUtils::GetPartAtt"},  // before the liquid is known
      {"", "/dwg/floor/id", 0, "ZVComUtils::GetPartAtt"},        // during the level
      {"111", "/Part/Position/WCS", 0, "ZVComUtils::GetPartAtt"},
  };
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ScriptNetwork();
    FakeZentivoServer::Answer unreadable;
    unreadable.status = 5;
    unreadable.error = "no such attribute";
    server->SetAttribute(c.part, c.path, unreadable);
    SetCursor(arrow);
    printed.clear();
    EXPECT_EQ(c.result, Select({"104"}));
    EXPECT_EQ(std::string("\nVornhale Zentivo plugin: SelectPipe ZV_Conn_Tarsel(505):SelectPipe ") + c.message + "\n",
              printed.substr(printed.rfind("\nVornhale Zentivo plugin:")));
    EXPECT_EQ(arrow, win32p::CurrentCursor()) << "the wait cursor is gone";
    bool keep = false, failures = false, all = true;
    session->GetLogFlags(keep, failures, all);
    EXPECT_TRUE(keep && failures && !all) << "the call-log flags are back";
  }

  Root()->FirstChildElement("HeatingSystems")->FirstChildElement("System")->SetAttribute("Temp_Supply", "warm");
  ScriptNetwork();
  printed.clear();
  EXPECT_EQ(-1, Select({"104"}));
  EXPECT_NE(std::string::npos, printed.find("SelectPipe ZV_Conn_Tarsel(505):SelectPipe")) << printed;
}

TEST_F(PipeSelection, TheHostWorksSilentlyUnderTheWaitCursorAndTheDialog) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  SetCursor(arrow);
  HWND main = adsw_acadMainWnd();
  SetActiveWindow(main);
  ASSERT_EQ(0, Select({"104"})) << printed;
  EXPECT_EQ(LoadCursorA(nullptr, IDC_WAIT), cursorAtCalculation);
  EXPECT_EQ(arrow, win32p::CurrentCursor());
  EXPECT_FALSE(flagsAtCalculation[0] || flagsAtCalculation[1] || flagsAtCalculation[2]);
  EXPECT_EQ(main, GetActiveWindow());
  EXPECT_TRUE(IsWindowEnabled(main));

  // The console shows a dialog when it opens and says when it closes.
  const std::string opened = "\n[Vornhale Zentivo plugin 2013.5.1]\nPlease wait, system height calculation is running...\n";
  const std::string closed = "[Vornhale Zentivo plugin 2013.5.1 closed]";
  EXPECT_NE(std::string::npos, printedAtCalculation.find(opened)) << printedAtCalculation;
  EXPECT_EQ(std::string::npos, printedAtCalculation.find(closed)) << printedAtCalculation;
  EXPECT_NE(std::string::npos, printed.find(closed, printedAtCalculation.size())) << printed;
  EXPECT_EQ(std::string::npos, printed.find("#Calculating")) << "the caption is set before the dialog shows";
}

TEST_F(PipeSelection, TheCalculationDialogTemplateIsTheModules) {
  HRSRC found = FindResourceA(module->handle, MAKEINTRESOURCEA(1102), RT_DIALOG);
  ASSERT_NE(nullptr, found);
  const unsigned char* base = static_cast<const unsigned char*>(LockResource(LoadResource(module->handle, found)));
  ASSERT_NE(nullptr, base);
  TemplateReader t(base, SizeofResource(module->handle, found));
  EXPECT_EQ(1, t.Next<WORD>()) << "DIALOGEX";
  EXPECT_EQ(0xFFFF, t.Next<WORD>());
  EXPECT_EQ(0u, t.Next<DWORD>()) << "help id";
  EXPECT_EQ(0u, t.Next<DWORD>()) << "no extended style";
  EXPECT_EQ(0x10C008C0u, t.Next<DWORD>());
  EXPECT_EQ(1, t.Next<WORD>()) << "one control";
  EXPECT_EQ(0, t.Next<short>());
  EXPECT_EQ(0, t.Next<short>());
  EXPECT_EQ(262, t.Next<short>());
  EXPECT_EQ(54, t.Next<short>());
  EXPECT_EQ("", t.Text()) << "no menu";
  EXPECT_EQ("", t.Text()) << "the dialog class";
  EXPECT_EQ("#Calculating", t.Text());
  EXPECT_EQ(8, t.Next<WORD>());
  EXPECT_EQ(0, t.Next<WORD>()) << "weight";
  EXPECT_EQ(0, t.Next<BYTE>()) << "italic";
  EXPECT_EQ(0, t.Next<BYTE>()) << "character set";
  EXPECT_EQ("MS Sans Serif", t.Text());
  t.AlignToDword(base);
  EXPECT_EQ(0u, t.Next<DWORD>()) << "help id";
  EXPECT_EQ(0u, t.Next<DWORD>()) << "no extended style";
  EXPECT_EQ(0x50020001u, t.Next<DWORD>());
  EXPECT_EQ(7, t.Next<short>());
  EXPECT_EQ(23, t.Next<short>());
  EXPECT_EQ(247, t.Next<short>());
  EXPECT_EQ(8, t.Next<short>());
  EXPECT_EQ(102u, t.Next<DWORD>());
  EXPECT_EQ("#130", t.Text()) << "STATIC";
  EXPECT_EQ("Please wait, system height calculation is running...", t.Text());
  EXPECT_EQ(0, t.Next<WORD>()) << "no creation data";
  EXPECT_TRUE(t.Inside());
}

}  // namespace
