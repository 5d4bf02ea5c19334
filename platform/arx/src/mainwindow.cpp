// The CAD application's main window: a top-level window of the Windows personality that modules
// use as the owner of their dialogs and message boxes.
#include "arxruntime.h"
#include "errhandlingapi.h"
#include "winuser.h"

namespace {

const char kClassName[] = "CadHostMainFrame";
HWND g_mainWindow = NULL;

LRESULT CALLBACK MainWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Closing the main window ends the session as QUIT does; the window stays until then.
  if (msg == WM_CLOSE) {
    arxi::MainWindowClosing();
    return 0;
  }
  if (msg == WM_SIZE) arxi::MainWindowResized(LOWORD(lParam), HIWORD(lParam));
  return DefWindowProcA(hWnd, msg, wParam, lParam);
}

}  // namespace

namespace arxi {

bool CreateMainWindow(const std::u16string& title, std::string* error) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &MainWindowProc;
  wc.lpszClassName = kClassName;
  if (!RegisterClassExA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    if (error) *error = "cannot register the main window class (error " +
                        std::to_string(GetLastError()) + ")";
    return false;
  }
  // Inside the screen it opens on, with a twelfth of it free at each side (on 1920 x 1080,
  // 1600 x 900 at 160, 90), so that its command line shows without a window manager to move it.
  RECT work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (work.right < 640 || work.bottom < 480) work = {0, 0, 1920, 1080};
  const int width = work.right * 5 / 6, height = work.bottom * 5 / 6;
  g_mainWindow = CreateWindowExA(WS_EX_APPWINDOW, kClassName, ToAnsi(title).c_str(),
                                 WS_OVERLAPPEDWINDOW | WS_VISIBLE, work.right / 12, work.bottom / 12, width,
                                 height, NULL, NULL, NULL, NULL);
  if (!g_mainWindow) {
    if (error)
      *error = "cannot create the main window (error " + std::to_string(GetLastError()) + ")";
    UnregisterClassA(kClassName, NULL);
    return false;
  }
  return true;
}

void DestroyMainWindow() {
  if (g_mainWindow) DestroyWindow(g_mainWindow);
  g_mainWindow = NULL;
  UnregisterClassA(kClassName, NULL);
}

}  // namespace arxi

HWND adsw_acadMainWnd() { return g_mainWindow; }
