#include "ZV_Conn.h"

#include <stdio.h>
#include <string.h>

#include <recbase.h>

#include "../loader/ModuleLoader.h"
#include "ModuleInfo.h"
#include "Util/Diag.h"

ZvConn::ZvConn() {
  workFolder[0] = '\0';
  localDataFolder[0] = '\0';
  rbsetwarningmode(0);
  // Errors and warnings go to the debug log only; the user sees what the steps print.
  DiagSetFlags(0x1081, 0x1081, 0x3080, 0x0080);
  char folder[MAX_PATH];
  GetModuleFolder(MainModuleFileName(), folder, MAX_PATH - 1);
  const std::string local = std::string(folder) + "/" + "Vornweb";
  // A folder too long for the field leaves it empty rather than naming another folder.
  if (local.size() < sizeof localDataFolder) memcpy(localDataFolder, local.c_str(), local.size() + 1);
}

ZvConn::~ZvConn() { ZvConn::Disconnect(); }

int ZvConn::Disconnect() { return 0; }
