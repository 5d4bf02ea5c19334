// CAD helpers: picking one entity and opening it, opening an object by id, and the 16-bit system
// variables.
#pragma once

#include <AdAChar.h>
#include <dbid.h>
#include <dbmain.h>

// Asks for one entity with `prompt` and opens it in `mode`. The opened object, or null when the
// person cancels, picks nothing, or the object cannot be opened; the caller closes it.
AcDbObject* PickEntity(const char* prompt, AcDb::OpenMode mode);

// Opens the object (never an erased one). The status of the open.
Acad::ErrorStatus OpenObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode);

// Reads a system variable's 16-bit value: true, or false with `value` 0 when it cannot be read.
bool GetSysVarShort(const ACHAR* name, short& value);
// True when the CAD application took the value.
bool SetSysVarShort(const ACHAR* name, short value);
