// Picking one entity in the drawing and opening it.
#include <windows.h>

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
