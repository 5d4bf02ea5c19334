/*
 * Loads the rows of the module table in index order from the folder where the table's own module
 * lies. LoadModules gets that folder from GetModuleFolder, hands it with each row to LoadModule,
 * and at the first failure calls UnloadModules and gives up. The handles in the rows are the
 * shared state: LoadModule sets them for libraries, and UnloadModules frees and clears them.
 */
#include "ModuleLoader.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include <aced.h>

#include "TextConv.h"

namespace {
const char kTitle[] = "Vornhale Zentivo plugin";
}

int GetModuleFolder(const char* moduleFileName, char* folder, int size) {
  const bool verbose = ThisModuleTable().printsProgress;
  if (folder == nullptr || size <= 0) return -1;
  folder[0] = '\0';
  HMODULE module = moduleFileName != nullptr ? GetModuleHandleA(moduleFileName) : nullptr;
  if (module == nullptr) {
    if (verbose) CmdPrintf("Error: Cannot find module handle: %s\n", moduleFileName ? moduleFileName : "");
    return -1;
  }
  const DWORD length = GetModuleFileNameA(module, folder, static_cast<DWORD>(size));
  if (length == 0) {
    folder[0] = '\0';
    if (verbose) {
      CmdPrintf("Error: Cannot get modulename: %s\n", moduleFileName);
      CmdPrintf("Error: Cannot find module handle: %s\n", moduleFileName);
    }
    return -1;
  }
  // A path that fills the buffer may come back without a terminator, which strlen below needs.
  folder[size - 1] = '\0';
  // Cut at the last backslash, which goes too.
  for (int i = static_cast<int>(strlen(folder)) - 1; i >= 0; --i) {
    const bool separator = folder[i] == '\\';
    // Clears from the end up to and including the backslash: C:\host\a.arx becomes C:\host, and
    // C:\a.arx becomes C:, to which LoadModule adds the backslash again.
    folder[i] = '\0';
    if (separator) break;
  }
  return 0;
}

int LoadModule(ModuleEntry& entry, const char* folder) {
  std::string whole = std::string(folder != nullptr ? folder : "") + "\\" + entry.name;
  // MAX_PATH counts the terminator, so with its value of 260 a path of 259 characters fits and one
  // of 260 does not.
  const bool fits = whole.size() < MAX_PATH;
  // A path that does not fit is a load error of its row, printed cut to fit the line.
  char path[MAX_PATH];
  snprintf(path, sizeof path, "%s", whole.c_str());
  _strupr(path);
  _strupr(&whole[0]);
  // Searches the uncut text, as a shortened path may have lost its extension; the upper-casing
  // above lets .arx match.
  const bool isArx = strstr(whole.c_str(), ".ARX") != nullptr;

  if (isArx) {
    int result = -1;
    if (fits) {
      ScopedBstr wide(path);
      result = wide.Get() != nullptr ? acedArxLoad(wide.Get()) : -1;
    } else {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
    }
    // Success is a positive code; the preset -1 covers a path that is too long or could not be
    // converted.
    if (result > 0) return 0;
    const DWORD error = GetLastError();
    CmdPrintf("Error: %d - cannot load arx-module: %s\n", static_cast<int>(error), path);
    return -2;
  }
  entry.handle = nullptr;
  if (fits)
    entry.handle = LoadLibraryA(path);
  else
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
  if (entry.handle != nullptr) return 0;
  const DWORD error = GetLastError();
  CmdPrintf("Error: %d - cannot load dll-module <%s>\n", static_cast<int>(error), path);
  return -1;
}

int LoadModules() {
  ModuleTable& table = ThisModuleTable();
  char folder[MAX_PATH];
  const int found = GetModuleFolder(table.ownFileName, folder, MAX_PATH);
  if (table.setsCurrentDirectory && found == 0) SetCurrentDirectoryA(folder);
  if (found != 0 && table.count > 0) {
    // Paths built from an empty folder would load libraries from the root of the drive.
    CmdPrintf("Errors in modules - Application not loaded\n");
    UnloadModules();
    return -1;
  }
  for (int i = 0; i < table.count; ++i) {
    if (table.printsProgress) CmdPrintf("module: %s\n", table.rows[i].name);
    if (LoadModule(table.rows[i], folder) != 0) {
      CmdPrintf("Errors in modules - Application not loaded\n");
      UnloadModules();
      return -1;
    }
  }
  if (table.printsProgress) CmdPrintf("\n%s successfully loaded.\n", kTitle);
  return 0;
}

void UnloadModules() {
  ModuleTable& table = ThisModuleTable();
  for (int i = 0; i < table.count; ++i) {
    ModuleEntry& row = table.rows[i];
    if (row.handle != nullptr && strstr(row.name, ".ARX") == nullptr) {
      FreeLibrary(row.handle);
      // Clearing the handle keeps a second call, such as the unload message after a failed load,
      // from freeing the library twice.
      row.handle = nullptr;
    }
  }
}
