// The root of the runtime classes: every object knows its class, and checked casts use it.
#pragma once

#include "AdAChar.h"
#include "acadstrc.h"
#include "adesk.h"
#include "rxboiler.h"
#include "rxdefs.h"

class ACBASE_PORT AcRxObject {
 public:
  // What ACRX_DECLARE_MEMBERS declares in the derived classes.
  virtual AcRxClass* isA() const;
  static AcRxClass* gpDesc;
  static AcRxClass* desc();
  static AcRxObject* cast(const AcRxObject* inPtr) {
    return (inPtr == NULL || !inPtr->isKindOf(AcRxObject::desc())) ? NULL : (AcRxObject*)inPtr;
  }
  static void rxInit();

  virtual ~AcRxObject();

  // True when this object's class is aClass or derives from it.
  Adesk::Boolean isKindOf(const AcRxClass* aClass) const;

  virtual AcRxObject* clone() const;
  virtual Acad::ErrorStatus copyFrom(const AcRxObject* other);
  virtual Adesk::Boolean isEqualTo(const AcRxObject* other) const;
  virtual AcRx::Ordering comparedTo(const AcRxObject* other) const;

 protected:
  AcRxObject();
};
