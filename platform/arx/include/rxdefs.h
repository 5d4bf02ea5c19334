// Messages between the runtime and its applications, and other basic runtime definitions.
#pragma once

#include "adesk.h"

namespace AcRx {

// What the runtime tells an application through its entry point.
enum AppMsgCode {
  kNullMsg = 0,
  kInitAppMsg = 1,
  kUnloadAppMsg = 2,
  kLoadDwgMsg = 3,
  kUnloadDwgMsg = 4,
  kInvkSubrMsg = 5,
  kCfgMsg = 6,
  kEndMsg = 7,
  kQuitMsg = 8,
  kSaveMsg = 9,
  kDependencyMsg = 10,
  kNoDependencyMsg = 11,
  kOleUnloadAppMsg = 12,
  kPreQuitMsg = 13,
  kInitDialogMsg = 14,
  kEndDialogMsg = 15,
  kSuspendMsg = 16
};

// What the entry point answers.
enum AppRetCode { kRetOK = 0, kRetError = 3 };

// Order of a dictionary iteration: by key, or in the order the entries were added.
enum DictIterType { kDictSorted = 0, kDictCollated = 1 };

enum Ordering { kLessThan = -1, kEqual = 0, kGreaterThan = 1, kNotOrderable = 2 };

typedef void (*FcnPtr)();

}  // namespace AcRx

typedef void (*AcRxFunctionPtr)();
