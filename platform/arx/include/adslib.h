// The command-line library: codes, value types, input and output.
#pragma once

#include "acedads.h"
#include "acutads.h"
#include "adscodes.h"
#include "adsdef.h"
