// The main module carries the loader's steps with an empty table: its load step makes its own
// folder the current directory and loads nothing.
#include "ModuleLoader.h"
#include "ModuleInfo.h"

namespace {
ModuleTable g_table = {nullptr, nullptr, 0, false, true};
}

ModuleTable& ThisModuleTable() {
  g_table.ownFileName = MainModuleFileName();
  return g_table;
}
