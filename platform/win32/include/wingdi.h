// GDI: the stock objects that window classes take as their background.
#pragma once

#include "windef.h"

DECLARE_HANDLE(HGDIOBJ);

typedef DWORD COLORREF;
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH

// A stock object is shared by the process; DeleteObject on it succeeds and changes nothing.
WIN32API HGDIOBJ WINAPI GetStockObject(int i);
WIN32API BOOL WINAPI DeleteObject(HGDIOBJ ho);
