// Window position, size and visibility.
#include "wintable.h"

using namespace wintable;

// Reads and changes the place, size and visibility of windows and converts points between client
// and screen coordinates. Rectangles are stored relative to the parent's client area, so the
// reading calls add up the origins of the ancestors under the table lock. MoveWindow and
// ShowWindow pass their changes on to SetWindowPos, which lets the window's procedure amend the
// request, applies it under the lock and then reports the result with WM_WINDOWPOSCHANGED.
// ShowWindow sets the minimized and maximized bits itself before that call, and the later steps
// depend on it.
BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
  Lock lock(T().mutex);
  Window* w = GetOrFail(hWnd);
  if (!w) return FALSE;
  if (!lpRect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpRect = ScreenRect(w);
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
  Lock lock(T().mutex);
  Window* w = GetOrFail(hWnd);
  if (!w) return FALSE;
  if (!lpRect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // ClientSize stops at zero, so a window smaller than its frame has an empty client area, not a
  // negative one.
  SIZE size = ClientSize(w);
  *lpRect = RECT{0, 0, size.cx, size.cy};
  return TRUE;
}

BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
  if (!lpRect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Scroll bars are left out, so a caller has to add room for them. With a frame of 3 and a
  // caption of 23, the client rectangle 0,0,100,50 grows to -3,-26,103,53.
  RECT insets = Insets(dwStyle, dwExStyle, bMenu != FALSE, false);
  lpRect->left -= insets.left;
  lpRect->top -= insets.top;
  lpRect->right += insets.right;
  lpRect->bottom += insets.bottom;
  return TRUE;
}

namespace {
// Moves a point by the window's client origin: +1 from client to screen, -1 back.
BOOL ShiftByClientOrigin(HWND hWnd, LPPOINT lpPoint, int direction) {
  Lock lock(T().mutex);
  Window* w = GetOrFail(hWnd);
  if (!w) return FALSE;
  if (!lpPoint) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // With a client origin of 200,150 the client point 5,5 becomes 205,155, and direction -1 takes
  // it back.
  POINT origin = ClientOrigin(w);
  lpPoint->x += direction * origin.x;
  lpPoint->y += direction * origin.y;
  return TRUE;
}
}  // namespace

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) { return ShiftByClientOrigin(hWnd, lpPoint, 1); }

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) { return ShiftByClientOrigin(hWnd, lpPoint, -1); }

BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy,
                         UINT uFlags) {
  WINDOWPOS pos{hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags};
  {
    Lock lock(T().mutex);
    Window* w = GetOrFail(hWnd);
    if (!w) return FALSE;
    if (w->desktop) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // The procedure is shown the current values in place of the arguments that the flags tell us
    // to ignore.
    if (uFlags & SWP_NOMOVE) {
      pos.x = w->rect.left;
      pos.y = w->rect.top;
    }
    if (uFlags & SWP_NOSIZE) {
      pos.cx = w->rect.right - w->rect.left;
      pos.cy = w->rect.bottom - w->rect.top;
    }
  }
  if (!(uFlags & SWP_NOSENDCHANGING)) {
    // The procedure may rewrite pos, flags included; the default one holds the size within the
    // tracking limits here.
    Send(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  }
  bool activate;
  {
    Lock lock(T().mutex);
    Window* w = GetOrFail(hWnd);
    if (!w) return FALSE;
    // Taken from pos instead of uFlags, to respect what the procedure changed.
    UINT flags = pos.flags;
    RECT old = w->rect;
    if (!(flags & SWP_NOMOVE)) {
      // The move keeps the old size and must come before the resize, which measures from the new
      // corner. A 100 by 50 window sent to 10,20 at 200 by 80 becomes 10,20,110,70 first and
      // 10,20,210,100 after.
      w->rect = RECT{pos.x, pos.y, pos.x + (old.right - old.left), pos.y + (old.bottom - old.top)};
    }
    if (!(flags & SWP_NOSIZE)) {
      w->rect.right = w->rect.left + std::max(pos.cx, 0);
      w->rect.bottom = w->rect.top + std::max(pos.cy, 0);
    }
    if (!(flags & SWP_NOZORDER)) Reorder(w, pos.hwndInsertAfter);
    if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW) w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    bool moved = old.left != w->rect.left || old.top != w->rect.top;
    bool sized = (old.right - old.left) != (w->rect.right - w->rect.left) ||
                 (old.bottom - old.top) != (w->rect.bottom - w->rect.top);
    // Left alone while minimized or maximized, so that a restore can find the earlier rectangle.
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = w->rect;
    // Judged after the show and hide flags took effect, so a window that is just being shown can
    // be activated.
    activate = !(flags & (SWP_NOACTIVATE | SWP_HIDEWINDOW)) && IsTopLevel(w) && !w->messageOnly &&
               (w->style & WS_VISIBLE) && !(w->exStyle & WS_EX_NOACTIVATE);
    pos.x = w->rect.left;
    pos.y = w->rect.top;
    pos.cx = w->rect.right - w->rect.left;
    pos.cy = w->rect.bottom - w->rect.top;
    // These bits keep the default procedure from sending WM_MOVE or WM_SIZE for a change that did
    // not happen.
    pos.flags = flags | (moved ? 0 : kNoClientMove) | (sized ? 0 : kNoClientSize);
  }
  if (activate) SetActiveWindow(hWnd);
  Send(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  win32p::CurrentUiBackend().WindowChanged(hWnd);
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                      SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  if (nCmdShow < SW_HIDE || nCmdShow > SW_FORCEMINIMIZE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  bool wasVisible;
  RECT target;
  bool resize = false;
  bool child = false;
  {
    Lock lock(T().mutex);
    Window* w = GetOrFail(hWnd);
    if (!w) return FALSE;
    if (w->desktop) return TRUE;
    wasVisible = (w->style & WS_VISIBLE) != 0;
    target = w->rect;
    bool top = IsTopLevel(w);
    child = IsChildWindow(w);
    switch (nCmdShow) {
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED:
      case SW_SHOWMINNOACTIVE:
      case SW_FORCEMINIMIZE:
        // Saved only from the normal state: minimizing a maximized window must not replace the
        // restored rectangle with the maximized one.
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = w->rect;
        w->style = (w->style | WS_MINIMIZE) & ~static_cast<DWORD>(WS_MAXIMIZE);
        // A minimized child keeps its rectangle and gets only the style bit.
        if (top) {
          target = RECT{kMinimizedPos, kMinimizedPos, kMinimizedPos + kMinimizedWidth,
                        kMinimizedPos + kMinimizedHeight};
        }
        resize = true;
        break;
      case SW_SHOWMAXIMIZED:
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = w->rect;
        w->style = (w->style | WS_MAXIMIZE) & ~static_cast<DWORD>(WS_MINIMIZE);
        if (top) {
          target = win32p::CurrentUiBackend().WorkArea();
        } else if (const Window* parent = Get(w->parent)) {
          SIZE size = ClientSize(parent);
          target = RECT{0, 0, size.cx, size.cy};
        }
        resize = true;
        break;
      case SW_SHOWNORMAL:
      case SW_RESTORE:
        if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
          w->style &= ~static_cast<DWORD>(WS_MINIMIZE | WS_MAXIMIZE);
          target = w->normalRect;
          resize = true;
        }
        break;
      default: break;
    }
  }
  if (nCmdShow == SW_HIDE) {
    if (!wasVisible) return FALSE;
    Send(hWnd, WM_SHOWWINDOW, FALSE, 0);
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (t_active == hWnd) {
      // Fetched before the lock is taken, as GetWindow locks the same mutex.
      HWND owner = GetWindow(hWnd, GW_OWNER);
      Lock lock(T().mutex);
      t_active = NextActive(owner);
    }
    return TRUE;
  }
  bool activate = nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE &&
                  nCmdShow != SW_SHOWMINNOACTIVE && nCmdShow != SW_MINIMIZE &&
                  nCmdShow != SW_FORCEMINIMIZE;
  if (!wasVisible) Send(hWnd, WM_SHOWWINDOW, TRUE, 0);
  UINT flags = SWP_SHOWWINDOW | (activate ? 0 : SWP_NOACTIVATE | SWP_NOZORDER);
  // A child window keeps its place among its siblings (dialog controls stay in creation order).
  if (child) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
  // Without a state change the target is just a copy taken earlier. Applying it would undo a move
  // that the procedure made during WM_SHOWWINDOW.
  if (!resize) flags |= SWP_NOSIZE | SWP_NOMOVE;
  SetWindowPos(hWnd, HWND_TOP, target.left, target.top, target.right - target.left,
               target.bottom - target.top, flags);
  // Tells whether the window was visible before, not whether the call succeeded.
  return wasVisible ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hWnd) {
  Lock lock(T().mutex);
  const Window* w = GetOrFail(hWnd);
  // A window counts as visible only if it and its ancestors up to the top-level window have
  // WS_VISIBLE. Owners are not looked at, and neither is being covered by other windows.
  while (w) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    if (!IsChildWindow(w)) return TRUE;
    w = Get(w->parent);
  }
  return FALSE;
}
