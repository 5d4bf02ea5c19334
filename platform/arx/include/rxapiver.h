// What every module exports: its entry point and the release of the ObjectARX interface that it
// was built for. The runtime loads modules built for the releases it accepts (18 and 19).
#pragma once

#include "rxdefs.h"

#define ACRX_API_VERSION_R18 18
#define ACRX_API_VERSION_R19 19

extern "C" __declspec(dllexport) int acrxGetApiVersion();
extern "C" __declspec(dllexport) AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* pkt);
