// The drawing object "ZentComSrv.Drawing" (IDrawing): clients bind to it and call nothing on it.
#pragma once

#include <ZentComSrv.h>

namespace zent {

// Made with one reference, which the caller owns.
ZENTCOMSRVLib::IDrawing* CreateDrawingObject();

}  // namespace zent
