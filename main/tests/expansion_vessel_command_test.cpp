// The whole command in this process: the sample project in the HVAC application stand-in, the
// configurator dialog over the fake browser, vornweb on loopback for the choice, the result and
// the product files. A choice taken ends with the transaction committed once; a cancelled dialog
// with it aborted; neither leaves a session folder.
#include <gtest/gtest.h>

#ifdef VORNWEB_PATH

#include <windows.h>

#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <arxpersonality.h>
#include <win32personality.h>

#include "CadRuntimeTest.h"
#include "ScriptedLines.h"
#include "Commands.h"
#include "VornwebProcess.h"
#include "fakebrowser/FakeBrowserModule.h"

namespace {

// Feeds scripted terminal lines to InsertExpansionVessel and checks what the command leaves
// behind: transaction counts, printed text, queued input, live browser objects and temporary
// folders. The fixture prepares a fresh folder, starts vornweb on it and writes settings built
// from the server's port, then loads the plug-in, the fake browser, the drawing and the
// application. Script has to come before the command, since the command's questions are answered
// from its lines. The line "#choose" runs Choose in the middle of the command, which posts to the
// server with the query taken from the last address given to the fake browser.
std::string BuildPath(const std::string& relative) {
  // Without VORN_BUILD_DIR the path starts at the current directory: "host/Zentivo.arx" becomes
  // "./host/Zentivo.arx".
  const char* base = getenv("VORN_BUILD_DIR");
  return std::string(base != nullptr ? base : ".") + "/" + relative;
}

void SetSetting(const char* name, const std::string& value) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Vornhale\\Vornweb\\General\\Settings", 0,
                                           nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr));
  // The size counts the terminating zero, which REG_SZ data includes: "abc" is written as 4 bytes.
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
}

class ExpansionVesselRun : public CadRuntimeTest {
 protected:
  void SetUp() override {
    CadRuntimeTest::SetUp();
    // Beside the process's own prefix, which goes when the process ends.
    folder = std::filesystem::path(std::getenv("WIN32_PREFIX")).parent_path() / "command";
    // A run that stopped before TearDown can leave the folder behind, and the copy below has no
    // overwrite option, so a file already there would make it throw.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::copy(std::string(VORN_SOURCE_DIR) + "/data/sample", folder / "sample",
                          std::filesystem::copy_options::recursive);
    web = std::make_unique<VornwebProcess>(VORNWEB_PATH, VORNWEB_DATA, (folder / "results").string(),
                                           folder.string(), "web");
    ASSERT_GT(web->Port(), 0) << web->Log();
    const std::string site = "http://127.0.0.1:" + std::to_string(web->Port()) + "/vh/";
    SetSetting("ConfiguratorUrl", site + "Dialogs/FamilySelection.aspx");
    SetSetting("ConfiguratorResponseUrl", site + "TempFiles/");
    module = LoadLibraryA(win32p::ToWindowsPath(BuildPath("plugin/Vornhale_R19_x64.arx")).c_str());
    ASSERT_NE(nullptr, module);
    browser = std::make_unique<FakeBrowserModule>();
    ASSERT_NE(nullptr, browser->state);
    std::string error;
    ASSERT_TRUE(arxp::OpenDrawing((folder / "sample/ground.dxf").string(), &error)) << error;
    ASSERT_TRUE(arxp::LoadApplication(BuildPath("host/Zentivo.arx"))) << printed;
  }
  // gtest calls this even after a fatal failure in SetUp, so the module and the pointers may still
  // be null. The server goes before the folder, because its results folder lies inside it.
  void TearDown() override {
    CadRuntimeTest::TearDown();
    browser.reset();
    if (module != nullptr) FreeLibrary(module);
    web.reset();
    std::filesystem::remove_all(folder);
  }

  // The answers and action lines; "#choose" chooses the recommended size in vornweb's page for
  // the session of the page that the dialog opened, as the page's Choose button does.
  void Script(std::vector<std::string> lines) {
    arxp::SetTerminal(ReaderOfLinesWith(std::move(lines), "#choose", [this] { Choose(); }), true);
  }
  void Choose() {
    ASSERT_FALSE(browser->state->navigated.empty());
    const std::u16string& page = browser->state->navigated.back();
    const size_t at = page.find(u"zvsid=");
    ASSERT_NE(std::u16string::npos, at);
    // The address from "zvsid=" to its end becomes the start of the form body: "?a=1&zvsid=7"
    // yields "zvsid=7&choose=VX-EVN%3a2", where %3a is an encoded colon. Each char16_t is narrowed
    // to one char, so this relies on an ASCII address.
    const std::string query(page.begin() + static_cast<long>(at), page.end());
    httplib::Client client("127.0.0.1", web->Port());
    const auto chosen = client.Post("/vh/Dialogs/FamilySelection.aspx", query + "&choose=VX-EVN%3a2",
                                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(200, chosen->status) << chosen->body;
  }
  void ExpectNoSessionFolder() {
    char temp[MAX_PATH];
    ASSERT_NE(0u, GetTempPathA(MAX_PATH, temp));
    std::string unixTemp;
    DWORD failure = 0;
    ASSERT_TRUE(win32p::ToUnixPath(temp, unixTemp, &failure));
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(unixTemp, ignored)) {
      // With position 0, rfind can match only at the start, so this is a prefix test: "Vor12"
      // gives 0 and fails, "myVor" gives npos and passes.
      EXPECT_NE(0u, entry.path().filename().string().rfind("Vor", 0)) << "left behind: " << entry.path();
    }
  }

  std::filesystem::path folder;
  std::unique_ptr<VornwebProcess> web;
  HMODULE module = nullptr;
  std::unique_ptr<FakeBrowserModule> browser;
};

TEST_F(ExpansionVesselRun, AChoiceInThePageEndsWithTheCommitAndTheInsertionQueued) {
  Script({"105", "press OK", "OK", "#choose", "press OK", "Yes"});
  InsertExpansionVessel();
  const arxp::TransactionCounts counts = arxp::CurrentDocumentTransactions();
  EXPECT_EQ(1, counts.committed) << printed;
  EXPECT_EQ(0, counts.aborted);
  EXPECT_EQ(0, counts.active);
  EXPECT_NE(std::string::npos, printed.find("Error: No product exported.")) << "OK before the choice: " << printed;
  EXPECT_NE(std::string::npos, printed.find("Set the pre-charge to 0.70 bar before filling.")) << printed;
  EXPECT_EQ(0, browser->state->objects) << "the browser was detached";
  std::string queued;
  ASSERT_TRUE(arxp::ReadAnswer(queued)) << "the insertion command waits as input";
  EXPECT_EQ("ZENTOTPX", queued);
  ExpectNoSessionFolder();
}

TEST_F(ExpansionVesselRun, ACancelledDialogAbortsTheTransaction) {
  const std::vector<std::vector<std::string>> scripts{{"105", "press Cancel"}, {"105", "close"}, {"105", "escape"}};
  int aborted = 0;
  for (const auto& script : scripts) {
    SCOPED_TRACE(script.back());
    Script(script);
    InsertExpansionVessel();
    const arxp::TransactionCounts counts = arxp::CurrentDocumentTransactions();
    EXPECT_EQ(0, counts.committed) << printed;
    // The three rounds share the drawing opened in SetUp, so the aborted count adds up to 1, 2, 3
    // while committed stays 0.
    EXPECT_EQ(++aborted, counts.aborted);
    EXPECT_EQ(0, counts.active);
    EXPECT_EQ(0, browser->state->objects);
    std::string queued;
    EXPECT_FALSE(arxp::ReadAnswer(queued)) << queued;
    ExpectNoSessionFolder();
  }
}

}  // namespace

#endif  // VORNWEB_PATH
