// Record-database library of the HVAC application (Recbase640.dll): the C interface.
#pragma once

#ifdef RECBASE_EXPORTS
#define RBAPI __declspec(dllexport)
#else
#define RBAPI __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Switches the library's warning messages on (non-zero) or off (0). Returns the previous mode.
RBAPI int rbsetwarningmode(int mode);

#ifdef __cplusplus
}
#endif
