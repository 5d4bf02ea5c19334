// OLE: COM, automation and the per-thread OLE initialisation.
#pragma once

#include "oaidl.h"
#include "objbase.h"
#include "oleactive.h"
#include "oleauto.h"

// Counted per thread on top of CoInitializeEx in a single-threaded apartment: S_OK the first
// time, S_FALSE when COM is already initialised on the thread, RPC_E_CHANGED_MODE in a
// multithreaded one. Each success needs one OleUninitialize.
WIN32API HRESULT WINAPI OleInitialize(LPVOID pvReserved);
WIN32API void WINAPI OleUninitialize(void);
