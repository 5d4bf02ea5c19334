// The editor: command stack, command-line functions and the application's main window.
#pragma once

#include "accmd.h"
#include "adslib.h"

// The CAD application's main window.
ACCORE_PORT HWND adsw_acadMainWnd();
