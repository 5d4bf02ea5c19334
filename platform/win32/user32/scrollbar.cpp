// The "ScrollBar" class: a window that keeps no state of its own.
#include "controls.h"

namespace win32p {
namespace controls {

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace controls
}  // namespace win32p
