// The system registry's entries, services and the application functions of the dynamic linker.
#pragma once

#include "rxdict.h"
#include "rxdlinkr.h"
#include "rxsrvice.h"

// Keys of the system registry.
#define ACRX_COMMAND_DOCK ACRX_T("ACAD_REGISTERED_COMMANDS")
#define ACRX_SERVICE_DICTIONARY ACRX_T("ServiceDictionary")
#define ACRX_DYNAMIC_LINKER ACRX_T("DynamicLinker")

#define acrxServiceDictionary AcRxDictionary::cast(acrxSysRegistry()->at(ACRX_SERVICE_DICTIONARY))
#define acrxDynamicLinker AcRxDynamicLinker::cast(acrxSysRegistry()->at(ACRX_DYNAMIC_LINKER))

// Adds a new service under that name to the service dictionary, which owns it, and returns it;
// returns the service already registered under that name, if any.
ACBASE_PORT AcRxObject* acrxRegisterService(const ACHAR* serviceName);
ACBASE_PORT bool acrxServiceIsRegistered(const ACHAR* serviceName);

ACBASE_PORT bool acrxLoadModule(const ACHAR* moduleName, bool printit, bool asCmd = false);
ACBASE_PORT bool acrxUnloadModule(const ACHAR* moduleName, bool asCmd = false);
ACBASE_PORT bool acrxUnlockApplication(void* appId);
ACBASE_PORT bool acrxLockApplication(void* appId);
ACBASE_PORT bool acrxApplicationIsLocked(const ACHAR* modName);
ACBASE_PORT bool acrxRegisterAppMDIAware(void* appId);
ACBASE_PORT bool acrxRegisterAppNotMDIAware(void* appId);
ACBASE_PORT bool acrxIsAppMDIAware(const ACHAR* moduleName);
