// Entry point of the main module: registers the commands and the service, removes them again.
#include <windows.h>

#include <aced.h>
#include <rxregsvc.h>

#include "ModuleLoader.h"
#include "Commands.h"
#include "InsertionQueue.h"
#include "Util/TextConv.h"

const char kCommandGroup[] = "VORN_CMDS";
const char kServiceName[] = "VORN";

namespace {
// Null when the registry has no command stack, which is why both users test the result.
AcEdCommandStack* CommandStack() {
  return AcEdCommandStack::cast(acrxSysRegistry()->at(ACRX_COMMAND_DOCK));
}

// The same text serves as global and local command name. Without a stack or a wide group name the
// command is silently left out.
void AddCommand(const ACHAR* name, AcRxFunctionPtr function) {
  AcEdCommandStack* stack = CommandStack();
  ScopedBstr group(kCommandGroup);
  if (stack != nullptr && group.Get() != nullptr)
    stack->addCommand(group.Get(), name, name, ACRX_CMD_MODAL, function);
}

void RemoveCommandsAndService() {
  if (AcEdCommandStack* stack = CommandStack()) {
    ScopedBstr group(kCommandGroup);
    if (group.Get() != nullptr) stack->removeGroup(group.Get());
  }
  if (AcRxDictionary* services = AcRxDictionary::cast(acrxSysRegistry()->at(ACRX_SERVICE_DICTIONARY))) {
    ScopedBstr service(kServiceName);
    // The dictionary hands back the object it removes, and it is deleted here; deleting null has
    // no effect.
    if (service.Get() != nullptr) delete services->remove(service.Get());
  }
}
}  // namespace

void RegisterCommands() {
  AddCommand(ACRX_T("VORN_expves"), InsertExpansionVessel);
  AddCommand(ACRX_T("VORN_deaer"), InsertDeaerationSystem);
  ScopedBstr service(kServiceName);
  if (service.Get() != nullptr) acrxRegisterService(service.Get());
}

extern "C" __declspec(dllexport) AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* pkt) {
  switch (msg) {
    case AcRx::kInitAppMsg: {
      RegisterCommands();
      if (LoadModules() != 0) return AcRx::kRetError;
      acrxUnlockApplication(pkt);
      AcRxDynamicLinker* linker = AcRxDynamicLinker::cast(acrxSysRegistry()->at(ACRX_DYNAMIC_LINKER));
      if (linker != nullptr) linker->registerAppMDIAware(pkt);
      return AcRx::kRetOK;
    }
    case AcRx::kUnloadAppMsg:
      InsertionQueue::Stop();
      UnloadModules();
      RemoveCommandsAndService();
      return AcRx::kRetOK;
    default:
      return AcRx::kRetOK;
  }
}
