// Geometry models of the HVAC application. The model functions join this library as the
// plug-in starts to build symbols.
#include <windows.h>

#include "geomkit.h"
