// The plug-in's modules loaded into the CAD runtime in this process, as the CAD host loads them.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <windows.h>

#include <accmd.h>
#include <arxpersonality.h>
#include <rxregsvc.h>
#include <win32personality.h>

#ifdef VORN_HAVE_LOOPSERVE
#include <LoopServer.h>
#endif

namespace {

std::string PluginFolder() {
  const char* build = getenv("VORN_BUILD_DIR");
  return std::string(build != nullptr ? build : ".") + "/plugin";
}

std::string Narrow(const ACHAR* text) { return win32p::WideToUtf8(text); }

class PluginModules : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(arxp::Start("Drawing1.dwg", &error)) << error;
    arxp::SetOutputSink([this](const std::string& text, unsigned) { output += text; });
    arxp::SetTerminal(arxp::ReaderOfLines(answers), true);
  }
  void TearDown() override { arxp::Stop(); }

  bool LoadLoader() { return arxp::LoadApplication(PluginFolder() + "/Vornhale_Load_R18_x64.arx"); }

  static bool IsLoaded(const std::string& fileName) {
    for (const arxp::Application& app : arxp::LoadedApplications())
      if (app.fileName == fileName) return true;
    return false;
  }

  // The commands of a group, in the order they were added.
  static std::vector<std::string> GroupCommands(const std::string& group) {
    std::vector<std::string> names;
    AcEdCommandStack* stack = AcEdCommandStack::cast(acrxSysRegistry()->at(ACRX_COMMAND_DOCK));
    AcEdCommandIterator* it = stack->iterator();
    for (; !it->done(); it->next())
      if (it->command() != nullptr && Narrow(it->commandGroup()) == group)
        names.push_back(Narrow(it->command()->globalName()));
    delete it;
    return names;
  }

  std::string output;
  std::vector<std::string> answers;
};

TEST_F(PluginModules, LoaderLoadsBothLibrariesThenTheMainModule) {
  ASSERT_TRUE(LoadLoader()) << output;
  EXPECT_EQ(
      "module: Recbase640.dll\nmodule: Geomkit640.dll\nmodule: Vornhale_R18_x64.arx\n"
      "\nVornhale Zentivo plugin successfully loaded.\n",
      output);
  EXPECT_NE(nullptr, GetModuleHandleA("recbase640.DLL"));
  EXPECT_NE(nullptr, GetModuleHandleA("Geomkit640.dll"));
  EXPECT_TRUE(IsLoaded("Vornhale_R18_x64.arx"));
  for (const arxp::Application& app : arxp::LoadedApplications()) {
    EXPECT_FALSE(app.locked) << app.fileName;
    EXPECT_TRUE(app.mdiAware) << app.fileName;
  }
  EXPECT_EQ((std::vector<std::string>{"VORN_expves", "VORN_deaer"}), GroupCommands("VORN_CMDS"));
  EXPECT_TRUE(acrxServiceIsRegistered(ACRX_T("VORN")));
}

// Both libraries are loaded when the main module fails to load: the loader frees them again,
// so that nothing of the failed load stays in the process and a later load starts afresh.
TEST_F(PluginModules, AMainModuleThatFailsFreesBothLibraries) {
  char scratch[] = "/tmp/vorn-loader-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(scratch));
  const std::string folder = std::string(scratch) + "/plugin";
  std::filesystem::create_directories(folder);
  for (const char* name : {"Vornhale_Load_R18_x64.arx", "Recbase640.dll", "Geomkit640.dll"})
    std::filesystem::copy_file(PluginFolder() + "/" + name, folder + "/" + name);
  std::ofstream(folder + "/Vornhale_R18_x64.arx") << "not a module";

  arxp::LoadApplication(folder + "/Vornhale_Load_R18_x64.arx");  // the loader itself stays
  EXPECT_EQ(0u, output.find("module: Recbase640.dll\nmodule: Geomkit640.dll\nmodule: Vornhale_R18_x64.arx\n"))
      << output;
  EXPECT_NE(std::string::npos, output.find("cannot load arx-module: ")) << output;
  EXPECT_NE(std::string::npos, output.find("Errors in modules - Application not loaded\n")) << output;
  EXPECT_EQ(std::string::npos, output.find("successfully loaded")) << output;
  EXPECT_EQ(nullptr, GetModuleHandleA("Recbase640.dll"));
  EXPECT_EQ(nullptr, GetModuleHandleA("Geomkit640.dll"));
  EXPECT_FALSE(IsLoaded("Vornhale_R18_x64.arx"));
  EXPECT_TRUE(GroupCommands("VORN_CMDS").empty());
  std::filesystem::remove_all(scratch);
}

TEST_F(PluginModules, UnloadingTheLoaderFreesItsLibrariesAndKeepsTheMainModule) {
  ASSERT_TRUE(LoadLoader());
  ASSERT_TRUE(acrxUnloadModule(ACRX_T("Vornhale_Load_R18_x64.arx")));
  EXPECT_FALSE(IsLoaded("Vornhale_Load_R18_x64.arx"));
  EXPECT_TRUE(IsLoaded("Vornhale_R18_x64.arx"));
  EXPECT_EQ(2u, GroupCommands("VORN_CMDS").size());

  // The main module's own link keeps the libraries until it goes too: then nothing holds them,
  // which shows that the loader gave its references back.
  ASSERT_TRUE(acrxUnloadModule(ACRX_T("Vornhale_R18_x64.arx")));
  EXPECT_TRUE(GroupCommands("VORN_CMDS").empty());
  EXPECT_FALSE(acrxServiceIsRegistered(ACRX_T("VORN")));
  EXPECT_EQ(nullptr, GetModuleHandleA("Recbase640.dll"));
  EXPECT_EQ(nullptr, GetModuleHandleA("Geomkit640.dll"));
  output.clear();
  EXPECT_FALSE(arxp::RunCommand("VORN_expves"));
  EXPECT_NE(std::string::npos, output.find("Unknown command \"VORN_EXPVES\"."));
}

TEST_F(PluginModules, UnloadWhenTheServiceIsAlreadyGoneStillSucceeds) {
  ASSERT_TRUE(LoadLoader());
  AcRxDictionary* services = AcRxDictionary::cast(acrxSysRegistry()->at(ACRX_SERVICE_DICTIONARY));
  delete services->remove(ACRX_T("VORN"));
  EXPECT_TRUE(acrxUnloadModule(ACRX_T("Vornhale_R18_x64.arx")));
  EXPECT_TRUE(GroupCommands("VORN_CMDS").empty());
}

TEST_F(PluginModules, ExpansionVesselRunEndsWithTheTransactionAborted) {
  ASSERT_TRUE(LoadLoader());
  output.clear();
  EXPECT_TRUE(arxp::RunCommand("vorn_EXPVES"));
  const arxp::TransactionCounts counts = arxp::CurrentDocumentTransactions();
  EXPECT_EQ(0, counts.committed);
  EXPECT_EQ(1, counts.aborted);
  EXPECT_EQ(0, counts.active);
  EXPECT_EQ("\nVornhale Zentivo plugin: Can not start application, Zentivo is not loaded.\n", output)
      << "without the host the run stops at its start";
}

#ifdef VORN_HAVE_LOOPSERVE
// The whole command on the sample project in local-data mode, with the product files from a
// loopback server: it runs to its end, commits its transaction once and queues the insertion.
TEST_F(PluginModules, ExpansionVesselRunToItsEndCommitsOnce) {
  char scratch[] = "/tmp/vorn-run-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(scratch));
  const std::string root = scratch;
  const char* build = getenv("VORN_BUILD_DIR");
  ASSERT_NE(nullptr, build);
  std::filesystem::copy(PluginFolder(), root + "/plugin", std::filesystem::copy_options::recursive);
  std::filesystem::copy(std::string(VORN_SOURCE_DIR) + "/data/sample", root + "/sample",
                        std::filesystem::copy_options::recursive);
  loopserve::Server products(std::string(build) + "/data");
  std::string error;
  ASSERT_TRUE(products.Start(&error)) << error;
  {
    std::ifstream in(root + "/sample/Vornweb/output.xml");
    std::string result((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string served = "http://localhost:8460/vh/TempFiles/";
    for (size_t at = result.find(served); at != std::string::npos; at = result.find(served))
      result.replace(at, served.size(), products.Url(""));
    std::filesystem::create_directory(root + "/plugin/Vornweb");
    std::ofstream(root + "/plugin/Vornweb/output.xml") << result;
  }
  ASSERT_TRUE(arxp::OpenDrawing(root + "/sample/ground.dxf", &error)) << error;
  ASSERT_TRUE(arxp::LoadApplication(std::string(build) + "/host/Zentivo.arx")) << output;
  ASSERT_TRUE(arxp::LoadApplication(root + "/plugin/Vornhale_Load_R18_x64.arx")) << output;
  arxp::SetTerminal(arxp::ReaderOfLines({"104"}), true);
  output.clear();
  EXPECT_TRUE(arxp::RunCommand("VORN_expves"));
  const arxp::TransactionCounts counts = arxp::CurrentDocumentTransactions();
  EXPECT_EQ(1, counts.committed);
  EXPECT_EQ(0, counts.aborted);
  EXPECT_EQ(0, counts.active);
  EXPECT_NE(std::string::npos, output.find("Vornhale Zentivo plugin: Local data used.")) << output;
  EXPECT_EQ(std::string::npos, output.find("Can not")) << output;
  std::string queued;
  EXPECT_TRUE(arxp::ReadAnswer(queued)) << "the insertion command waits as input";
  EXPECT_EQ("ZENTOTPX", queued);
  std::filesystem::remove_all(root);
}
#endif

TEST_F(PluginModules, DeaerationCommandShowsItsBoxAndTouchesNothing) {
  answers = {"ok"};
  arxp::SetTerminal(arxp::ReaderOfLines(answers), true);
  ASSERT_TRUE(LoadLoader());
  output.clear();
  EXPECT_TRUE(arxp::RunCommand("VORN_deaer"));
  EXPECT_NE(std::string::npos, output.find("Vornhale Zentivo plugin")) << output;
  EXPECT_NE(std::string::npos, output.find("Insert deaeration system is not implemented")) << output;
  const arxp::TransactionCounts counts = arxp::CurrentDocumentTransactions();
  EXPECT_EQ(0, counts.committed + counts.aborted + counts.active);
}

TEST_F(PluginModules, MainModuleMakesItsFolderTheCurrentDirectory) {
  ASSERT_TRUE(LoadLoader());
  char current[MAX_PATH];
  ASSERT_NE(0u, GetCurrentDirectoryA(MAX_PATH, current));
  std::string expected;
  DWORD error = 0;
  std::string unix;
  ASSERT_TRUE(win32p::ToUnixPath(current, unix, &error));
  char real[4096];
  ASSERT_NE(nullptr, realpath(PluginFolder().c_str(), real));
  EXPECT_EQ(std::string(real), unix);
}

}  // namespace
