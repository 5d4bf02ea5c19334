// The character type of ObjectARX texts: the platform's 16-bit wide character, wchar_t on Windows
// and char16_t here, so that it is the same type as WCHAR and OLECHAR on both.
#pragma once

#ifdef _WIN32
typedef wchar_t ACHAR;
#define _ACRX_T(x) L##x
#else
typedef char16_t ACHAR;
#define _ACRX_T(x) u##x
#endif

// Literals of that type: ACRX_T("text"), so the same line compiles on both.
#define ACRX_T(x) _ACRX_T(x)
