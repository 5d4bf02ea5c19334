#include "ZV_Conn.h"

#include <bcrypt.h>
#include <io.h>
#include <stdio.h>
#include <string.h>

#include <recbase.h>

#include "ModuleLoader.h"
#include "ModuleInfo.h"
#include "ReportException.h"
#include "Util/Diag.h"
#include "Util/FileUtils.h"
#include "Util/MD5.h"
#include "Util/TextConv.h"
#include "VornTitle.h"

namespace {

const char kDocumentName[] = "VornhaleZentivo";
const int kMinimumHostVersion = 20091200;

void PrintNotLoaded() { CmdPrintf("\n%s: Can not start application, Zentivo is not loaded.\n", VORN_TITLE); }

}  // namespace

ZvConn::ZvConn() : document(kDocumentName), device(nullptr), oleInitialized(false) {
  workFolder[0] = '\0';
  localDataFolder[0] = '\0';
  rbsetwarningmode(0);
  // Errors and warnings go to the debug log only; the user sees what the steps print.
  DiagSetFlags(0x1081, 0x1081, 0x3080, 0x0080);
  char folder[MAX_PATH];
  // Without the module's folder there is no local data folder (a bare "/Vornweb" would name the
  // root of the drive).
  if (GetModuleFolder(MainModuleFileName(), folder, MAX_PATH - 1) != 0 || folder[0] == '\0') return;
  const std::string local = std::string(folder) + "/" + "Vornweb";
  // A folder too long for the field leaves it empty rather than naming another folder.
  if (local.size() < sizeof localDataFolder) memcpy(localDataFolder, local.c_str(), local.size() + 1);
}

ZvConn::~ZvConn() { ZvConn::Disconnect(); }

int ZvConn::Initialize(const char* name) {
  int result = -1;
  try {
    commandName = name != nullptr ? name : "";
    result = Connect();
    if (result < 0) {
      PrintNotLoaded();
      return result;
    }
    SetLogFlags(true, true, false);
    if (!IsProjectOpen(kMinimumHostVersion)) {
      result = -1;
      PrintNotLoaded();
      return result;
    }
    result = 0;
    // The configurator dialog's browser needs OLE on this thread.
    oleInitialized = SUCCEEDED(OleInitialize(nullptr));
    if (sessionId.empty() && MakeSessionId() != 0) {
      // The id is all that guards the configurator's result address: no guessable fallback.
      result = -1;
      throw std::string("The system's random number generator failed; no session id could be made.");
    }
    ChooseWorkFolder();
    ticpp::Element root(kDocumentName);
    document.LinkEndChild(&root);
    device = nullptr;
    return 0;
  } catch (...) {
    ReportException("Failed to initialize application. Zentivo is not loaded.", "ZV_Conn", 177,
                    "ZvConn::Initialize");
    return result;
  }
}

int ZvConn::Disconnect() {
  if (oleInitialized) {
    OleUninitialize();
    oleInitialized = false;
  }
  ZVComUtils::Disconnect();
  // The local data folder is never removed; a temporary folder goes once (a later folder of the
  // same name is not this session's).
  if (workFolder[0] != '\0' && !WorksInLocalDataFolder()) {
    RemoveFolderTree(workFolder);
    workFolder[0] = '\0';
  }
  device = nullptr;
  return 0;
}

bool ZvConn::WorksInLocalDataFolder() const { return strcmp(workFolder, localDataFolder) == 0; }

int ZvConn::MakeSessionId() {
  // The tick count alone could be guessed; 16 bytes of the system's random source cannot.
  unsigned char data[16 + 16];
  const int tickLength = snprintf(reinterpret_cast<char*>(data), 16, "%d", static_cast<int>(GetTickCount()));
  if (tickLength <= 0 || tickLength >= 16) return -1;
  if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, data + tickLength, 16, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    return -1;
  }
  char hex[33];
  const int made = MD5HexString(hex, sizeof hex, data, static_cast<size_t>(tickLength) + 16);
  memset(data, 0, sizeof data);
  if (made != 0) return -1;
  sessionId = hex;
  return 0;
}

void ZvConn::ChooseWorkFolder() {
  workFolder[0] = '\0';
  if (localDataFolder[0] != '\0' && _access(localDataFolder, 0) == 0) {
    memcpy(workFolder, localDataFolder, strlen(localDataFolder) + 1);
    return;
  }
  char temp[MAX_PATH];
  const DWORD length = GetTempPathA(MAX_PATH, temp);
  if (length == 0 || length >= MAX_PATH) return;
  char name[MAX_PATH];
  if (GetTempFileNameA(temp, "Vornweb", 0, name) == 0) return;
  // The name's file makes way for the folder; one that will not go is not left behind either.
  if (!DeleteFileRetrying(name)) return;
  // Only a folder made here may be removed at the end, so a failure leaves the field empty.
  if (!CreateDirectoryA(name, nullptr)) return;
  memcpy(workFolder, name, strlen(name) + 1);
}
