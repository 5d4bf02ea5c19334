// Input state: enabling, activation and the keyboard focus.
#include "wintable.h"

using namespace wintable;

// Keeps track of which window is enabled, active and focused, and tells the windows concerned
// about each change. Window data is read and changed under the table lock, but messages are sent
// after it is released, since a procedure may call back into these functions. Such a call may also
// destroy windows or move the focus, so handles are checked again between sends.
BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
  bool wasDisabled;
  {
    Lock lock(T().mutex);
    Window* w = GetOrFail(hWnd);
    if (!w) return FALSE;
    wasDisabled = (w->style & WS_DISABLED) != 0;
    if (bEnable) {
      w->style &= ~static_cast<DWORD>(WS_DISABLED);
    } else {
      w->style |= WS_DISABLED;
    }
  }
  // Nothing changed, so no message goes out: enabling an enabled window compares false with false.
  // The result tells whether the window was disabled before the call.
  if (wasDisabled == !bEnable) return wasDisabled ? TRUE : FALSE;
  if (!bEnable && GetFocus() == hWnd) SetFocus(nullptr);  // a disabled window loses the focus
  Send(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
  win32p::CurrentUiBackend().WindowChanged(hWnd);
  return wasDisabled ? TRUE : FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND hWnd) {
  Lock lock(T().mutex);
  Window* w = GetOrFail(hWnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

HWND WINAPI GetActiveWindow(void) {
  if (t_active && !IsWindow(t_active)) t_active = nullptr;
  return t_active;
}

HWND WINAPI SetActiveWindow(HWND hWnd) {
  HWND previous = GetActiveWindow();
  if (hWnd) {
    Lock lock(T().mutex);
    Window* w = GetOrFail(hWnd);
    if (!w) return nullptr;
    // A child window cannot be active; Windows leaves the active window as it is.
    if (w->desktop || IsChildWindow(w)) return previous;
    Reorder(w, HWND_TOP);
  }
  if (previous == hWnd) return previous;
  // Set before the sends, so a procedure that asks during WM_ACTIVATE already sees the new window.
  t_active = hWnd;
  if (previous) Send(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hWnd));
  if (hWnd && Alive(hWnd)) Send(hWnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
  return previous;
}

HWND WINAPI GetFocus(void) {
  if (t_focus && !IsWindow(t_focus)) t_focus = nullptr;
  return t_focus;
}

HWND WINAPI SetFocus(HWND hWnd) {
  HWND before = GetFocus();
  if (hWnd) {
    HWND top;
    {
      Lock lock(T().mutex);
      const Window* w = GetOrFail(hWnd);
      if (!w) return nullptr;
      if (w->desktop || w->thread != std::this_thread::get_id()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
      }
      while (IsChildWindow(w)) w = Get(w->parent);
      top = w->hwnd;
    }
    // The focus lives in the active window; activating may move the focus on its own.
    if (GetActiveWindow() != top) SetActiveWindow(top);
    if (!Alive(hWnd)) return nullptr;
  }
  // Activation may have moved the focus, so the window to notify is read afresh; the caller still
  // gets the one from before the call.
  HWND previous = GetFocus();
  if (previous == hWnd) return before;
  t_focus = hWnd;
  if (previous) Send(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
  // The WM_KILLFOCUS handler may have set another focus or destroyed this window.
  if (hWnd && t_focus == hWnd && Alive(hWnd)) {
    Send(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  }
  win32p::CurrentUiBackend().FocusChanged(GetFocus());
  return before;
}
