// The session: start-up against the host, the session id, the working folder and its removal,
// local-data mode, and the project data it copies and reads.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <win32personality.h>

#include "Commands.h"
#include "HostFixture.h"
#include "ZV_Conn.h"

namespace {

using Answer = FakeZentivoServer::Answer;

// The whole text as printed, line breaks included, so that it can be compared with the end of the
// output by length.
const char kNotLoaded[] = "\nVornhale Zentivo plugin: Can not start application, Zentivo is not loaded.\n";

// Turns a Windows path into one that std::filesystem and the file streams can open. A failed
// conversion is recorded but does not stop the test.
std::string UnixPath(const std::string& windowsPath) {
  std::string unix;
  DWORD error = 0;
  EXPECT_TRUE(win32p::ToUnixPath(windowsPath.c_str(), unix, &error)) << windowsPath;
  return unix;
}

bool IsFolder(const std::string& windowsPath) {
  const DWORD attributes = GetFileAttributesA(windowsPath.c_str());
  // The comparison has to come first: INVALID_FILE_ATTRIBUTES has all bits set, so the directory
  // bit alone would make a missing path look like a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

class Session : public HostFixture {
 protected:
  // Prepares an open project but does not publish, so a test can still change the version or run
  // without a host.
  void SetUp() override {
    HostFixture::SetUp();
    server->SetOpenProject();
  }
};

TEST_F(Session, WithoutAHostInitializeSaysSoAndEndsCleanly) {
  {
    // The inner block destroys the session before the output is compared, so anything printed by
    // its destructor would count as well.
    ZvConn session;
    EXPECT_EQ(-1, session.Initialize("VORN_expves"));
    EXPECT_EQ("VORN_expves", session.CommandName());
    EXPECT_STREQ("", session.WorkFolder());
    EXPECT_EQ("", session.SessionId());
    // Passing false asks ticpp for null instead of an exception when there is no root.
    EXPECT_EQ(nullptr, session.XmlDocument().FirstChildElement("", false));
  }
  EXPECT_EQ(kNotLoaded, printed);
}

TEST_F(Session, StartsWithAnIdAFolderOfItsOwnAndTheRoot) {
  server->Publish();
  // Kept outside the block, since the folders are checked after both sessions are gone.
  std::string folder, otherFolder;
  {
    ZvConn session;
    ASSERT_EQ(0, session.Initialize("VORN_expves"));
    const std::string id = session.SessionId();
    ASSERT_EQ(32u, id.size());
    EXPECT_EQ(std::string::npos, id.find_first_not_of("0123456789ABCDEF")) << id;

    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    folder = session.WorkFolder();
    EXPECT_EQ(0u, folder.find(temp)) << folder;
    // The folder name has no backslash at its end; whoever adds a file name supplies the
    // separator.
    EXPECT_NE('\\', folder.back());
    EXPECT_TRUE(IsFolder(folder)) << folder;
    // The temporary stream is closed at the end of this statement. The file stays behind so that
    // the removal has to deal with a folder that is not empty.
    std::ofstream(UnixPath(folder + "\\output.xml")) << "<x/>";

    ASSERT_NE(nullptr, session.XmlDocument().FirstChildElement("", false));
    EXPECT_EQ("VornhaleZentivo", session.XmlDocument().FirstChildElement()->Value());
    EXPECT_EQ(nullptr, session.Device());
    bool keep = false, failures = false, all = true;
    session.GetLogFlags(keep, failures, all);
    EXPECT_TRUE(keep && failures && !all);

    // A second session in the same millisecond still gets an id and a folder of its own.
    ZvConn other;
    ASSERT_EQ(0, other.Initialize("VORN_expves"));
    EXPECT_NE(id, other.SessionId());
    otherFolder = other.WorkFolder();
    EXPECT_NE(folder, otherFolder);
  }
  // The destructor removes the folder, so no file in it may be needed after the session ends.
  EXPECT_FALSE(IsFolder(folder)) << "removed with its files";
  EXPECT_FALSE(IsFolder(otherFolder));
  EXPECT_EQ("", printed);
}

TEST_F(Session, AnOldHostOrNoProjectStopsTheStart) {
  // One below the required 20091200, the largest number that must still be refused.
  server->version = 20091199;
  server->Publish();
  {
    ZvConn session;
    EXPECT_EQ(-1, session.Initialize("VORN_expves"));
    EXPECT_STREQ("", session.WorkFolder());
  }
  EXPECT_EQ(0u, printed.find("\nVornhale Zentivo plugin: Zentivo version 20091200 or newer is required.\n")) << printed;
  // The text must end with this message: its last occurrence has to start exactly its own length
  // before the end. The reason is printed first, the general message after it.
  EXPECT_EQ(printed.size() - strlen(kNotLoaded), printed.rfind(kNotLoaded)) << printed;

  // The version is now just sufficient, so only the empty project file name can stop the start.
  server->version = 20091200;
  server->SetAttribute("", "/dwg/epjfilename", "");
  printed.clear();
  {
    ZvConn session;
    EXPECT_EQ(-1, session.Initialize("VORN_expves"));
  }
  EXPECT_NE(std::string::npos, printed.find("Zentivo project is not open. Please, open Zentivo project.")) << printed;
  EXPECT_EQ(printed.size() - strlen(kNotLoaded), printed.rfind(kNotLoaded)) << printed;
}

// The main module loaded from a folder of the test's own, with a "Vornweb" folder beside it.
TEST_F(Session, LocalDataFolderBesideTheModuleIsUsedAndKept) {
  char temp[MAX_PATH];
  ASSERT_NE(0u, GetTempPathA(MAX_PATH, temp));
  const std::string plugin = UnixPath(temp) + "/plugin";
  std::filesystem::create_directories(plugin + "/Vornweb");
  const char* build = getenv("VORN_BUILD_DIR");
  ASSERT_NE(nullptr, build);
  // Without options copy_file throws if the target exists, so a copy left in this folder would
  // fail the test here.
  std::filesystem::copy_file(std::string(build) + "/plugin/Vornhale_R19_x64.arx", plugin + "/Vornhale_R19_x64.arx");
  std::ofstream(plugin + "/Vornweb/output.xml") << "<result/>";
  // A module is found by its file name. If one of that name were loaded already, the session could
  // look beside that one and not in this test's folder.
  if (GetModuleHandleA("Vornhale_R19_x64.arx") != nullptr) {
    GTEST_SKIP() << "the build's main module is loaded in this process already";
  }
  const std::string windowsPlugin = win32p::ToWindowsPath(plugin);
  HMODULE module = LoadLibraryA((windowsPlugin + "\\Vornhale_R19_x64.arx").c_str());
  ASSERT_NE(nullptr, module);

  server->Publish();
  {
    ZvConn session;
    // The folder is known before Initialize and is derived from where the module lies; the last
    // separator is a forward slash.
    EXPECT_EQ(windowsPlugin + "/Vornweb", session.LocalDataFolder());
    ASSERT_EQ(0, session.Initialize("VORN_expves"));
    EXPECT_STREQ(session.LocalDataFolder(), session.WorkFolder());
  }
  // Ending a session removes a temporary work folder, but must not touch this one, whose files
  // were there before the session.
  EXPECT_TRUE(std::filesystem::exists(plugin + "/Vornweb/output.xml")) << "the local data folder stays";

  // The module stays loaded, so only the missing folder changes what the next session chooses.
  std::filesystem::remove_all(plugin + "/Vornweb");
  {
    ZvConn session;
    ASSERT_EQ(0, session.Initialize("VORN_expves"));
    EXPECT_STRNE(session.LocalDataFolder(), session.WorkFolder()) << "without the folder: a temporary one";
  }
  // Unloaded before its file is deleted.
  FreeLibrary(module);
  std::filesystem::remove_all(plugin);
}

TEST_F(Session, ExpansionVesselCommandStartsExportsAndAborts) {
  server->Publish();
  // Counts of 0 give empty lists, so the two exports succeed without further attributes and the
  // run reaches the floors.
  server->SetAttribute("", "Count(/Project/Heating/System)", "0");
  server->SetAttribute("", "Count(/Project/Heating/TransferMedia)", "0");
  server->SetAttribute("", "Count(/Project/Floor)", "1");
  server->SetAttribute("", "/Project/Floor[0]/ID", "0");
  server->SetAttribute("", "/Project/Floor[0]/Position", "0 0 0");
  InsertExpansionVessel();
  const arxp::TransactionCounts counts = arxp::CurrentDocumentTransactions();
  EXPECT_EQ(0, counts.committed);
  // No pipe can be picked without input, so the command ends its transaction by aborting it. No
  // transaction may stay active afterwards.
  EXPECT_EQ(1, counts.aborted);
  EXPECT_EQ(0, counts.active);
  // A recorded read is the part id, a bar and the path; project attributes have an empty part id.
  EXPECT_EQ("|/Project/Floor[0]/Position", server->attributeReads.back()) << "the floors are read last";
  EXPECT_EQ("\nVornhale: Select return pipe:\n", printed) << "the pick ends with the input";

  server->SetAttribute("", "Count(/Project/Heating/System)", "1");  // its attributes are unreadable
  server->attributeReads.clear();
  printed.clear();
  InsertExpansionVessel();
  // The counts go on from the first run: one abort from each.
  EXPECT_EQ(2, arxp::CurrentDocumentTransactions().aborted);
  EXPECT_NE(std::string::npos, printed.find("Failed to get attributes.")) << printed;
  for (const std::string& read : server->attributeReads) {
    // Heating systems are exported before floors, so a failure there must keep every floor path
    // from being read.
    EXPECT_EQ(std::string::npos, read.find("Floor")) << "the run stopped at the first failed export";
  }
}

class ProjectData : public Session {
 protected:
  // The fatal assertion keeps the test body from running on a session that did not start. Clearing
  // the output afterwards lets the tests compare only what they cause.
  void SetUp() override {
    Session::SetUp();
    server->Publish();
    ASSERT_EQ(0, session.Initialize("VORN_expves"));
    printed.clear();
  }
  void TearDown() override {
    // The session is a member and is destroyed only after TearDown, so it has to let go of the
    // server explicitly before the base class runs.
    session.Disconnect();
    Session::TearDown();
  }
  // Relies on the root created by Initialize; without one ticpp would throw here.
  ticpp::Element* Root() { return session.XmlDocument().FirstChildElement(); }
  // Scripts the count and one user code per index. Entries from an earlier, longer list remain on
  // the server, but the new count keeps them from being read.
  void SetCodes(const std::string& className, const std::vector<std::string>& codes) {
    const std::string base = "/Project/QPDClass[" + className + "]/Part";
    server->SetAttribute("", "Count(" + base + ")", std::to_string(codes.size()));
    for (size_t i = 0; i < codes.size(); ++i) {
      server->SetAttribute("", base + "[" + std::to_string(i) + "]/Usercode", codes[i]);
    }
  }
  ZvConn session;
};

TEST_F(ProjectData, ExportsFillTheDocumentInOrder) {
  const std::string system = "/Project/Heating/System[0]/";
  server->SetAttribute("", "Count(/Project/Heating/System)", "1");
  server->SetAttribute("", system + "ID", "hs1");
  server->SetAttribute("", system + "Name", "Radiators");
  server->SetAttribute("", system + "UserCode", "R1");
  server->SetAttribute("", system + "Temp/Supply", "70");
  server->SetAttribute("", system + "Temp/Return", "50");
  server->SetAttribute("", system + "Liquid/ID", "w");
  server->SetAttribute("", "Count(/Project/Heating/TransferMedia)", "2");
  server->SetAttribute("", "/Project/Heating/TransferMedia[0]/ID", "w");
  server->SetAttribute("", "/Project/Heating/TransferMedia[0]/Name", "Water");
  server->SetAttribute("", "/Project/Heating/TransferMedia[1]/ID", "g");
  server->SetAttribute("", "/Project/Heating/TransferMedia[1]/Name", "Glycol");
  server->SetAttribute("", "Count(/Project/Floor)", "0");

  // Each export appends its list to the root, so the order of these calls is the order in the
  // document. A count of 0 still gives an empty element.
  EXPECT_EQ(0, session.ExportHeatingSystems(Root()));
  EXPECT_EQ(0, session.ExportTransferMedias(Root()));
  EXPECT_EQ(0, session.ExportFloors(Root()));
  EXPECT_EQ(
      "<VornhaleZentivo><HeatingSystems><System ID=\"hs1\" Name=\"Radiators\" UserCode=\"R1\" Temp_Supply=\"70\" "
      "Temp_Return=\"50\" Liquid_ID=\"w\"/></HeatingSystems><TransferMedias><TransferMedia ID=\"w\" Name=\"Water\"/>"
      "<TransferMedia ID=\"g\" Name=\"Glycol\"/></TransferMedias><Floors/></VornhaleZentivo>",
      CompactXml(session.XmlDocument().Print()));
  EXPECT_EQ("", printed);
}

TEST_F(ProjectData, AFailedExportStillAppendsItsListAndANullRootIsRefused) {
  // Two floors are announced but only the first is scripted, so the export fails at the second.
  server->SetAttribute("", "Count(/Project/Floor)", "2");
  server->SetAttribute("", "/Project/Floor[0]/ID", "0");
  server->SetAttribute("", "/Project/Floor[0]/Position", "0 0 3000");
  session.SetLogFlags(false, false, false);
  EXPECT_EQ(-1, session.ExportFloors(Root()));
  // The list is appended despite the -1, with the floor read before the failure. Callers have to
  // go by the result, not by the presence of the element.
  EXPECT_EQ("<VornhaleZentivo><Floors><Floor ID=\"0\" Position=\"0 0 3000\"/></Floors></VornhaleZentivo>",
            CompactXml(session.XmlDocument().Print()));
  EXPECT_NE(std::string::npos, printed.find("Failed to get attributes.")) << printed;
  printed.clear();
  // A null root gives -1 without any report.
  EXPECT_EQ(-1, session.ExportHeatingSystems(nullptr));
  EXPECT_EQ(-1, session.ExportTransferMedias(nullptr));
  EXPECT_EQ("", printed);
}

TEST_F(ProjectData, GeneratedUserCodeIsTheFirstFreeOne) {
  // The lowest free number is taken, not the one after the highest: VORN1 and VORN3 leave VORN2.
  // Order and duplicates make no difference, as VORN2, VORN1, VORN1 give VORN3.
  const struct {
    std::vector<std::string> codes;
    const char* expected;
  } cases[] = {
      {{}, "VORN1"},
      {{"VORN1", "VORN3"}, "VORN2"},
      {{"vorn1", "VORN01"}, "VORN1"},  // exact comparison
      {{"VORN2", "VORN1", "VORN1"}, "VORN3"},
  };
  for (const auto& c : cases) {
    SetCodes("hOtherComponentType", c.codes);
    EXPECT_EQ(c.expected, session.GenerateUserCode("hOtherComponentType")) << c.codes.size();
  }
  server->SetAttribute("", "Count(/Project/QPDClass[hOtherComponentType]/Part)", "4");  // the fourth is unreadable
  // An unreadable code is raised to the caller, because skipping it could hand out a code that is
  // already taken.
  EXPECT_THROW(session.GenerateUserCode("hOtherComponentType"), std::string);
}

TEST_F(ProjectData, UserCodeInUseComparesExactlyWithinTheClass) {
  SetCodes("hOtherComponentType", {"VORN1", "VORN7"});
  SetCodes("hPipeType", {"VORN2"});
  EXPECT_TRUE(session.IsUserCodeInUse("hOtherComponentType", "VORN7"));
  EXPECT_FALSE(session.IsUserCodeInUse("hOtherComponentType", "vorn7"));
  EXPECT_FALSE(session.IsUserCodeInUse("hOtherComponentType", "VORN2")) << "another class's code";
  EXPECT_EQ("", printed);

  // Without the wrapper's failure lines, only reports by the session itself can be printed below.
  session.SetLogFlags(false, false, false);
  EXPECT_FALSE(session.IsUserCodeInUse("hUnknownType", "VORN1")) << "an unreadable count is 0";
  EXPECT_EQ("", printed);
  server->SetAttribute("", "Count(/Project/QPDClass[hPipeType]/Part)", "2");
  // The first code does not match and the second cannot be read, so the search ends with a report
  // and false. False therefore means "not found", which includes a search that broke off.
  EXPECT_FALSE(session.IsUserCodeInUse("hPipeType", "VORN9"));
  EXPECT_EQ("\nVornhale Zentivo plugin: IsUserCodeInUse ZV_Conn(399):ZvConn::IsUserCodeInUse ZVComUtils::GetPartAtt\n",
            printed);
}

}  // namespace
