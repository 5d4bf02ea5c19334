// The server's two classes: their class ids and programmatic ids.
#pragma once

#include <windows.h>

#include <ZentComSrv.h>

namespace zent {

// {4F366FA2-5156-4661-837C-9205739B24BA}
DEFINE_GUID(CLSID_ZentivoDrawing, 0x4F366FA2, 0x5156, 0x4661, 0x83, 0x7C, 0x92, 0x05, 0x73, 0x9B, 0x24, 0xBA);
// {DE26364A-0736-4CEA-997E-D966CE212B3C}
DEFINE_GUID(CLSID_ZentivoApplication, 0xDE26364A, 0x0736, 0x4CEA, 0x99, 0x7E, 0xD9, 0x66, 0xCE, 0x21, 0x2B,
            0x3C);

struct ComClass {
  const GUID* clsid;
  const char* progId;
  const char* description;
};

constexpr ComClass kComClasses[] = {
    {&CLSID_ZentivoDrawing, ZENTCOMSRV_PROGID_DRAWING, "Zentivo drawing"},
    {&CLSID_ZentivoApplication, ZENTCOMSRV_PROGID_ZENTIVO, "Zentivo application"},
};

}  // namespace zent
