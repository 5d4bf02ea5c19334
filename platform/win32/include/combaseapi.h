// The COM library: apartments, activation of classes, GUID texts and the task allocator.
#pragma once

#include "guiddef.h"
#include "unknwn.h"
#include "windef.h"
#include "winerror.h"

// COM results.
#ifndef CO_E_NOTINITIALIZED
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0L)
#endif
#ifndef CO_E_ALREADYINITIALIZED
#define CO_E_ALREADYINITIALIZED ((HRESULT)0x800401F1L)
#endif
#ifndef CO_E_CLASSSTRING
#define CO_E_CLASSSTRING ((HRESULT)0x800401F3L)
#endif
#ifndef CO_E_IIDSTRING
#define CO_E_IIDSTRING ((HRESULT)0x800401F4L)
#endif
#ifndef CO_E_DLLNOTFOUND
#define CO_E_DLLNOTFOUND ((HRESULT)0x800401F8L)
#endif
#ifndef CO_E_ERRORINDLL
#define CO_E_ERRORINDLL ((HRESULT)0x800401F9L)
#endif
#ifndef CO_E_SERVER_EXEC_FAILURE
#define CO_E_SERVER_EXEC_FAILURE ((HRESULT)0x80080005L)
#endif
#ifndef CLASS_E_NOAGGREGATION
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#endif
#ifndef CLASS_E_CLASSNOTAVAILABLE
#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111L)
#endif
#ifndef REGDB_E_READREGDB
#define REGDB_E_READREGDB ((HRESULT)0x80040150L)
#endif
#ifndef REGDB_E_WRITEREGDB
#define REGDB_E_WRITEREGDB ((HRESULT)0x80040151L)
#endif
#ifndef REGDB_E_KEYMISSING
#define REGDB_E_KEYMISSING ((HRESULT)0x80040152L)
#endif
#ifndef REGDB_E_CLASSNOTREG
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#endif
#ifndef MK_E_UNAVAILABLE
#define MK_E_UNAVAILABLE ((HRESULT)0x800401E3L)
#endif
#ifndef MK_S_MONIKERALREADYREGISTERED
#define MK_S_MONIKERALREADYREGISTERED ((HRESULT)0x000401E7L)
#endif
#ifndef RPC_E_CHANGED_MODE
#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106L)
#endif
#ifndef RPC_E_WRONG_THREAD
#define RPC_E_WRONG_THREAD ((HRESULT)0x8001010EL)
#endif
#ifndef NOERROR
#define NOERROR 0
#endif

typedef enum tagCOINIT {
  COINIT_MULTITHREADED = 0x0,
  COINIT_APARTMENTTHREADED = 0x2,
  COINIT_DISABLE_OLE1DDE = 0x4,
  COINIT_SPEED_OVER_MEMORY = 0x8
} COINIT;

typedef enum tagCLSCTX {
  CLSCTX_INPROC_SERVER = 0x1,
  CLSCTX_INPROC_HANDLER = 0x2,
  CLSCTX_LOCAL_SERVER = 0x4,
  CLSCTX_INPROC_SERVER16 = 0x8,
  CLSCTX_REMOTE_SERVER = 0x10,
  CLSCTX_INPROC_HANDLER16 = 0x20,
  CLSCTX_NO_CODE_DOWNLOAD = 0x400,
  CLSCTX_NO_CUSTOM_MARSHAL = 0x1000,
  CLSCTX_ENABLE_CODE_DOWNLOAD = 0x2000,
  CLSCTX_NO_FAILURE_LOG = 0x4000,
  CLSCTX_DISABLE_AAA = 0x8000,
  CLSCTX_ENABLE_AAA = 0x10000,
  CLSCTX_FROM_DEFAULT_CONTEXT = 0x20000,
  CLSCTX_ACTIVATE_32_BIT_SERVER = 0x40000,
  CLSCTX_ACTIVATE_64_BIT_SERVER = 0x80000
} CLSCTX;
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

// Names a remote machine; only in-process servers exist here, so it is ignored.
typedef struct _COSERVERINFO {
  DWORD dwReserved1;
  LPWSTR pwszName;
  void* pAuthInfo;
  DWORD dwReserved2;
} COSERVERINFO;

// Apartments. The first CoInitializeEx of a thread gives S_OK, later ones of the same model give
// S_FALSE, and another model gives RPC_E_CHANGED_MODE; each success needs one CoUninitialize.
WIN32API HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
WIN32API void WINAPI CoUninitialize(void);

// Activation of in-process servers registered under HKEY_CLASSES_ROOT\CLSID.
WIN32API HRESULT WINAPI CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid,
                                         LPVOID* ppv);
WIN32API HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                                         LPVOID* ppv);
// Unloads the server modules whose DllCanUnloadNow allows it.
WIN32API void WINAPI CoFreeUnusedLibraries(void);

// Programmatic identifiers (HKEY_CLASSES_ROOT\<ProgID>\CLSID and HKEY_CLASSES_ROOT\CLSID\{...}\ProgID).
WIN32API HRESULT WINAPI CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
WIN32API HRESULT WINAPI ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);

// GUID texts in the form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
WIN32API HRESULT WINAPI CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
WIN32API HRESULT WINAPI IIDFromString(LPCOLESTR lpsz, LPIID lpiid);
WIN32API HRESULT WINAPI StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz);
WIN32API HRESULT WINAPI StringFromIID(REFIID rclsid, LPOLESTR* lplpsz);
WIN32API int WINAPI StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
WIN32API HRESULT WINAPI CoCreateGuid(GUID* pguid);

// The task allocator: memory that COM callers and servers hand to each other.
WIN32API LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb);
WIN32API LPVOID WINAPI CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
WIN32API void WINAPI CoTaskMemFree(LPVOID pv);
