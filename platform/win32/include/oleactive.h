// The running object table as automation reaches it: an application publishes its object for
// a class and clients of the same process find it by that class.
#pragma once

#include "unknwn.h"
#include "windef.h"

#define ACTIVEOBJECT_STRONG 0x0
#define ACTIVEOBJECT_WEAK 0x1

// A strong registration holds a reference until it is revoked (or the process ends); a weak one
// holds none, so the object must revoke it before it goes away. Registration numbers are never 0.
WIN32API HRESULT WINAPI RegisterActiveObject(IUnknown* punk, REFCLSID rclsid, DWORD dwFlags, DWORD* pdwRegister);
WIN32API HRESULT WINAPI RevokeActiveObject(DWORD dwRegister, void* pvReserved);
WIN32API HRESULT WINAPI GetActiveObject(REFCLSID rclsid, void* pvReserved, IUnknown** ppunk);
