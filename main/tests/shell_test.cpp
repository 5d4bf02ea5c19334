// The plug-in shell's own pieces: exception reports, the transaction guard, the debug report box
// and the module's exports.
#include <gtest/gtest.h>

#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <vector>

#include <windows.h>

#include <arxpersonality.h>

#include "CadRuntimeTest.h"
#include "CommandTransaction.h"
#include "Commands.h"
#include "Lib/ticpp.h"
#include "ReportException.h"
#include "ZV_Conn.h"
#include "Util/Diag.h"

namespace {

using Runtime = CadRuntimeTest;

using ReportExceptionTest = Runtime;

template <typename Thrown>
std::string Reported(std::string& printed, Thrown thrown) {
  printed.clear();
  try {
    throw thrown;
  } catch (...) {
    ReportException("InsertExpansionVessel", "ZV_Conn_Tarsel", 535, "InsertExpansionVessel");
  }
  return printed;
}

TEST_F(ReportExceptionTest, PrintsOneLinePerKind) {
  const std::string head = "\nVornhale Zentivo plugin: InsertExpansionVessel ZV_Conn_Tarsel(535):InsertExpansionVessel";
  EXPECT_EQ(head + " boom\n", Reported(printed, std::runtime_error("boom")));
  EXPECT_EQ(head + " text object\n", Reported(printed, std::string("text object")));
  EXPECT_EQ(head + " characters\n", Reported(printed, "characters"));
  EXPECT_EQ(head + " \n", Reported(printed, "")) << "an empty message still ends in a blank";
  EXPECT_EQ(head + "\n", Reported(printed, 42)) << "other kinds carry no message";
  // A message that quotes outside text stays on the one line.
  EXPECT_EQ(head + " Cannot convert 'a\\x0aCommand: QUIT\\x1b[2J' to int\n",
            Reported(printed, ticpp::Exception("Cannot convert 'a\nCommand: QUIT\x1b[2J' to int")));
}

TEST_F(ReportExceptionTest, OutsideAHandlerItPrintsWithoutAMessage) {
  ReportException("ctx", "File", 1, "Fn");
  EXPECT_EQ("\nVornhale Zentivo plugin: ctx File(1):Fn\n", printed);
}

using ExpansionVesselCommand = Runtime;

// The command's guard: the steps' result decides commit or abort, and an exception escaping a
// step is reported with the command's line while the transaction is aborted.
TEST_F(ExpansionVesselCommand, CommitsOnSuccessAndAbortsOnFailureOrException) {
  const struct {
    const char* what;
    int (*steps)(ZvConn&);
    int committed, aborted;
    const char* printed;
  } cases[] = {
      {"success", [](ZvConn&) { return 0; }, 1, 0, ""},
      {"a failed step", [](ZvConn&) { return -3; }, 0, 1, ""},
      {"an escaping exception", [](ZvConn&) -> int { throw std::runtime_error("step failed"); }, 0, 1,
       "\nVornhale Zentivo plugin: InsertExpansionVessel ZV_Conn_Tarsel(535):InsertExpansionVessel step failed\n"},
      {"an escaping XML error",
       [](ZvConn& session) -> int {
         session.XmlDocument().FirstChildElement();  // no root before the session starts
         return 0;
       },
       0, 1, "ZV_Conn_Tarsel(535):InsertExpansionVessel "},
  };
  int committed = 0, aborted = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    printed.clear();
    RunExpansionVesselCommand(c.steps);
    committed += c.committed;
    aborted += c.aborted;
    const arxp::TransactionCounts counts = arxp::CurrentDocumentTransactions();
    EXPECT_EQ(committed, counts.committed);
    EXPECT_EQ(aborted, counts.aborted);
    EXPECT_EQ(0, counts.active);
    if (*c.printed == '\0') {
      EXPECT_EQ("", printed);
    } else {
      EXPECT_NE(std::string::npos, printed.find(c.printed)) << printed;
    }
  }
}

using TransactionGuard = Runtime;

TEST_F(TransactionGuard, CommitsOrAbortsExactlyOnce) {
  {
    CommandTransaction idle(false);
    EXPECT_EQ(0, arxp::CurrentDocumentTransactions().active);
    idle.End();
  }
  {
    CommandTransaction guard(true);
    guard.Start();  // already active: nothing more
    EXPECT_EQ(1, arxp::CurrentDocumentTransactions().active);
    guard.End();
    guard.End();  // no longer active: nothing
  }
  arxp::TransactionCounts counts = arxp::CurrentDocumentTransactions();
  EXPECT_EQ(1, counts.committed);
  EXPECT_EQ(0, counts.aborted);
  EXPECT_EQ(0, counts.active);
  {
    CommandTransaction guard(true);
    guard.SetAbortOnEnd(true);
  }
  counts = arxp::CurrentDocumentTransactions();
  EXPECT_EQ(1, counts.committed);
  EXPECT_EQ(1, counts.aborted);
}

using DebugReport = Runtime;

TEST_F(DebugReport, AnswersRetryAndIgnore) {
  const struct {
    const char* answer;
    int result;
  } cases[] = {{"Retry", 1}, {"i", 0}, {"IGNORE", 0}, {"r", 1}};
  for (const auto& c : cases) {
    printed.clear();
    Answer({c.answer});
    EXPECT_EQ(c.result, _CrtDbgReportW(2, u"f.cpp", 12, u"mod", u"%d items", 5)) << c.answer;
    EXPECT_NE(std::string::npos, printed.find("File: f.cpp, line: 12, Module: mod, Format: %d items"))
        << printed;
    EXPECT_NE(std::string::npos, printed.find("Caption")) << printed;
  }
}

TEST_F(DebugReport, AbortEndsTheProcessWithExitCode3) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Answer({"Abort"});
        _CrtDbgReportW(2, nullptr, 1, nullptr, nullptr);
      },
      ::testing::ExitedWithCode(3), "");
}

std::string BuildPath(const std::string& relative) {
  const char* build = getenv("VORN_BUILD_DIR");
  return std::string(build != nullptr ? build : ".") + "/" + relative;
}

TEST(ModuleExports, MainModuleAndLoaderExportTheirInterfaces) {
  HMODULE main = LoadLibraryA(BuildPath("plugin/Vornhale_R19_x64.arx").c_str());
  ASSERT_NE(nullptr, main);
  for (const char* name :
       {"acrxEntryPoint", "acrxGetApiVersion", "gwGmalloc", "gwGrealloc", "gwGfree", "gwGmallocH",
        "gwgetsubstring", "gwclip_has_data", "gwclip_copy", "gwclip_paste", "NULLBYTE", "NULLSHORT",
        "NULLLONG", "NULLFLOAT", "NULLDOUBLE", "_CrtDbgReportW", "_ZN6OMutexC1Ev", "_ZN6OMutexD1Ev",
        "_ZN6OMutex7AcquireEv", "_ZN6OMutex7ReleaseEv"})
    EXPECT_NE(nullptr, GetProcAddress(main, name)) << name;
  // Internal functions stay inside the module.
  for (const char* name : {"CmdPrintf", "_Z9CmdPrintfPKcz", "_Z15GetModuleFolderPKcPci", "_Z11LoadModulesv"})
    EXPECT_EQ(nullptr, GetProcAddress(main, name)) << name;
  const unsigned char* nullByte = reinterpret_cast<const unsigned char*>(GetProcAddress(main, "NULLBYTE"));
  ASSERT_NE(nullptr, nullByte);
  EXPECT_EQ(0x80, *nullByte);
  typedef int (*ApiVersion)();
  EXPECT_EQ(19, reinterpret_cast<ApiVersion>(reinterpret_cast<void*>(GetProcAddress(main, "acrxGetApiVersion")))());

  HMODULE loader = LoadLibraryA(BuildPath("plugin/Vornhale_Load_R18_x64.arx").c_str());
  ASSERT_NE(nullptr, loader);
  for (const char* name : {"acrxEntryPoint", "acrxGetApiVersion", "_ZN6OMutexC1Ev", "_ZN6OMutex7AcquireEv"})
    EXPECT_NE(nullptr, GetProcAddress(loader, name)) << name;
  EXPECT_EQ(nullptr, GetProcAddress(loader, "gwGmalloc"));
  EXPECT_EQ(18, reinterpret_cast<ApiVersion>(reinterpret_cast<void*>(GetProcAddress(loader, "acrxGetApiVersion")))());
  FreeLibrary(loader);
  FreeLibrary(main);
}

}  // namespace
