// System metrics and parameters. Sizes of the window parts are those of Windows at 96 dots per
// inch; the display and the work area come from the user-interface back end.
#include "uibackend.h"
#include "windows.h"

namespace {

// Answers queries about screen and window-part sizes. Display and work area are asked of the back
// end on each call, the part sizes are constants, and the maximized and tracking sizes combine
// both by calling GetSystemMetrics again.
LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

int WINAPI GetSystemMetrics(int nIndex) {
  win32p::UiBackend& ui = win32p::CurrentUiBackend();
  switch (nIndex) {
    // The virtual screen is the primary display, in line with the single monitor reported below.
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN: return Width(ui.PrimaryDisplay());
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: return Height(ui.PrimaryDisplay());
    case SM_XVIRTUALSCREEN: return ui.PrimaryDisplay().left;
    case SM_YVIRTUALSCREEN: return ui.PrimaryDisplay().top;
    case SM_CXFULLSCREEN: return Width(ui.WorkArea());
    // The client area of a maximized window: a work area 1040 high less the caption of 23 gives
    // 1017.
    case SM_CYFULLSCREEN: return Height(ui.WorkArea()) - GetSystemMetrics(SM_CYCAPTION);
    case SM_CXMAXIMIZED:
      // A maximized window extends past the work area by its frame and padding on both sides: 2 *
      // (4 + 4) = 16, so a width of 1920 gives 1936. The heights use SM_CXPADDEDBORDER too, as
      // Windows defines no vertical counterpart.
      return Width(ui.WorkArea()) + 2 * (GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER));
    case SM_CYMAXIMIZED:
      return Height(ui.WorkArea()) + 2 * (GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER));
    case SM_CXMAXTRACK:
      return Width(ui.PrimaryDisplay()) + 2 * (GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER));
    case SM_CYMAXTRACK:
      return Height(ui.PrimaryDisplay()) + 2 * (GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER));
    case SM_CMONITORS:
    case SM_SAMEDISPLAYFORMAT:
    case SM_MOUSEPRESENT: return 1;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CYSMCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXPADDEDBORDER: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return 20;
    case SM_CXMIN:
    case SM_CXMINTRACK: return 136;
    case SM_CYMIN:
    case SM_CYMINTRACK: return 39;
    default: return 0;  // unknown metrics read 0, as on Windows
  }
}

// Supports only SPI_GETWORKAREA, for which pvParam must point to a RECT; other actions fail with
// ERROR_INVALID_SPI_VALUE. The two unnamed parameters are ignored.
BOOL WINAPI SystemParametersInfoA(UINT uiAction, UINT, PVOID pvParam, UINT) {
  switch (uiAction) {
    case SPI_GETWORKAREA:
      if (!pvParam) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      *static_cast<RECT*>(pvParam) = win32p::CurrentUiBackend().WorkArea();
      return TRUE;
    default:
      SetLastError(ERROR_INVALID_SPI_VALUE);
      return FALSE;
  }
}
