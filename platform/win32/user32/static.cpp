// The "Static" class: labels, whose text changes the dialog hears of.
#include "controls.h"

namespace win32p {
namespace controls {

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT: {
      LRESULT result = DefWindowProcA(hwnd, msg, wParam, lParam);
      DialogControlTextChanged(hwnd);
      return result;
    }
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

}  // namespace controls
}  // namespace win32p
