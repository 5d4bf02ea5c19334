// The COM library header that Windows code includes.
#pragma once

#include "combaseapi.h"

// CoInitialize enters a single-threaded apartment, like CoInitializeEx(NULL, COINIT_APARTMENTTHREADED).
WIN32API HRESULT WINAPI CoInitialize(LPVOID pvReserved);
