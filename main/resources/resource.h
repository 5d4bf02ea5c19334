// Identifiers of the main module's resources.
#pragma once

#define IDD_CALCULATING 1102
#define IDC_CALC_TEXT 102
