// The dynamic linker: loads and unloads ObjectARX modules and keeps the record of each loaded
// application. The appId (pkt) that a module receives in acrxEntryPoint is that record.
#pragma once

#include "rxobject.h"

class ACBASE_PORT AcRxDynamicLinker : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcRxDynamicLinker);

  ~AcRxDynamicLinker() override;

  // Loads the module (a Windows path) and sends it kInitAppMsg. With printit, a failure is
  // reported on the command line as a sentence.
  bool loadModule(const ACHAR* fileName, bool printit, bool asCmd = false);
  // Sends kUnloadAppMsg and unloads the module; refused for a locked application. fileName is
  // the path or the file name of the module, with or without its extension, in any letter case.
  bool unloadModule(const ACHAR* fileName, bool asCmd = false);

  // An application is locked (cannot be unloaded) until it unlocks itself.
  bool unlockApplication(void* appId);
  bool lockApplication(void* appId);
  bool isApplicationLocked(const ACHAR* modName) const;

  bool registerAppMDIAware(void* appId);
  bool registerAppNotMDIAware(void* appId);
  bool isAppMDIAware(const ACHAR* moduleName) const;

  // The module handle (the HINSTANCE) of a loaded application, or NULL.
  void* getModuleHandle(const ACHAR* modName) const;
  // The Windows path of the application of that appId, or NULL.
  const ACHAR* getModuleFileName(void* appId) const;

 private:
  friend struct ArxRuntime;
  AcRxDynamicLinker();
  AcRxDynamicLinker(const AcRxDynamicLinker&) = delete;
  AcRxDynamicLinker& operator=(const AcRxDynamicLinker&) = delete;
};
