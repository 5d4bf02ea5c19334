// Whether a test built for Windows runs under Wine, for the few cases where Wine's behaviour
// departs from Windows' (each case says how, beside its mark).
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

inline bool UnderWine() {
#ifdef _WIN32
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}
