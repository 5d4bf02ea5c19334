// Geometry-model library of the HVAC application (Geomkit640.dll): the C interface.
#pragma once

#ifdef GEOMKIT_EXPORTS
#define GMAPI __declspec(dllexport)
#else
#define GMAPI __declspec(dllimport)
#endif
