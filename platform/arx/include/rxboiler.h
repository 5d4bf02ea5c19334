// The members that every runtime class declares and defines, written with these macros so that
// modules can declare classes of their own.
#pragma once

#include "AdAChar.h"

class AcRxClass;
class AcRxObject;

// The members of a class derived from AcRxObject (the root declares its own, without override).
#define ACRX_DECLARE_MEMBERS(CLASS_NAME)                                          \
 public:                                                                           \
  AcRxClass* isA() const override;                                                 \
  static AcRxClass* gpDesc;                                                        \
  static AcRxClass* desc();                                                        \
  static CLASS_NAME* cast(const AcRxObject* inPtr) {                               \
    return (inPtr == NULL || !inPtr->isKindOf(CLASS_NAME::desc())) ? NULL          \
                                                                   : (CLASS_NAME*)inPtr; \
  }                                                                                \
  static void rxInit()

// The class is created on first use of desc() (or by rxInit), after its parent.
#define ACRX_DEFINE_MEMBERS_WITH(CLASS_NAME, PARENT_CLASS, CONSTRUCTOR, DXF_NAME, APP_NAME) \
  AcRxClass* CLASS_NAME::gpDesc = NULL;                                                   \
  AcRxClass* CLASS_NAME::desc() {                                                         \
    if (gpDesc == NULL) CLASS_NAME::rxInit();                                             \
    return gpDesc;                                                                        \
  }                                                                                       \
  AcRxClass* CLASS_NAME::isA() const { return CLASS_NAME::desc(); }                       \
  void CLASS_NAME::rxInit() {                                                             \
    if (gpDesc != NULL) return;                                                           \
    PARENT_CLASS::desc();                                                                 \
    gpDesc = ::newAcRxClass(ACRX_T(#CLASS_NAME), ACRX_T(#PARENT_CLASS), 0, CONSTRUCTOR,   \
                            DXF_NAME, APP_NAME);                                          \
  }

#define ACRX_NO_CONS_DEFINE_MEMBERS(CLASS_NAME, PARENT_CLASS) \
  ACRX_DEFINE_MEMBERS_WITH(CLASS_NAME, PARENT_CLASS, NULL, NULL, NULL)

#define ACRX_CONS_DEFINE_MEMBERS(CLASS_NAME, PARENT_CLASS, VERNO)                     \
  static AcRxObject* make##CLASS_NAME() { return new CLASS_NAME(); }                  \
  ACRX_DEFINE_MEMBERS_WITH(CLASS_NAME, PARENT_CLASS, make##CLASS_NAME, NULL, NULL)

#define ACRX_DXF_DEFINE_MEMBERS(CLASS_NAME, PARENT_CLASS, DWG_VERSION, MAINTENANCE_VERSION, \
                                PROXY_FLAGS, DXF_NAME, APP)                               \
  static AcRxObject* make##CLASS_NAME() { return new CLASS_NAME(); }                      \
  ACRX_DEFINE_MEMBERS_WITH(CLASS_NAME, PARENT_CLASS, make##CLASS_NAME, ACRX_T(#DXF_NAME), \
                           ACRX_T(#APP))
