// The configurator dialog: the web configurator shown modally, its result read on OK.
#pragma once

#include <windows.h>

class ZvConn;

// 0 when a product was chosen and its result read; -1 when the dialog was cancelled or cannot be
// shown. In local-data mode (an "output.xml" in the local data folder) no dialog is shown and
// the result of reading that file is returned.
int RunConfiguratorDialog(HWND parent, ZvConn* session);
