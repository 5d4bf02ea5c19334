// The loader's path building and its load errors, with a table of our own.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include <windows.h>

#include <arxpersonality.h>

#include "CadRuntimeTest.h"

#include "ModuleLoader.h"

namespace {

// Both handles start as null; the last test relies on that to show that no row was loaded.
ModuleEntry g_rows[2] = {{"Recbase640.dll", nullptr}, {"Vornhale_R18_x64.arx", nullptr}};
ModuleTable g_table = {"Vornhale_Load_R18_x64.arx", g_rows, 2, true, false};

}  // namespace

// Hands the loader the table above, so LoadModules in the last test works on these two rows.
ModuleTable& ThisModuleTable() { return g_table; }

namespace {

using LoaderSteps = CadRuntimeTest;

TEST_F(LoaderSteps, PathThatDoesNotFitIsALoadErrorOfItsRow) {
  const std::string folder = "Z:\\" + std::string(240, 'd');  // 243 characters
  ModuleEntry library = {"Recbase640.dll", nullptr};
  EXPECT_EQ(-1, LoadModule(library, folder.c_str()));
  EXPECT_EQ(nullptr, library.handle);
  // 243 for the folder, 1 for the backslash and 14 for the name; with the terminator it stays
  // within MAX_PATH. The loader reports the path in upper case.
  const std::string full = "Z:\\" + std::string(240, 'D') + "\\RECBASE640.DLL";  // 258: fits
  EXPECT_NE(std::string::npos, printed.find("<" + full + ">")) << printed;

  // The captured output accumulates, and the checks below compare it from its first character.
  printed.clear();
  const std::string longer = folder + "\\" + std::string(10, 'e');  // the joined path is 268
  EXPECT_EQ(-1, LoadModule(library, longer.c_str()));
  // The message is expected to carry only the first MAX_PATH - 1 characters of the upper-cased
  // path, which leaves room for the terminator.
  const std::string cut = ("Z:\\" + std::string(240, 'D') + "\\" + std::string(10, 'E') +
                           "\\RECBASE640.DLL").substr(0, MAX_PATH - 1);
  EXPECT_EQ("Error: 206 - cannot load dll-module <" + cut + ">\n", printed);

  printed.clear();
  ModuleEntry module = {"Vornhale_R18_x64.arx", nullptr};
  // An arx row fails with -2 and its own wording, where a dll row fails with -1.
  EXPECT_EQ(-2, LoadModule(module, longer.c_str()));
  EXPECT_EQ(0u, printed.find("Error: 206 - cannot load arx-module: Z:\\DDD")) << printed;
  // The cut path plus the fixed text, line break included, accounts for the whole message, so
  // nothing was printed after it.
  EXPECT_EQ(MAX_PATH - 1 + strlen("Error: 206 - cannot load arx-module: \n"), printed.size());
}

TEST_F(LoaderSteps, RootOfADriveGivesASingleBackslash) {
  ModuleEntry library = {"Recbase640.dll", nullptr};
  EXPECT_EQ(-1, LoadModule(library, "C:"));
  EXPECT_NE(std::string::npos, printed.find("cannot load dll-module <C:\\RECBASE640.DLL>")) << printed;
}

TEST_F(LoaderSteps, ModuleFolderOfAMissingModuleIsEmpty) {
  // Filled beforehand, so the empty text checked below must have been written by the call.
  char folder[MAX_PATH] = "junk";
  EXPECT_EQ(-1, GetModuleFolder("NoSuchModule.arx", folder, MAX_PATH));
  EXPECT_STREQ("", folder);
  EXPECT_EQ("Error: Cannot find module handle: NoSuchModule.arx\n", printed);
}

TEST_F(LoaderSteps, ModuleFolderHasNoTrailingBackslash) {
  char folder[MAX_PATH];
  ASSERT_EQ(0, GetModuleFolder("libwin32.so", folder, MAX_PATH));
  EXPECT_EQ(0, strncmp(folder, "Z:\\", 3)) << folder;
  const size_t length = strlen(folder);
  // Stops the test here on a shorter text, because length - 4 below would wrap around.
  ASSERT_GT(length, 3u);
  EXPECT_NE('\\', folder[length - 1]);
  EXPECT_EQ(std::string(folder).substr(length - 4), "\\lib") << folder;
}

// A loader that cannot find its own module builds no path from an empty folder.
TEST_F(LoaderSteps, LoadModulesStopsWhenTheFolderIsUnknown) {
  // The table's own module is not loaded in the test process, so the folder lookup fails before
  // the first row is reached.
  EXPECT_EQ(-1, LoadModules());
  EXPECT_EQ(
      "Error: Cannot find module handle: Vornhale_Load_R18_x64.arx\n"
      "Errors in modules - Application not loaded\n",
      printed);
  EXPECT_EQ(nullptr, g_rows[0].handle);
}

}  // namespace
