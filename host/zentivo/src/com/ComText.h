// Texts across the automation interface: BSTRs to and from the ANSI code page.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>

namespace zent {

// A null BSTR is the empty text.
std::string BstrToAnsi(BSTR text);
// Null when the allocation fails.
BSTR AnsiToBstr(const std::string& text);
std::string WideToAnsi(const WCHAR* text);

}  // namespace zent
