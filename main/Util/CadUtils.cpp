// CAD helpers: picking one entity in the drawing and opening it, and 16-bit system variables.
#include <windows.h>

#include <string.h>

#include <adslib.h>
#include <dbmain.h>

#include "CadUtils.h"
#include "TextConv.h"

AcDbObject* PickEntity(const char* prompt, AcDb::OpenMode mode) {
  // Prompts for selecting and for removing; ":$" takes them from the first point argument.
  ScopedBstr selecting(prompt != nullptr ? prompt : "");
  ScopedBstr removing("");
  const ACHAR* prompts[2] = {selecting.Get(), removing.Get()};
  ads_name selection = {0, 0};
  if (acedSSGet(ACRX_T(":$:S"), prompts, nullptr, nullptr, selection) != RTNORM) return nullptr;

  AcDbObjectId id;
  Adesk::Int32 length = 0;
  ads_name entity = {0, 0};
  const bool named = acedSSLength(selection, &length) == RTNORM && acedSSName(selection, 0, entity) == RTNORM;
  if (named) acdbGetObjectId(id, entity);
  acedSSFree(selection);
  if (!named) return nullptr;

  AcDbObject* object = nullptr;
  if (OpenObject(object, id, mode) != Acad::eOk) return nullptr;
  return object;
}

Acad::ErrorStatus OpenObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode) {
  return acdbOpenAcDbObject(object, id, mode, false);
}

bool GetSysVarShort(const ACHAR* name, short& value) {
  resbuf buffer;
  memset(&buffer, 0, sizeof buffer);
  // The value's type is not examined: every variable read this way is a 16-bit one.
  if (acedGetVar(name, &buffer) != RTNORM) {
    value = 0;
    return false;
  }
  value = buffer.resval.rint;
  return true;
}

bool SetSysVarShort(const ACHAR* name, short value) {
  resbuf buffer;
  memset(&buffer, 0, sizeof buffer);
  buffer.restype = RTSHORT;
  buffer.resval.rint = value;
  return acedSetVar(name, &buffer) == RTNORM;
}
