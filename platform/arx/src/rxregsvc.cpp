// Services and the application functions that go through the dynamic linker.
#include "arxruntime.h"

// ---- AcRxService

ACRX_NO_CONS_DEFINE_MEMBERS(AcRxService, AcRxObject)

AcRxService::AcRxService() : m_sysInfo(NULL) {}
// The service owns its info object and deletes it along with itself.
AcRxService::~AcRxService() { delete m_sysInfo; }
AcRxObject* AcRxService::getSysInfo() const { return m_sysInfo; }
void AcRxService::setSysInfo(AcRxObject* sysInfo) {
  // Setting the same object again must change nothing; without this test it would be deleted and
  // then kept as a dangling pointer.
  if (sysInfo == m_sysInfo) return;
  delete m_sysInfo;
  m_sysInfo = sysInfo;
}

namespace {

// Looks the dictionary up on each call and keeps no pointer. NULL stands for a missing registry, a
// missing entry or an object of another class, and the callers need not tell these apart.
AcRxDictionary* Services() {
  AcRxDictionary* registry = arxi::Registry();
  return registry ? AcRxDictionary::cast(registry->at(ACRX_SERVICE_DICTIONARY)) : NULL;
}

// Finds the linker in the registry in the same way. The functions below answer false when there is
// none.
AcRxDynamicLinker* Linker() {
  AcRxDictionary* registry = arxi::Registry();
  return registry ? AcRxDynamicLinker::cast(registry->at(ACRX_DYNAMIC_LINKER)) : NULL;
}

}  // namespace

AcRxDictionary* acrxSysRegistry() { return arxi::Registry(); }

// Registering a name twice gives the same object back, so several modules may register one
// service. An empty or null name is refused.
AcRxObject* acrxRegisterService(const ACHAR* serviceName) {
  AcRxDictionary* services = Services();
  if (services == NULL || serviceName == NULL || serviceName[0] == 0) return NULL;
  if (AcRxObject* known = services->at(serviceName)) return known;
  AcRxService* service = new AcRxService;
  // The name was just found to be free, so atPut has no previous object to hand back.
  services->atPut(serviceName, service);
  return service;
}

bool acrxServiceIsRegistered(const ACHAR* serviceName) {
  AcRxDictionary* services = Services();
  return services != NULL && serviceName != NULL && services->has(serviceName);
}

bool acrxLoadModule(const ACHAR* moduleName, bool printit, bool asCmd) {
  AcRxDynamicLinker* linker = Linker();
  return linker && linker->loadModule(moduleName, printit, asCmd);
}

// Goes through the linker's silent unload, so a refusal shows in the result and the last error.
bool acrxUnloadModule(const ACHAR* moduleName, bool asCmd) {
  AcRxDynamicLinker* linker = Linker();
  return linker && linker->unloadModule(moduleName, asCmd);
}

bool acrxUnlockApplication(void* appId) {
  AcRxDynamicLinker* linker = Linker();
  return linker && linker->unlockApplication(appId);
}

bool acrxLockApplication(void* appId) {
  AcRxDynamicLinker* linker = Linker();
  return linker && linker->lockApplication(appId);
}

// False can also mean that the module is not loaded or that there is no linker.
bool acrxApplicationIsLocked(const ACHAR* modName) {
  AcRxDynamicLinker* linker = Linker();
  return linker && linker->isApplicationLocked(modName);
}

bool acrxRegisterAppMDIAware(void* appId) {
  AcRxDynamicLinker* linker = Linker();
  return linker && linker->registerAppMDIAware(appId);
}

bool acrxRegisterAppNotMDIAware(void* appId) {
  AcRxDynamicLinker* linker = Linker();
  return linker && linker->registerAppNotMDIAware(appId);
}

bool acrxIsAppMDIAware(const ACHAR* moduleName) {
  AcRxDynamicLinker* linker = Linker();
  return linker && linker->isAppMDIAware(moduleName);
}
