// Entry point of the loader module.
#include <windows.h>

#include <rxregsvc.h>
#include <rxapiver.h>

#include "ModuleLoader.h"

extern "C" __declspec(dllexport) int acrxGetApiVersion() { return 18; }

extern "C" __declspec(dllexport) AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* pkt) {
  switch (msg) {
    case AcRx::kInitAppMsg: {
      LoadModules();
      // The loader stays loaded even when a module failed, so it can be unloaded again.
      acrxUnlockApplication(pkt);
      AcRxDynamicLinker* linker = AcRxDynamicLinker::cast(acrxSysRegistry()->at(ACRX_DYNAMIC_LINKER));
      if (linker != nullptr) linker->registerAppMDIAware(pkt);
      break;
    }
    case AcRx::kUnloadAppMsg:
      UnloadModules();
      break;
    default:
      break;
  }
  return AcRx::kRetOK;
}
