// Creating and destroying windows, their data and their relationships.
#include "wintable.h"

using namespace wintable;

namespace {

// What DefWindowProcA gives for WM_GETMINMAXINFO before the window's procedure has its say;
// false for a window that its tracking sizes do not bound (no sizing border, not overlapped).
// Under the table's lock.
bool DefaultMinMaxInfo(Window* w, MINMAXINFO& info) {
  if (!w || w->desktop) return false;
  const bool overlapped = !(w->style & (WS_POPUP | WS_CHILD)) && !w->messageOnly;
  if (!(w->style & WS_THICKFRAME) && !overlapped) return false;
  const RECT insets = WindowInsets(w);
  info.ptMaxSize = POINT{GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
  info.ptMaxPosition = POINT{-insets.left, -insets.left};
  info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  return true;
}

}  // namespace

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName,
                            DWORD dwStyle, int X, int Y, int nWidth, int nHeight,
                            HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
  HWND hwnd;
  bool show = (dwStyle & WS_VISIBLE) != 0;
  int showCommand = SW_SHOW;
  CREATESTRUCTA cs{};
  {
    Lock lock(T().mutex);
    std::shared_ptr<WindowClass> cls = lpClassName ? FindClass(lpClassName, hInstance) : nullptr;
    if (!cls) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    auto w = std::make_shared<Window>();
    if (hWndParent == HWND_MESSAGE) {
      w->messageOnly = true;
      dwStyle &= ~static_cast<DWORD>(WS_CHILD | WS_VISIBLE);
      show = false;
    } else if (dwStyle & WS_CHILD) {
      if (!hWndParent) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
      }
      if (!GetOrFail(hWndParent)) return nullptr;
      w->parent = hWndParent;
    } else {
      w->parent = T().desktop;
      if (hWndParent && hWndParent != T().desktop) {
        const Window* o = GetOrFail(hWndParent);
        if (!o) return nullptr;
        // An owner is always a top-level window.
        while (IsChildWindow(o)) o = Get(o->parent);
        w->owner = o->hwnd;
      }
      // Overlapped windows always have a caption.
      if (!(dwStyle & WS_POPUP)) dwStyle |= WS_CAPTION | WS_CLIPSIBLINGS;
    }
    bool child = (dwStyle & WS_CHILD) != 0;
    bool overlapped = !child && !(dwStyle & WS_POPUP) && !w->messageOnly;
    RECT work = win32p::CurrentUiBackend().WorkArea();
    // A visible overlapped window placed by default takes y as its show command.
    if (overlapped && show && X == CW_USEDEFAULT && Y != CW_USEDEFAULT) showCommand = Y;
    if (X == CW_USEDEFAULT) {
      X = overlapped ? work.left + 26 : 0;
      Y = overlapped ? work.top + 26 : 0;
    }
    if (nWidth == CW_USEDEFAULT) {
      nWidth = overlapped ? (work.right - work.left) * 3 / 4 : 0;
      nHeight = overlapped ? (work.bottom - work.top) * 3 / 4 : 0;
    }
    nWidth = std::max(nWidth, 0);
    nHeight = std::max(nHeight, 0);

    w->hwnd = hwnd = reinterpret_cast<HWND>(T().nextHandle);
    T().nextHandle += 4;
    w->cls = cls;
    w->proc = cls->info.lpfnWndProc;
    w->style = dwStyle & ~static_cast<DWORD>(WS_VISIBLE);
    w->exStyle = dwExStyle;
    w->instance = hInstance;
    if (child) {
      w->id = reinterpret_cast<LONG_PTR>(hMenu);
    } else {
      w->hasMenu = hMenu != nullptr;
    }
    w->rect = RECT{X, Y, X + nWidth, Y + nHeight};
    w->normalRect = w->rect;
    w->extra.assign(static_cast<size_t>(cls->info.cbWndExtra), 0);
    w->thread = std::this_thread::get_id();
    if (std::vector<HWND>* siblings = Siblings(w.get())) {
      if (child) {
        siblings->push_back(hwnd);
      } else {
        siblings->insert(siblings->begin(), hwnd);
      }
    }
    cls->windows++;
    T().windows[hwnd] = w;

    cs.lpCreateParams = lpParam;
    cs.hInstance = hInstance;
    cs.hMenu = hMenu;
    cs.hwndParent = hWndParent == HWND_MESSAGE ? nullptr : hWndParent;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.x = X;
    cs.y = Y;
    cs.style = static_cast<LONG>(dwStyle);
    cs.lpszName = lpWindowName;
    cs.lpszClass = lpClassName;
    cs.dwExStyle = dwExStyle;
  }
  win32p::CurrentUiBackend().WindowCreated(hwnd);

  // A window that its tracking sizes bound is asked for them first, before WM_NCCREATE, and
  // starts no larger than the largest, as on Windows.
  MINMAXINFO limits{};
  bool bounded;
  {
    Lock lock(T().mutex);
    bounded = DefaultMinMaxInfo(Get(hwnd), limits);
  }
  if (bounded) {
    Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    if (!Alive(hwnd)) return nullptr;
    cs.cx = std::max(0, std::min<int>(cs.cx, limits.ptMaxTrackSize.x));
    cs.cy = std::max(0, std::min<int>(cs.cy, limits.ptMaxTrackSize.y));
    Lock lock(T().mutex);
    if (Window* w = Get(hwnd)) {
      w->rect.right = w->rect.left + cs.cx;
      w->rect.bottom = w->rect.top + cs.cy;
      w->normalRect = w->rect;
    }
  }

  if (!Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (Alive(hwnd)) DestroyInternal(hwnd, false);
    return nullptr;
  }
  if (!Alive(hwnd)) return nullptr;
  if (Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (Alive(hwnd)) DestroyInternal(hwnd, true);
    return nullptr;
  }
  if (!Alive(hwnd)) return nullptr;

  SIZE client;
  POINT origin;
  {
    Lock lock(T().mutex);
    Window* w = Get(hwnd);
    if (!w) return nullptr;
    client = ClientSize(w);
    origin = POINT{w->rect.left, w->rect.top};
    RECT insets = WindowInsets(w);
    origin.x += insets.left;
    origin.y += insets.top;
  }
  Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELONG(client.cx, client.cy));
  Send(hwnd, WM_MOVE, 0, MAKELONG(origin.x, origin.y));
  NotifyParents(hwnd, WM_CREATE);
  if (show && Alive(hwnd)) ShowWindow(hwnd, showCommand);
  return Alive(hwnd) ? hwnd : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hWnd) { return DestroyInternal(hWnd, true) ? TRUE : FALSE; }

BOOL WINAPI IsWindowUnicode(HWND hWnd) {
  Lock lock(T().mutex);
  GetOrFail(hWnd);  // an ANSI window, or no window: FALSE either way
  return FALSE;
}

BOOL WINAPI IsWindow(HWND hWnd) { return Alive(hWnd) ? TRUE : FALSE; }

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      if (cs && cs->lpszName && !IsAtom(cs->lpszName)) SetText(hWnd, cs->lpszName);
      return TRUE;
    }
    case WM_SETTEXT:
      if (!Alive(hWnd)) return FALSE;
      SetText(hWnd, reinterpret_cast<LPCSTR>(lParam));
      return TRUE;
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<LPSTR>(lParam);
      if (!buffer || wParam == 0) return 0;
      Lock lock(T().mutex);
      Window* w = Get(hWnd);
      if (!w) {
        buffer[0] = '\0';
        return 0;
      }
      size_t n = std::min(w->text.size(), static_cast<size_t>(wParam - 1));
      std::memcpy(buffer, w->text.data(), n);
      buffer[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
      Lock lock(T().mutex);
      Window* w = Get(hWnd);
      return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_ERASEBKGND: {
      // Erased with the class's brush when it has one; nothing is drawn here.
      Lock lock(T().mutex);
      Window* w = Get(hWnd);
      return w && w->cls->info.hbrBackground ? 1 : 0;
    }
    case WM_CONTEXTMENU: {
      // A child window's menu is its parent's to show.
      HWND parent = nullptr;
      {
        Lock lock(T().mutex);
        Window* w = Get(hWnd);
        if (w && (w->style & WS_CHILD)) parent = w->parent;
      }
      return parent ? SendMessageA(parent, WM_CONTEXTMENU, wParam, lParam) : 0;
    }
    case WM_SETICON:
    case WM_GETICON: {
      HICON previous = nullptr;
      {
        Lock lock(T().mutex);
        Window* w = Get(hWnd);
        if (!w) return 0;
        if (Msg == WM_SETICON && wParam != ICON_SMALL && wParam != ICON_BIG) return 0;
        HICON& slot = wParam == ICON_BIG ? w->bigIcon : w->smallIcon;
        previous = slot;
        if (Msg == WM_SETICON) slot = reinterpret_cast<HICON>(lParam);
        // ICON_SMALL2: the small icon, or the one the caption shows without it (made from the
        // big icon).
        if (Msg == WM_GETICON && wParam == ICON_SMALL2 && !previous) previous = w->bigIcon;
      }
      if (Msg == WM_SETICON) win32p::CurrentUiBackend().WindowChanged(hWnd);
      return reinterpret_cast<LRESULT>(previous);
    }
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4) SendMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);  // Alt+F4
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageA(hWnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hWnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hWnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hWnd, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_WINDOWPOSCHANGING: {
      // A window with a sizing border, and an overlapped one, stays within its tracking sizes.
      auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!pos || (pos->flags & SWP_NOSIZE)) return 0;
      MINMAXINFO info{};
      {
        Lock lock(T().mutex);
        Window* w = Get(hWnd);
        if (!w || (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) || !DefaultMinMaxInfo(w, info)) return 0;
      }
      SendMessageA(hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
      pos->cx = std::max<int>(std::min<int>(pos->cx, info.ptMaxTrackSize.x), info.ptMinTrackSize.x);
      pos->cy = std::max<int>(std::min<int>(pos->cy, info.ptMaxTrackSize.y), info.ptMinTrackSize.y);
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!pos) return 0;
      SIZE client{};
      POINT origin{};
      WPARAM sizeKind = SIZE_RESTORED;
      {
        Lock lock(T().mutex);
        Window* w = Get(hWnd);
        if (!w) return 0;
        client = ClientSize(w);
        RECT insets = WindowInsets(w);
        origin = POINT{w->rect.left + insets.left, w->rect.top + insets.top};
        if (w->style & WS_MINIMIZE) sizeKind = SIZE_MINIMIZED;
        if (w->style & WS_MAXIMIZE) sizeKind = SIZE_MAXIMIZED;
      }
      if (!(pos->flags & kNoClientSize)) {
        SendMessageA(hWnd, WM_SIZE, sizeKind, MAKELONG(client.cx, client.cy));
      }
      if (!(pos->flags & kNoClientMove)) SendMessageA(hWnd, WM_MOVE, 0, MAKELONG(origin.x, origin.y));
      return 0;
    }
    default:
      return 0;
  }
}

LRESULT WINAPI CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam,
                               LPARAM lParam) {
  return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

// =============================================================================================
// Window data
// =============================================================================================

// The window's extra bytes at `index` as a T: read into `value`, then replaced by `*newValue`
// when one is given. False when the field does not lie within the extra bytes.
namespace {
template <typename T>
bool ExtraField(Window* w, int index, T& value, const T* newValue = nullptr) {
  if (index < 0 || static_cast<size_t>(index) + sizeof(T) > w->extra.size()) return false;
  std::memcpy(&value, w->extra.data() + index, sizeof(T));
  if (newValue != nullptr) std::memcpy(w->extra.data() + index, newValue, sizeof(T));
  return true;
}
}  // namespace

LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex) {
  Lock lock(T().mutex);
  Window* w = GetOrFail(hWnd);
  if (!w) return 0;
  switch (nIndex) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(IsChildWindow(w) ? w->parent : w->owner);
    case GWLP_ID: return w->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_USERDATA: return w->userData;
    default: break;
  }
  LONG_PTR value;
  if (ExtraField(w, nIndex, value)) return value;
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  LONG_PTR old = 0;
  {
    Lock lock(T().mutex);
    Window* w = GetOrFail(hWnd);
    if (!w) return 0;
    if (w->desktop) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
    switch (nIndex) {
      case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(dwNewLong);
        return old;
      case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(dwNewLong);
        return old;
      case GWLP_HWNDPARENT: {
        if (IsChildWindow(w)) return reinterpret_cast<LONG_PTR>(w->parent);
        old = reinterpret_cast<LONG_PTR>(w->owner);
        HWND owner = reinterpret_cast<HWND>(dwNewLong);
        if (owner == T().desktop) owner = nullptr;
        if (owner) {
          const Window* o = GetOrFail(owner);
          if (!o) return 0;
          while (IsChildWindow(o)) o = Get(o->parent);
          owner = o->hwnd == hWnd ? nullptr : o->hwnd;
        }
        w->owner = owner;
        return old;
      }
      case GWLP_ID:
        old = w->id;
        w->id = dwNewLong;
        return old;
      case GWL_STYLE:
      case GWL_EXSTYLE:
        old = static_cast<LONG_PTR>(nIndex == GWL_STYLE ? w->style : w->exStyle);
        break;  // changed below, with the procedure told before and after
      case GWLP_USERDATA:
        old = w->userData;
        w->userData = dwNewLong;
        return old;
      default:
        if (ExtraField(w, nIndex, old, &dwNewLong)) return old;
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
  }
  // The procedure may still change the new styles while they change.
  STYLESTRUCT change{static_cast<DWORD>(old), static_cast<DWORD>(dwNewLong)};
  const WPARAM which = static_cast<WPARAM>(nIndex);
  Send(hWnd, WM_STYLECHANGING, which, reinterpret_cast<LPARAM>(&change));
  {
    Lock lock(T().mutex);
    Window* w = Get(hWnd);
    if (!w) return old;
    (nIndex == GWL_STYLE ? w->style : w->exStyle) = change.styleNew;
  }
  Send(hWnd, WM_STYLECHANGED, which, reinterpret_cast<LPARAM>(&change));
  win32p::CurrentUiBackend().WindowChanged(hWnd);
  return old;
}

LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex) {
  switch (nIndex) {
    case GWL_STYLE:
    case GWL_EXSTYLE:
    case GWLP_ID:
    case GWLP_USERDATA:
      return static_cast<LONG>(GetWindowLongPtrA(hWnd, nIndex));
    default: break;
  }
  Lock lock(T().mutex);
  Window* w = GetOrFail(hWnd);
  if (!w) return 0;
  LONG value;
  if (ExtraField(w, nIndex, value)) return value;
  // Pointer-sized fields need GetWindowLongPtr on 64-bit Windows.
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong) {
  switch (nIndex) {
    case GWL_STYLE:
    case GWL_EXSTYLE:
      return static_cast<LONG>(SetWindowLongPtrA(hWnd, nIndex, static_cast<DWORD>(dwNewLong)));
    case GWLP_ID:
    case GWLP_USERDATA:
      return static_cast<LONG>(SetWindowLongPtrA(hWnd, nIndex, dwNewLong));
    default: break;
  }
  Lock lock(T().mutex);
  Window* w = GetOrFail(hWnd);
  if (!w) return 0;
  LONG old;
  if (ExtraField(w, nIndex, old, &dwNewLong)) return old;
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) {
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return Send(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!lpString || nMaxCount <= 0) return 0;
  lpString[0] = '\0';
  LRESULT n = Send(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString));
  return static_cast<int>(std::max<LRESULT>(0, std::min<LRESULT>(n, nMaxCount - 1)));
}

int WINAPI GetWindowTextLengthA(HWND hWnd) {
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(Send(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

// =============================================================================================
// Window relationships
// =============================================================================================

HWND WINAPI GetDesktopWindow(void) { return T().desktop; }

HWND WINAPI GetParent(HWND hWnd) {
  Lock lock(T().mutex);
  Window* w = GetOrFail(hWnd);
  if (!w || w->desktop) return nullptr;
  return ParentOrOwner(w);
}

HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
  Lock lock(T().mutex);
  Window* w = GetOrFail(hWnd);
  if (!w) return nullptr;
  switch (uCmd) {
    case GW_OWNER: return IsChildWindow(w) ? nullptr : w->owner;
    case GW_CHILD: return w->children.empty() ? nullptr : w->children.front();
    case GW_HWNDFIRST:
    case GW_HWNDLAST:
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
      std::vector<HWND>* list = Siblings(w);
      if (!list || list->empty()) return uCmd <= GW_HWNDLAST && !w->desktop ? hWnd : nullptr;
      if (uCmd == GW_HWNDFIRST) return list->front();
      if (uCmd == GW_HWNDLAST) return list->back();
      auto it = std::find(list->begin(), list->end(), hWnd);
      if (it == list->end()) return nullptr;
      if (uCmd == GW_HWNDNEXT) return ++it == list->end() ? nullptr : *it;
      return it == list->begin() ? nullptr : *(it - 1);
    }
    case GW_ENABLEDPOPUP:
      for (HWND top : Get(T().desktop)->children) {
        const Window* o = Get(top);
        if (o && o->owner == hWnd && (o->style & WS_POPUP) && (o->style & WS_VISIBLE) &&
            !(o->style & WS_DISABLED)) {
          return top;
        }
      }
      return nullptr;
    default:
      SetLastError(ERROR_INVALID_GW_COMMAND);
      return nullptr;
  }
}

HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags) {
  Lock lock(T().mutex);
  Window* w = GetOrFail(hwnd);
  if (!w || w->desktop) return nullptr;
  switch (gaFlags) {
    case GA_PARENT: return w->parent;
    case GA_ROOT:
    case GA_ROOTOWNER: {
      while (IsChildWindow(w)) w = Get(w->parent);
      if (gaFlags == GA_ROOTOWNER) {
        while (HWND next = ParentOrOwner(w)) w = Get(next);
      }
      return w->hwnd;
    }
    default: return nullptr;
  }
}

BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd) {
  Lock lock(T().mutex);
  return IsDescendant(hWndParent, hWnd) ? TRUE : FALSE;
}
