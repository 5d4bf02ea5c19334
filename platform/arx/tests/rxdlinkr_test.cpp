// Loading and unloading ObjectARX modules with the fixture modules.
#include <unistd.h>

#include <fstream>

#include "arxtest.h"
#include "errhandlingapi.h"

namespace {

class Modules : public RuntimeTest {
 protected:
  static std::u16string Path(const std::string& file) {
    return win32p::Utf8ToWide(win32p::ToWindowsPath(FixtureFolder() + "/" + file));
  }
  static std::vector<std::string> Loaded() {
    std::vector<std::string> names;
    for (const arxp::Application& app : arxp::LoadedApplications()) names.push_back(app.fileName);
    return names;
  }
  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
};

TEST_F(Modules, LoadsAnApplicationThatRegistersCommandsAndUnloadsIt) {
  ASSERT_EQ(RTNORM, acedArxLoad(Path("ArxCmdFixture.arx").c_str())) << terminal;
  EXPECT_EQ((std::vector<std::string>{"ArxCmdFixture.arx"}), Loaded());
  EXPECT_EQ("ArxCmdFixture: loaded.\n", terminal);
  ASSERT_NE(nullptr, Stack()->lookupGlobalCmd(ACRX_T("FIXHELLO")));
  EXPECT_TRUE(acrxServiceIsRegistered(ACRX_T("FIXTURE_SVC")));
  EXPECT_FALSE(acrxApplicationIsLocked(ACRX_T("ArxCmdFixture.arx")));
  EXPECT_TRUE(acrxIsAppMDIAware(ACRX_T("arxcmdfixture.ARX")));

  // An object of the module's own class, cast in the runtime's terms.
  AcRxObject* thing = acrxServiceDictionary->at(ACRX_T("FIXTURE_THING"));
  ASSERT_NE(nullptr, thing);
  EXPECT_EQ("FixtureThing", Utf8(thing->isA()->name()));
  EXPECT_EQ(AcRxObject::desc(), thing->isA()->myParent());
  EXPECT_EQ(nullptr, AcRxService::cast(thing));
  EXPECT_NE(nullptr, AcRxService::cast(acrxServiceDictionary->at(ACRX_T("FIXTURE_SVC"))));

  terminal.clear();
  EXPECT_TRUE(arxp::RunCommand("fixhello"));
  EXPECT_EQ("Hello from the fixture.\n", terminal);

  EXPECT_EQ(RTNORM, acedArxUnload(ACRX_T("ARXCMDFIXTURE")));
  EXPECT_TRUE(Loaded().empty());
  EXPECT_EQ(nullptr, Stack()->lookupGlobalCmd(ACRX_T("FIXHELLO")));
  EXPECT_FALSE(acrxServiceIsRegistered(ACRX_T("FIXTURE_SVC")));
  EXPECT_EQ(nullptr, acrxFindAcRxClass(ACRX_T("FixtureThing")));
}

TEST_F(Modules, FailuresSetTheWindowsErrorAndSayWhy) {
  const std::string junk = FixtureFolder() + "/../junk-" + std::to_string(getpid()) + ".arx";
  std::ofstream(junk) << "not a module";
  struct Case {
    std::u16string path;
    DWORD error;
    const char* reason;
  };
  const Case cases[] = {
      {Path("Missing.arx"), ERROR_MOD_NOT_FOUND, "the file was not found."},
      {win32p::Utf8ToWide(win32p::ToWindowsPath(junk)), ERROR_BAD_EXE_FORMAT,
       "it is not a loadable module"},
      {Path("ArxNoVersion.arx"), ERROR_BAD_EXE_FORMAT, "it does not export acrxGetApiVersion."},
      {Path("ArxOldRelease.arx"), ERROR_BAD_EXE_FORMAT,
       "it was built for release 17 of the interface; this runtime accepts releases 18 and 19."},
      {Path("ArxFailInit.arx"), ERROR_DLL_INIT_FAILED, "its initialisation failed."},
      {u"", ERROR_INVALID_PARAMETER, "no file name was given."},
  };
  for (const Case& c : cases) {
    terminal.clear();
    SetLastError(0);
    EXPECT_EQ(RTERROR, acedArxLoad(c.path.c_str())) << terminal;
    EXPECT_EQ(c.error, GetLastError()) << terminal;
    EXPECT_TRUE(Has(terminal, c.reason)) << terminal;
    EXPECT_TRUE(Has(terminal, "Unable to load " + win32p::WideToUtf8(c.path.c_str()))) << terminal;
  }
  unlink(junk.c_str());
  EXPECT_EQ(RTERROR, acedArxLoad(NULL));
  EXPECT_TRUE(Loaded().empty());
  // Neither release fixture was asked to start; the failing one was told nothing more.
  EXPECT_FALSE(Has(terminal, "release fixture got message"));
  EXPECT_FALSE(Has(transcript, "unexpected message"));
}

TEST_F(Modules, FailedStartLeavesNoCommandIntoUnloadedCode) {
  EXPECT_EQ(RTERROR, acedArxLoad(Path("ArxFailInit.arx").c_str()));
  EXPECT_TRUE(Has(terminal, "ArxFailInit: refusing to start.\n"));
  EXPECT_EQ(nullptr, Stack()->lookupGlobalCmd(ACRX_T("FIXFAIL")));
  EXPECT_FALSE(arxp::RunCommand("FIXFAIL"));
}

TEST_F(Modules, SameFileInAnyLetterCaseIsLoadedOnce) {
  ASSERT_EQ(RTNORM, acedArxLoad(Path("ArxCmdFixture.arx").c_str()));
  std::u16string other = Path("ArxCmdFixture.arx");
  for (char16_t& c : other) c = static_cast<char16_t>(c >= u'a' && c <= u'z' ? c - 32 : c);
  terminal.clear();
  EXPECT_EQ(RTERROR, acedArxLoad(other.c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
  EXPECT_TRUE(Has(terminal, "the application is already loaded.")) << terminal;
  EXPECT_EQ(1u, Loaded().size());
}

TEST_F(Modules, LockedApplicationIsNotUnloadedUntilTheRuntimeStops) {
  ASSERT_EQ(RTNORM, acedArxLoad(Path("ArxLockedFixture.arx").c_str()));
  EXPECT_TRUE(acrxApplicationIsLocked(ACRX_T("ArxLockedFixture.arx")));
  terminal.clear();
  SetLastError(0);
  EXPECT_EQ(RTERROR, acedArxUnload(ACRX_T("ArxLockedFixture")));
  EXPECT_EQ("Unable to unload ArxLockedFixture.arx: the application is locked.\n", terminal);
  EXPECT_FALSE(acrxUnloadModule(ACRX_T("ArxLockedFixture.arx")));
  EXPECT_EQ(1u, Loaded().size());
  EXPECT_TRUE(arxp::RunCommand("FIXLOCKED"));
  EXPECT_EQ(RTERROR, acedArxUnload(ACRX_T("NotLoaded.arx")));
  EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), GetLastError());
}

TEST_F(Modules, ApplicationLoadsAnotherWhileItStarts) {
  ASSERT_EQ(RTNORM, acedArxLoad(Path("ArxChainFixture.arx").c_str())) << terminal;
  EXPECT_EQ((std::vector<std::string>{"ArxChainFixture.arx", "ArxCmdFixture.arx"}), Loaded());
  EXPECT_EQ("ArxCmdFixture: loaded.\nArxChainFixture: neighbour loaded.\n", terminal);
  EXPECT_TRUE(arxp::RunCommand("FIXHELLO"));
}

TEST(ModulesAtStop, EveryApplicationGetsItsUnloadMessageInReverseLoadOrder) {
  std::string out;
  ASSERT_TRUE(arxp::Start());
  arxp::SetOutputSink([&out](const std::string& text, unsigned) { out += text; });
  ASSERT_TRUE(arxp::LoadApplication(FixtureFolder() + "/ArxLockedFixture.arx"));  // a Unix path
  ASSERT_TRUE(arxp::LoadApplication(FixtureFolder() + "/ArxChainFixture.arx"));
  out.clear();
  arxp::Stop();
  EXPECT_EQ(
      "ArxCmdFixture: unloading.\nArxChainFixture: unloading.\nArxLockedFixture: unloading.\n",
      out);
  EXPECT_TRUE(arxp::LoadedApplications().empty());
}

TEST_F(Modules, QueuedCommandsRunAfterTheCommandThatQueuedThem) {
  ASSERT_EQ(RTNORM, acedArxLoad(Path("ArxCmdFixture.arx").c_str()));
  Script({"FIXQUEUE", "FIXTRANS"});
  transcript.clear();
  EXPECT_EQ(arxp::LoopEnd::kEndOfInput, arxp::RunCommandLoop());
  EXPECT_EQ(
      "Command: FIXQUEUE\nCommand: FIXHELLO\nHello from the fixture.\nCommand: FIXNAME\n"
      "Your name: Queued Person\nHello, Queued Person.\nCommand: FIXTRANS\nCommand: \n",
      transcript);
  arxp::TransactionCounts counts = arxp::CurrentDocumentTransactions();
  EXPECT_EQ(1, counts.committed);
  EXPECT_EQ(1, counts.aborted);
}

}  // namespace
