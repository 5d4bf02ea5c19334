// Narrow texts of a code page and wide texts as strings, for the module's own conversions that
// need no CAD runtime (the XML wrapper, the host's call wrappers).
#pragma once

#include <windows.h>

#include <string>

// `length` bytes of `text` in `codePage` as wide text; empty when nothing converts (with
// MB_ERR_INVALID_CHARS in `flags`, also when a byte sequence is invalid).
std::basic_string<WCHAR> TextToWide(const char* text, size_t length, UINT codePage, DWORD flags = 0);

// `length` wide characters in `codePage` into `out`, whose room is reused (a loop converts without
// allocating once it has grown); empty when nothing converts. Characters the code page lacks
// become its default character.
void WideToText(const WCHAR* wide, size_t length, UINT codePage, std::string& out);
