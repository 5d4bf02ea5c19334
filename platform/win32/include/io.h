// Low-level file functions of the C run-time (_access, _chmod, _open, _close, ...).
#pragma once

#include "win32crt.h"
