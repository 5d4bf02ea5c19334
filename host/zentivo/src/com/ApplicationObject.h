// The application object "ZentComSrv.Zentivo": IZentivo200805, IZentivo201011 and
// IZentivoLatest over the running host's state. Which of the newer interfaces it answers for is
// a setting of the host.
#pragma once

#include <ZentComSrv.h>

namespace zent {

class ZentivoHost;

// Made with one reference, which the caller owns.
ZENTCOMSRVLib::IZentivoLatest* CreateApplicationObject(ZentivoHost& host);

}  // namespace zent
