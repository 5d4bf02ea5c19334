// Closing kernel-object handles.
#pragma once

#include "windef.h"

WIN32API BOOL WINAPI CloseHandle(HANDLE hObject);
