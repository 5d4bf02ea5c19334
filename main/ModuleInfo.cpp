// Compiled once per CAD release with VORN_ARX_RELEASE and VORN_MODULE_FILE_NAME set by the build.
#include <windows.h>

#include <rxapiver.h>

#include "ModuleInfo.h"

const char* MainModuleFileName() { return VORN_MODULE_FILE_NAME; }

extern "C" __declspec(dllexport) int acrxGetApiVersion() { return VORN_ARX_RELEASE; }
