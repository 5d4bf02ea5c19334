// Basic types of the ObjectARX personality and the export marks of the runtime library.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "windef.h"

struct Adesk {
  typedef int8_t Int8;
  typedef int16_t Int16;
  typedef int32_t Int32;
  typedef int64_t Int64;
  typedef uint8_t UInt8;
  typedef uint16_t UInt16;
  typedef uint32_t UInt32;
  typedef uint64_t UInt64;
  typedef unsigned char uchar;
  typedef unsigned short ushort;
  typedef unsigned int uint;
  typedef int64_t LongPtr;
  typedef uint64_t ULongPtr;
  typedef int64_t IntPtr;
  typedef uint64_t UIntPtr;
  typedef int64_t IntDbId;
  typedef int64_t GsMarker;
  typedef bool Boolean;
  typedef bool Bool8;
  static const Boolean kFalse = false;
  static const Boolean kTrue = true;
};

// Classes and functions of the runtime library are exported from it and imported by modules;
// both marks give default visibility, so type information and virtual tables are shared.
#if defined(arx_EXPORTS)
#define ACBASE_PORT __declspec(dllexport)
#define ACCORE_PORT __declspec(dllexport)
#define ACDB_PORT __declspec(dllexport)
#else
#define ACBASE_PORT __declspec(dllimport)
#define ACCORE_PORT __declspec(dllimport)
#define ACDB_PORT __declspec(dllimport)
#endif
#define ADESK_NO_VTABLE
#define ADESK_DEPRECATED
