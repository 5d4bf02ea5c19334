// Identifiers of the main module's resources.
#pragma once

#define IDD_CALCULATING 1102
#define IDC_CALC_TEXT 102

// The configurator dialog "VORNWEB_WEB" and its icons.
#define IDI_VORNWEB_SMALL 115
#define IDI_VORNWEB_LARGE 118
#define IDC_VORNWEB_BROWSER 1100
#define IDC_VORNWEB_USERCODE 1102
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
