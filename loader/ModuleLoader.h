// Loads the modules of a table from the folder of the module that carries the table.
#pragma once

#include <windows.h>

struct ModuleEntry {
  char name[48];   // file name, without folder
  HMODULE handle;  // set when loaded as a library; stays 0 for an ObjectARX module
};

// What differs between the loader and the main module, which carries the same steps.
struct ModuleTable {
  const char* ownFileName;     // the file name under which the module finds its own handle
  ModuleEntry* rows;           // walked in index order
  int count;
  bool printsProgress;         // the loader prints its progress and its folder errors
  bool setsCurrentDirectory;   // the main module makes its folder the current directory
};

// The table of the module this code is linked into.
ModuleTable& ThisModuleTable();

// The folder (no trailing backslash) of the loaded module `moduleFileName`. 0, or -1 with an
// empty folder.
int GetModuleFolder(const char* moduleFileName, char* folder, int size);

// 0 loaded; -1 the library cannot be loaded; -2 the ObjectARX module cannot be loaded.
int LoadModule(ModuleEntry& entry, const char* folder);

// 0 when every row is loaded; -1 when one failed (what was loaded has been freed again).
int LoadModules();

// Frees the libraries that LoadModules loaded; ObjectARX modules stay loaded.
void UnloadModules();
