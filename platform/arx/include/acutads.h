// Utility functions of the command line.
#pragma once

#include "AdAChar.h"
#include "adesk.h"

// Prints on the command line. The format follows the wide printf of the Windows C run-time:
// %s and %ls take ACHAR texts, %hs and %S narrow texts (ANSI code page), %c a wide character,
// %hc and %C a narrow one; a null text prints "(null)". Returns the number of characters
// printed, or -1 for a null or malformed format.
ACCORE_PORT int acutPrintf(const ACHAR* format, ...);
