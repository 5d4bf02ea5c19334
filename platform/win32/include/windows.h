// The Windows personality's umbrella header: the subset of the Windows API that we use.
#pragma once

#include "windef.h"
#include "winerror.h"
#include "winnt.h"
#include "errhandlingapi.h"
#include "stringapiset.h"
#include "winnls.h"
#include "fileapi.h"
#include "processenv.h"
#include "synchapi.h"
#include "sysinfoapi.h"
#include "libloaderapi.h"
#include "winbase.h"
#include "winuser.h"
#include "winver.h"
#include "oleauto.h"
#include "win32crt.h"
