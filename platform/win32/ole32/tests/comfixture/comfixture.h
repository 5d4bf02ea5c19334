// The class and interface of the in-process test server ComFixture.dll.
#pragma once

#include "objbase.h"

// {6A1F3B20-8C4D-4E7A-9B15-2D0C7E9F4A31}
DEFINE_GUID(CLSID_FixtureCalc, 0x6A1F3B20, 0x8C4D, 0x4E7A, 0x9B, 0x15, 0x2D, 0x0C, 0x7E, 0x9F, 0x4A, 0x31);
// {0B8E5D71-3F2A-4C96-A7E4-51C9D08B6F12}
DEFINE_GUID(IID_IFixtureCalc, 0x0B8E5D71, 0x3F2A, 0x4C96, 0xA7, 0xE4, 0x51, 0xC9, 0xD0, 0x8B, 0x6F, 0x12);

struct IFixtureCalc : public IUnknown {
  STDMETHOD(Add)(THIS_ LONG a, LONG b, LONG* sum) PURE;
  // Objects of the module alive now, the calling one included.
  STDMETHOD(LiveObjects)(THIS_ LONG* count) PURE;
};
