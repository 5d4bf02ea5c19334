// The loader's table: the host's two libraries, then the main module of the same release.
#include "ModuleLoader.h"

namespace {
ModuleEntry g_rows[3] = {
    {"Recbase640.dll", nullptr},
    {"Geomkit640.dll", nullptr},
    {"Vornhale_R18_x64.arx", nullptr},
};
char g_ownFileName[80] = "Vornhale_Load_R18_x64.arx";
ModuleTable g_table = {g_ownFileName, g_rows, 3, true, false};
}  // namespace

ModuleTable& ThisModuleTable() { return g_table; }
