// Length-prefixed strings (BSTR): a 32-bit byte count precedes the characters, which are always
// terminated by a null character that the count does not include.
#pragma once

#include "windef.h"

WIN32API BSTR WINAPI SysAllocString(const OLECHAR* psz);
WIN32API BSTR WINAPI SysAllocStringLen(const OLECHAR* strIn, UINT ui);
WIN32API BSTR WINAPI SysAllocStringByteLen(LPCSTR psz, UINT len);
WIN32API INT WINAPI SysReAllocString(BSTR* pbstr, const OLECHAR* psz);
WIN32API INT WINAPI SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len);
WIN32API void WINAPI SysFreeString(BSTR bstrString);
WIN32API UINT WINAPI SysStringLen(BSTR pbstr);
WIN32API UINT WINAPI SysStringByteLen(BSTR bstr);

// Windows brings these in with the automation strings.
#include "oaidl.h"
#include "oleactive.h"
