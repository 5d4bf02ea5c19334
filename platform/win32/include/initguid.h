// Included by the one file of a module that defines the identifiers its headers name with
// DEFINE_GUID; elsewhere those headers only declare them. Here DEFINE_GUID always defines them
// (inline), so this header only marks the file as the defining one.
#pragma once

#ifndef INITGUID
#define INITGUID
#endif

#include "guiddef.h"
