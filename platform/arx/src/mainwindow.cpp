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
  // Inside the 1920x1080 screen, as the application would open on it.
  g_mainWindow = CreateWindowExA(WS_EX_APPWINDOW, kClassName, ToAnsi(title).c_str(),
                                 WS_OVERLAPPEDWINDOW | WS_VISIBLE, 160, 90, 1600, 900, NULL, NULL,
                                 NULL, NULL);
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
