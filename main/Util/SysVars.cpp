// 16-bit system variables of the CAD application.
#include <string.h>

#include <adslib.h>

#include "CadUtils.h"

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
