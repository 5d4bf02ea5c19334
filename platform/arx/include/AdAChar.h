// The character type of ObjectARX texts: 16-bit, like the platform's wide characters.
#pragma once

typedef char16_t ACHAR;

// Literals of that type: ACRX_T("text") is u"text", so the same line compiles where wchar_t is
// 16 bits wide.
#define _ACRX_T(x) u##x
#define ACRX_T(x) _ACRX_T(x)
