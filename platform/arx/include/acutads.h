// Utility functions of the command line.
#pragma once

#include "AdAChar.h"
#include "adesk.h"
#include "adsdef.h"

// Prints on the command line. The format follows the wide printf of the Windows C run-time:
// %s and %ls take ACHAR texts, %hs and %S narrow texts (ANSI code page), %c a wide character,
// %hc and %C a narrow one; a null text prints "(null)". Returns the number of characters
// printed, or -1 for a null or malformed format.
ACCORE_PORT int acutPrintf(const ACHAR* format, ...);

// Result buffers. Their texts (and binary chunks) are allocated with acad_malloc and freed with
// the buffer.

// A new buffer of that type (a result type or a DXF group code), zeroed; NULL when out of
// memory.
ACCORE_PORT struct resbuf* acutNewRb(int v);
// Frees the chain and what its buffers own. RTNORM.
ACCORE_PORT int acutRelRb(struct resbuf* rb);
// A chain of buffers from pairs of type and value, ended by 0 or RTNONE (RTDXF0 makes a group
// 0). Values: texts as const ACHAR*, points as ads_point, reals as double, 16-bit values (RTSHORT,
// 60-79, 1070, ...) and 32-bit values (RTLONG, 90-99, 1071, ...) as int, names as ads_name,
// 1004 and 310-319 as const ads_binary* (the bytes are copied); RTLB, RTLE, RTDOTE, RTNIL, RTT
// and -3 take none. NULL for a type it does not know or a null text.
ACCORE_PORT struct resbuf* acutBuildList(int rtype, ...);
// A copy of the text that the caller frees with acutDelString (or acad_free); NULL for NULL.
ACCORE_PORT ACHAR* acutNewString(const ACHAR* pInput);
// Frees the text and sets the pointer to NULL.
ACCORE_PORT void acutDelString(ACHAR*& pString);
