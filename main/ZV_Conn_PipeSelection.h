// The return-pipe step of the expansion-vessel command: the pick, and the network figures written
// to the session document's `pipe` element.
#pragma once

#include <windows.h>

#include "Lib/ticpp.h"

class ZvConn;

// Lets the person pick the return pipe and writes network_volume_l, temp_supply_c, temp_return_c,
// liquid_name and network_height_m. 0 when all five are written; -1 when the pick was ended (or
// something failed before the liquid was known); the nonzero result of the calculation-database
// request when the host could not write it.
int SelectPipe(ZvConn& session);

// The highest point of the system in the calculation database at `databasePath` (millimetres),
// its records' floors looked up in `floors`; 0.0 when no record gives one. Throws a character
// string when the database cannot be opened.
double GetSystemHeight(const char* databasePath, const ticpp::Element* floors);

// The dialog shown while the host writes the calculation database.
INT_PTR CALLBACK CalculatingDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
