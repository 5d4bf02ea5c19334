// The configurator dialog: the web configurator shown modally, its result read on OK.
#pragma once

#include <windows.h>

#include <string>

class ZvConn;
struct ConfiguratorSettings;

// 0 when a product was chosen and its result read; -1 when the dialog was cancelled or cannot be
// shown. In local-data mode (an "output.xml" in the local data folder) no dialog is shown and
// the result of reading that file is returned.
int RunConfiguratorDialog(HWND parent, ZvConn* session);

// The dialog procedure of the template "VORNWEB_WEB"; its parameter is the settings record.
INT_PTR CALLBACK ConfiguratorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Places the controls for a client area of `width` x `height` pixels (0: measured).
void LayoutConfiguratorDialog(HWND window, int width, int height);

// The configurator page's address with the session and the network's figures in its query.
std::string ComposeConfiguratorUrl(const ConfiguratorSettings& settings);
