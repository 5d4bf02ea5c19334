// Share flags of the C run-time (_SH_DENYNO, ...) for _fsopen and _sopen.
#pragma once

#include "win32crt.h"
