// The dialog fixture module: only its resources matter; the dialog procedures are the tests' own.
#include <windows.h>

extern "C" __declspec(dllexport) int DialogFixtureVersion() { return 1; }
