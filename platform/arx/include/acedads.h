// Command-line input and module loading.
#pragma once

#include "AdAChar.h"
#include "adesk.h"
#include "adsdef.h"

// Reads an answer after the prompt. With cronly 0 a space ends the answer (as Enter does);
// otherwise only the end of the line does. The old form needs a buffer of 132 characters.
// RTNORM, RTCAN at the end of the input, RTINPUTTRUNCATED when the answer did not fit (the
// buffer then holds as much as fits), RTERROR for a missing buffer.
ACCORE_PORT int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result);
ACCORE_PORT int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result, size_t bufLen);

// The next acedGetInt, acedGetReal, acedGetKword or acedGetString accepts the keywords kwl
// (separated by spaces; the upper-case letters of a keyword are its shortest abbreviation) and
// honours the RSG_ bits of val. Cleared by every get function.
ACCORE_PORT int acedInitGet(int val, const ACHAR* kwl);
// RTNORM with the value, RTKWORD when a keyword was given (see acedGetInput), RTNONE for an
// empty answer when allowed, RTCAN at the end of the input.
ACCORE_PORT int acedGetInt(const ACHAR* prompt, int* result);
ACCORE_PORT int acedGetReal(const ACHAR* prompt, ads_real* result);
// One of the keywords of the last acedInitGet, written out in full.
ACCORE_PORT int acedGetKword(const ACHAR* prompt, ACHAR* result);
ACCORE_PORT int acedGetKword(const ACHAR* prompt, ACHAR* result, size_t bufLen);
// The keyword that the last get function returned RTKWORD for.
ACCORE_PORT int acedGetInput(ACHAR* str);
ACCORE_PORT int acedGetInput(ACHAR* str, size_t bufLen);

// Loads an ObjectARX module given by its Windows path (any letter case). RTNORM on success;
// RTERROR with the Windows last error set otherwise (ERROR_MOD_NOT_FOUND for a missing file,
// ERROR_BAD_EXE_FORMAT for a file that is not a module of this runtime).
ACCORE_PORT int acedArxLoad(const ACHAR* app);
// Unloads it (path or file name, with or without extension). RTNORM or RTERROR.
ACCORE_PORT int acedArxUnload(const ACHAR* app);

// Registers the application name in the working database, so that objects may hold extended data
// of it. RTNORM (also when it is registered already); RTERROR for a name that cannot be a
// symbol name or when there is no working database.
ACCORE_PORT int acdbRegApp(const ACHAR* appname);
