// ComNoFactory.dll: a module registered as a server that exports no DllGetClassObject.
#include "windef.h"

extern "C" __declspec(dllexport) int NotAServer(void) { return 1; }
