// Entry point of Zentivo.arx: starts OLE, registers and publishes the automation server over the
// model of the open drawing, and adds the stand-in's commands; follows the drawing when it is
// saved (under another name too) and writes the project with it; undoes it all when unloaded.
#include <windows.h>
#include <ole2.h>

#include <aced.h>
#include <acutads.h>
#include <dbapserv.h>
#include <dbmain.h>
#include <rxapiver.h>
#include <rxregsvc.h>

#include <memory>
#include <string>

#include "ArxDrawingReader.h"
#include "ComRegistration.h"
#include "ComServer.h"
#include "ComText.h"
#include "HostSettings.h"
#include "InsertCommand.h"
#include "PrintCommand.h"
#include "WindowsPath.h"
#include "ZentivoHost.h"

namespace {

const ACHAR kCommandGroup[] = ACRX_T("ZENTIVO_CMDS");
const char kModuleFileName[] = "Zentivo.arx";
const char kDictionaryFileName[] = "ZentDUC.ddq";

std::unique_ptr<zent::ZentivoHost> g_host;
bool g_oleStarted = false;

void Report(const std::string& sentence) { acutPrintf(ACRX_T("\nZentivo: %hs\n"), sentence.c_str()); }

void ZentAtt() {
  if (g_host) zent::PrintAttribute(*g_host);
}

void ZentOtpx() {
  if (g_host) zent::PlaceComponent(*g_host);
}

bool IsOpenDrawing(AcDbDatabase* db) { return db != nullptr && db == acdbHostApplicationServices()->workingDatabase(); }

// Saving the open drawing. Under another name it takes its entry in the project along, and in
// another folder it must name the project from there; the project is written once the drawing
// is, so that it never names a file that was not written.
class SaveReactor : public AcEditorReactor {
 public:
  void beginSave(AcDbDatabase* db, const ACHAR* intendedName) override {
    m_restore = false;
    if (!g_host || !IsOpenDrawing(db) || intendedName == nullptr) return;
    try {
      std::string name;
      if (!g_host->ProjectNameForSave(zent::WideToAnsi(intendedName), name)) return;
      ACHAR* old = nullptr;
      if (db->getProjectName(old) != Acad::eOk) return;
      m_oldName = old != nullptr ? old : ACRX_T("");
      if (old != nullptr) acutDelString(old);
      BSTR wide = zent::AnsiToBstr(name);
      if (wide == nullptr) return;
      m_restore = db->setProjectName(wide) == Acad::eOk;
      SysFreeString(wide);
    } catch (...) {
      Report("The drawing's project name cannot be set for its new folder.");
    }
  }
  void saveComplete(AcDbDatabase* db, const ACHAR*) override {
    m_restore = false;
    if (!g_host || !IsOpenDrawing(db)) return;
    try {
      std::string sentence;
      g_host->DrawingSaved(sentence);
      if (!sentence.empty()) Report(sentence);
    } catch (...) {
      Report("The project cannot be brought up to date with the saved drawing.");
    }
  }
  void abortSave(AcDbDatabase* db) override {
    if (m_restore && IsOpenDrawing(db)) db->setProjectName(m_oldName.c_str());
    m_restore = false;
  }

 private:
  bool m_restore = false;
  std::basic_string<ACHAR> m_oldName;
};

SaveReactor g_saveReactor;

std::string OwnPath(void* appId) {
  char path[MAX_PATH] = "";
  if (HMODULE self = GetModuleHandleA(kModuleFileName))
    if (GetModuleFileNameA(self, path, MAX_PATH) > 0) return path;
  // Renamed: the dynamic linker knows the path it loaded.
  AcRxDynamicLinker* linker = acrxDynamicLinker;
  const ACHAR* loaded = linker != nullptr ? linker->getModuleFileName(appId) : nullptr;
  return loaded != nullptr ? zent::WideToAnsi(loaded) : "";
}

void Shutdown() {
  if (AcEdCommandStack* stack = acedRegCmds) stack->removeGroup(kCommandGroup);
  if (AcEditor* editor = acedEditor) editor->removeReactor(&g_saveReactor);
  zent::StopComServer();
  g_host.reset();
  if (g_oleStarted) OleUninitialize();
  g_oleStarted = false;
}

AcRx::AppRetCode Start(void* appId) {
  const HRESULT ole = OleInitialize(nullptr);
  if (FAILED(ole)) {
    Report("OLE cannot be initialised on this thread; the automation server is not started.");
    return AcRx::kRetError;
  }
  g_oleStarted = true;
  g_host = std::make_unique<zent::ZentivoHost>(zent::ReadHostSettings(), std::make_unique<zent::ArxDrawingReader>(),
                                               Report);
  g_host->Reload();
  std::string error;
  const std::string path = OwnPath(appId);
  // Calculation databases are written with the dictionary installed beside the module.
  g_host->SetCalculationDictionary(zent::FolderOf(path) + kDictionaryFileName);
  if (path.empty() || !zent::RegisterComClasses(path, error) || !zent::StartComServer(*g_host, error)) {
    Report("The automation server cannot be started: " + (path.empty() ? "the module's path is unknown" : error) + ".");
    Shutdown();
    return AcRx::kRetError;
  }
  if (AcEdCommandStack* stack = acedRegCmds) {
    stack->addCommand(kCommandGroup, ACRX_T("ZENTATT"), ACRX_T("ZENTATT"), ACRX_CMD_MODAL, ZentAtt);
    stack->addCommand(kCommandGroup, ACRX_T("ZENTOTPX"), ACRX_T("ZENTOTPX"), ACRX_CMD_MODAL, ZentOtpx);
  }
  if (AcEditor* editor = acedEditor) editor->addReactor(&g_saveReactor);
  acrxUnlockApplication(appId);
  acrxRegisterAppMDIAware(appId);
  return AcRx::kRetOK;
}

}  // namespace

extern "C" __declspec(dllexport) int acrxGetApiVersion() { return ACRX_API_VERSION_R19; }

extern "C" __declspec(dllexport) AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* pkt) {
  switch (msg) {
    case AcRx::kInitAppMsg:
      return Start(pkt);
    case AcRx::kUnloadAppMsg:
      Shutdown();
      return AcRx::kRetOK;
    default:
      return AcRx::kRetOK;
  }
}
