// Window classes, the process-wide window table (tree, owners, Z-order, geometry, state), the
// per-thread activation and focus, and the per-thread message queues.
//
// The table is guarded by one mutex that is never held while a window procedure runs; every step
// after a call into a procedure looks the window up again, so a procedure may destroy any window,
// its own included, at any time. Handles are never reused, so a stale handle stays invalid.
// Child windows join their siblings at the bottom of the Z-order (creation order, as dialog
// controls expect); top-level windows come in at the top.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ansicase.h"
#include "uibackend.h"
#include "windows.h"

namespace {

// Flags that Windows adds to WM_WINDOWPOSCHANGED when the client area did not change.
constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;

// Where a minimized top-level window goes, as on Windows.
constexpr LONG kMinimizedPos = -32000;
constexpr LONG kMinimizedWidth = 160;
constexpr LONG kMinimizedHeight = 28;

constexpr size_t kMaxClassName = 255;
constexpr int kMaxExtraBytes = 40 * 1024;

bool IsAtom(LPCSTR name) { return reinterpret_cast<ULONG_PTR>(name) < 0x10000; }

struct WindowClass {
  std::string name;
  std::string key;
  std::string menuName;
  bool hasMenuName = false;
  ATOM atom = 0;
  WNDCLASSEXA info{};
  int windows = 0;
  bool Global() const { return (info.style & CS_GLOBALCLASS) != 0; }
};

struct Window {
  HWND hwnd = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;  // the desktop for a top-level window, NULL for a message-only one
  HWND owner = nullptr;   // top-level windows only
  HINSTANCE instance = nullptr;
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  RECT rect{};        // in the parent's client coordinates (screen for top-level windows)
  RECT normalRect{};  // the restored rectangle while minimized or maximized
  bool hasMenu = false;
  bool messageOnly = false;
  bool desktop = false;
  bool destroying = false;
  std::string text;
  std::vector<HWND> children;  // Z-order, top first
  std::vector<unsigned char> extra;
  std::thread::id thread;
};

struct Queue {
  std::deque<MSG> messages;
  bool quit = false;
  int exitCode = 0;
};

struct Table {
  std::mutex mutex;
  std::condition_variable posted;
  std::map<HWND, std::shared_ptr<Window>> windows;
  std::vector<std::shared_ptr<WindowClass>> classes;
  std::map<std::thread::id, Queue> queues;
  uintptr_t nextHandle = 0x10020;
  ATOM nextAtom = 0xC000;
  HWND desktop = nullptr;

  Table() {
    auto w = std::make_shared<Window>();
    w->hwnd = desktop = reinterpret_cast<HWND>(uintptr_t{0x10010});
    w->desktop = true;
    w->style = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    w->proc = &DefWindowProcA;
    windows[desktop] = w;
  }
};

Table& T() {
  static Table table;
  return table;
}

using Lock = std::unique_lock<std::mutex>;

thread_local HWND t_active = nullptr;
thread_local HWND t_focus = nullptr;

// --- Lookups; the caller holds the table lock ----------------------------------------------

Window* Get(HWND hwnd) {
  auto it = T().windows.find(hwnd);
  return it == T().windows.end() ? nullptr : it->second.get();
}

Window* GetOrFail(HWND hwnd) {
  Window* w = Get(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

bool IsTopLevel(const Window* w) { return w->parent == T().desktop || w->messageOnly; }
bool IsChildWindow(const Window* w) { return !w->desktop && !IsTopLevel(w); }

std::shared_ptr<WindowClass> FindClass(LPCSTR name, HINSTANCE instance) {
  auto& classes = T().classes;
  if (IsAtom(name)) {
    ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    for (auto& c : classes) {
      if (atom && c->atom == atom) return c;
    }
    return nullptr;
  }
  std::string key = win32p::AnsiFoldKey(name);
  for (auto& c : classes) {
    if (c->key == key && !c->Global() && c->info.hInstance == instance) return c;
  }
  for (auto& c : classes) {
    if (c->key == key && c->Global()) return c;
  }
  // NULL stands for the process's own module on either side.
  for (auto& c : classes) {
    if (c->key == key && (!instance || !c->info.hInstance)) return c;
  }
  return nullptr;
}

// Widths of the non-client parts around the client area.
RECT Insets(DWORD style, DWORD exStyle, bool menu, bool scrollBars) {
  LONG frame = 0;
  if (style & WS_THICKFRAME) {
    frame = GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
  } else if ((exStyle & WS_EX_DLGMODALFRAME) || (style & WS_DLGFRAME)) {
    frame = GetSystemMetrics(SM_CXDLGFRAME);
  } else if ((style & WS_BORDER) || !(style & (WS_CHILD | WS_POPUP))) {
    frame = GetSystemMetrics(SM_CXBORDER);
  }
  RECT r{frame, frame, frame, frame};
  if ((style & WS_CAPTION) == WS_CAPTION) {
    r.top += GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
  }
  if (menu) r.top += GetSystemMetrics(SM_CYMENU);
  LONG edge = 0;
  if (exStyle & WS_EX_CLIENTEDGE) edge += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) edge += GetSystemMetrics(SM_CXBORDER);
  r.left += edge;
  r.top += edge;
  r.right += edge;
  r.bottom += edge;
  if (scrollBars) {
    if (style & WS_VSCROLL) r.right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) r.bottom += GetSystemMetrics(SM_CYHSCROLL);
  }
  return r;
}

RECT WindowInsets(const Window* w) {
  if (w->desktop) return RECT{0, 0, 0, 0};
  return Insets(w->style, w->exStyle, w->hasMenu, true);
}

RECT ScreenRect(const Window* w);

POINT ClientOrigin(const Window* w) {
  RECT screen = ScreenRect(w);
  RECT insets = WindowInsets(w);
  return POINT{screen.left + insets.left, screen.top + insets.top};
}

RECT ScreenRect(const Window* w) {
  if (w->desktop) return win32p::CurrentUiBackend().PrimaryDisplay();
  RECT r = w->rect;
  if (IsChildWindow(w)) {
    if (const Window* parent = Get(w->parent)) {
      POINT origin = ClientOrigin(parent);
      r.left += origin.x;
      r.right += origin.x;
      r.top += origin.y;
      r.bottom += origin.y;
    }
  }
  return r;
}

SIZE ClientSize(const Window* w) {
  RECT screen = ScreenRect(w);
  RECT insets = WindowInsets(w);
  LONG cx = (screen.right - screen.left) - insets.left - insets.right;
  LONG cy = (screen.bottom - screen.top) - insets.top - insets.bottom;
  return SIZE{std::max<LONG>(cx, 0), std::max<LONG>(cy, 0)};
}

std::vector<HWND>* Siblings(const Window* w) {
  Window* parent = w->parent ? Get(w->parent) : nullptr;
  return parent ? &parent->children : nullptr;
}

void Unlink(std::vector<HWND>& list, HWND hwnd) {
  list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
}

// Moves the window in its siblings' Z-order; an unknown insert-after window leaves it in place.
void Reorder(Window* w, HWND insertAfter) {
  std::vector<HWND>* list = Siblings(w);
  if (!list) return;
  if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
  if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
  if (insertAfter == w->hwnd) return;
  if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
    Unlink(*list, w->hwnd);
    list->insert(list->begin(), w->hwnd);
  } else if (insertAfter == HWND_BOTTOM) {
    Unlink(*list, w->hwnd);
    list->push_back(w->hwnd);
  } else if (std::find(list->begin(), list->end(), insertAfter) != list->end()) {
    Unlink(*list, w->hwnd);
    list->insert(std::find(list->begin(), list->end(), insertAfter) + 1, w->hwnd);
  }
}

bool IsDescendant(HWND ancestor, HWND hwnd) {
  const Window* w = Get(hwnd);
  while (w && IsChildWindow(w)) {
    if (w->parent == ancestor) return true;
    w = Get(w->parent);
  }
  return false;
}

// Windows' answer to GetParent.
HWND ParentOrOwner(const Window* w) {
  if (IsChildWindow(w)) return w->parent;
  if (w->style & WS_POPUP) return w->owner;
  return nullptr;
}

// Who becomes active when the active window goes: its owner, when that can take the activation
// (visible and enabled: a modal dialog re-enables its owner before it goes for that reason).
HWND NextActive(HWND owner) {
  const Window* o = owner ? Get(owner) : nullptr;
  if (!o || !(o->style & WS_VISIBLE) || (o->style & WS_DISABLED)) return nullptr;
  return owner;
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> list;
  for (auto& entry : T().windows) {
    if (!entry.second->desktop && IsTopLevel(entry.second.get())) list.push_back(entry.first);
  }
  return list;
}

DWORD MessageTime() {
  using namespace std::chrono;
  return static_cast<DWORD>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Post(std::thread::id thread, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = MessageTime();
  T().queues[thread].messages.push_back(m);
  T().posted.notify_all();
}

// --- Calls into window procedures; no lock held --------------------------------------------

LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc;
  {
    Lock lock(T().mutex);
    Window* w = GetOrFail(hwnd);
    if (!w) return 0;
    proc = w->proc;
  }
  return proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProcA(hwnd, msg, wParam, lParam);
}

bool Alive(HWND hwnd) {
  Lock lock(T().mutex);
  return Get(hwnd) != nullptr;
}

// Sends WM_DESTROY to the window, then to its children, top down.
void SendDestroy(HWND hwnd) {
  Send(hwnd, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    Lock lock(T().mutex);
    if (Window* w = Get(hwnd)) children = w->children;
  }
  for (HWND child : children) {
    if (Alive(child)) SendDestroy(child);
  }
}

// Destroys the children, then sends WM_NCDESTROY and removes the window from the table.
void FreeWindow(HWND hwnd) {
  std::vector<HWND> children;
  {
    Lock lock(T().mutex);
    if (Window* w = Get(hwnd)) children = w->children;
  }
  for (HWND child : children) {
    if (Alive(child)) FreeWindow(child);
  }
  Send(hwnd, WM_NCDESTROY, 0, 0);
  {
    Lock lock(T().mutex);
    Window* w = Get(hwnd);
    if (!w) return;
    if (std::vector<HWND>* siblings = Siblings(w)) Unlink(*siblings, hwnd);
    for (auto& entry : T().windows) {
      if (entry.second->owner == hwnd) entry.second->owner = nullptr;
    }
    for (auto& entry : T().queues) {
      auto& messages = entry.second.messages;
      messages.erase(std::remove_if(messages.begin(), messages.end(),
                                    [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
                     messages.end());
    }
    w->cls->windows--;
    T().windows.erase(hwnd);
  }
  win32p::CurrentUiBackend().WindowDestroyed(hwnd);
}

void MarkDestroying(Window* w) {
  w->destroying = true;
  for (HWND child : w->children) {
    if (Window* c = Get(child)) MarkDestroying(c);
  }
}

bool DestroyInternal(HWND hwnd, bool sendDestroy) {
  std::vector<HWND> owned;
  bool visible;
  HWND owner;
  {
    Lock lock(T().mutex);
    Window* w = GetOrFail(hwnd);
    if (!w) return false;
    if (w->desktop || w->thread != std::this_thread::get_id()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    if (w->destroying) return true;
    MarkDestroying(w);
    visible = (w->style & WS_VISIBLE) != 0;
    owner = w->owner;
    if (IsTopLevel(w)) {
      for (auto& entry : T().windows) {
        if (entry.second->owner != hwnd) continue;
        if (entry.second->thread == w->thread) {
          owned.push_back(entry.first);
        } else {
          entry.second->owner = nullptr;
        }
      }
    }
  }
  if (visible && sendDestroy) {
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  for (HWND o : owned) {
    if (Alive(o)) DestroyInternal(o, true);
  }
  if (t_active == hwnd) {
    Lock lock(T().mutex);
    t_active = NextActive(owner);
  }
  if (sendDestroy && Alive(hwnd)) SendDestroy(hwnd);
  if (Alive(hwnd)) FreeWindow(hwnd);
  return true;
}

void SetText(HWND hwnd, LPCSTR text) {
  {
    Lock lock(T().mutex);
    Window* w = Get(hwnd);
    if (!w) return;
    w->text = text ? text : "";
  }
  win32p::CurrentUiBackend().WindowChanged(hwnd);
}

}  // namespace

// =============================================================================================
// Window classes
// =============================================================================================

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpfnWndProc || !wc->lpszClassName ||
      IsAtom(wc->lpszClassName) || !*wc->lpszClassName ||
      std::strlen(wc->lpszClassName) > kMaxClassName || wc->cbClsExtra < 0 ||
      wc->cbWndExtra < 0 || wc->cbClsExtra > kMaxExtraBytes || wc->cbWndExtra > kMaxExtraBytes) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Lock lock(T().mutex);
  std::string key = win32p::AnsiFoldKey(wc->lpszClassName);
  bool global = (wc->style & CS_GLOBALCLASS) != 0;
  for (auto& c : T().classes) {
    if (c->key == key && (c->info.hInstance == wc->hInstance || (global && c->Global()))) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  auto c = std::make_shared<WindowClass>();
  c->name = wc->lpszClassName;
  c->key = key;
  c->info = *wc;
  if (wc->lpszMenuName && !IsAtom(wc->lpszMenuName)) {
    c->menuName = wc->lpszMenuName;
    c->hasMenuName = true;
  }
  c->info.lpszClassName = c->name.c_str();
  if (c->hasMenuName) c->info.lpszMenuName = c->menuName.c_str();
  c->atom = T().nextAtom++;
  T().classes.push_back(c);
  return c->atom;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXA ex{};
  ex.cbSize = sizeof(ex);
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return RegisterClassExA(&ex);
}

BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance) {
  if (!lpClassName) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  Lock lock(T().mutex);
  auto& classes = T().classes;
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    const WindowClass& c = **it;
    bool named = IsAtom(lpClassName)
                     ? c.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(lpClassName))
                     : c.key == win32p::AnsiFoldKey(lpClassName);
    if (!named || c.info.hInstance != hInstance) continue;
    if (c.windows > 0) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
    classes.erase(it);
    return TRUE;
  }
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

BOOL WINAPI GetClassInfoExA(HINSTANCE hInstance, LPCSTR lpszClass, LPWNDCLASSEXA lpwcx) {
  if (!lpszClass || !lpwcx) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Lock lock(T().mutex);
  std::shared_ptr<WindowClass> c = FindClass(lpszClass, hInstance);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *lpwcx = c->info;
  return c->atom;
}

int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount) {
  Lock lock(T().mutex);
  Window* w = GetOrFail(hWnd);
  if (!w) return 0;
  if (!lpClassName || nMaxCount <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const std::string name = w->desktop ? std::string("#32769") : w->cls->name;
  size_t n = std::min(name.size(), static_cast<size_t>(nMaxCount - 1));
  std::memcpy(lpClassName, name.data(), n);
  lpClassName[n] = '\0';
  return static_cast<int>(n);
}

// =============================================================================================
// Creating and destroying windows
// =============================================================================================

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName,
                            DWORD dwStyle, int X, int Y, int nWidth, int nHeight,
                            HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
  HWND hwnd;
  bool show = (dwStyle & WS_VISIBLE) != 0;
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
  if (show && Alive(hwnd)) ShowWindow(hwnd, SW_SHOW);
  return Alive(hwnd) ? hwnd : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hWnd) { return DestroyInternal(hWnd, true) ? TRUE : FALSE; }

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
    case WM_CLOSE:
      DestroyWindow(hWnd);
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
        old = static_cast<LONG_PTR>(w->style);
        w->style = static_cast<DWORD>(dwNewLong);
        break;
      case GWL_EXSTYLE:
        old = static_cast<LONG_PTR>(w->exStyle);
        w->exStyle = static_cast<DWORD>(dwNewLong);
        break;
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
  win32p::CurrentUiBackend().WindowChanged(hWnd);  // a style changed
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

// =============================================================================================
// Window position, size and visibility
// =============================================================================================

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
  SIZE size = ClientSize(w);
  *lpRect = RECT{0, 0, size.cx, size.cy};
  return TRUE;
}

BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
  if (!lpRect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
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
    Send(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  }
  bool activate;
  {
    Lock lock(T().mutex);
    Window* w = GetOrFail(hWnd);
    if (!w) return FALSE;
    UINT flags = pos.flags;
    RECT old = w->rect;
    if (!(flags & SWP_NOMOVE)) {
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
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = w->rect;
    activate = !(flags & (SWP_NOACTIVATE | SWP_HIDEWINDOW)) && IsTopLevel(w) && !w->messageOnly &&
               (w->style & WS_VISIBLE) && !(w->exStyle & WS_EX_NOACTIVATE);
    pos.x = w->rect.left;
    pos.y = w->rect.top;
    pos.cx = w->rect.right - w->rect.left;
    pos.cy = w->rect.bottom - w->rect.top;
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
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = w->rect;
        w->style = (w->style | WS_MINIMIZE) & ~static_cast<DWORD>(WS_MAXIMIZE);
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
  if (!resize) flags |= SWP_NOSIZE | SWP_NOMOVE;
  SetWindowPos(hWnd, HWND_TOP, target.left, target.top, target.right - target.left,
               target.bottom - target.top, flags);
  return wasVisible ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hWnd) {
  Lock lock(T().mutex);
  const Window* w = GetOrFail(hWnd);
  while (w) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    if (!IsChildWindow(w)) return TRUE;
    w = Get(w->parent);
  }
  return FALSE;
}

// =============================================================================================
// Input state: enabling and activation
// =============================================================================================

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
  HWND previous = GetFocus();
  if (previous == hWnd) return before;
  t_focus = hWnd;
  if (previous) Send(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
  if (hWnd && t_focus == hWnd && Alive(hWnd)) {
    Send(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  }
  return before;
}

// =============================================================================================
// Messages and the message queue
// =============================================================================================

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (hWnd == HWND_BROADCAST) {
    std::vector<HWND> targets;
    {
      Lock lock(T().mutex);
      targets = TopLevelWindows();
    }
    for (HWND target : targets) {
      if (Alive(target)) Send(target, Msg, wParam, lParam);
    }
    return 0;
  }
  return Send(hWnd, Msg, wParam, lParam);
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  Lock lock(T().mutex);
  if (!hWnd) {
    Post(std::this_thread::get_id(), nullptr, Msg, wParam, lParam);
    return TRUE;
  }
  if (hWnd == HWND_BROADCAST) {
    for (HWND target : TopLevelWindows()) Post(Get(target)->thread, target, Msg, wParam, lParam);
    return TRUE;
  }
  Window* w = GetOrFail(hWnd);
  if (!w) return FALSE;
  Post(w->desktop ? std::this_thread::get_id() : w->thread, hWnd, Msg, wParam, lParam);
  return TRUE;
}

void WINAPI PostQuitMessage(int nExitCode) {
  Lock lock(T().mutex);
  Queue& q = T().queues[std::this_thread::get_id()];
  q.quit = true;
  q.exitCode = nExitCode;
  T().posted.notify_all();
}

namespace {

bool InRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

// Takes the first message of the calling thread's queue that passes the filters; WM_QUIT comes
// when no other message does. The caller has validated the window filter.
bool Retrieve(MSG* out, HWND filter, UINT first, UINT last, bool remove, bool wait) {
  Lock lock(T().mutex);
  const std::thread::id self = std::this_thread::get_id();
  for (;;) {
    auto qit = T().queues.find(self);
    if (qit != T().queues.end()) {
      Queue& q = qit->second;
      for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
        bool windowMatches = filter == reinterpret_cast<HWND>(LONG_PTR{-1})
                                 ? it->hwnd == nullptr
                                 : !filter || it->hwnd == filter || IsDescendant(filter, it->hwnd);
        if (!windowMatches || !InRange(it->message, first, last)) continue;
        *out = *it;
        if (remove) q.messages.erase(it);
        if (q.messages.empty() && !q.quit) T().queues.erase(qit);
        return true;
      }
      if (q.quit && InRange(WM_QUIT, first, last)) {
        *out = MSG{};
        out->message = WM_QUIT;
        out->wParam = static_cast<WPARAM>(q.exitCode);
        out->time = MessageTime();
        if (remove) {
          q.quit = false;
          if (q.messages.empty()) T().queues.erase(qit);
        }
        return true;
      }
    }
    if (!wait) return false;
    T().posted.wait(lock);
  }
}

bool ValidFilter(HWND hWnd) {
  return !hWnd || hWnd == reinterpret_cast<HWND>(LONG_PTR{-1}) || IsWindow(hWnd);
}

}  // namespace

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  if (!lpMsg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (!ValidFilter(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true, true);
  return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                         UINT wRemoveMsg) {
  if (!lpMsg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!ValidFilter(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0, false)
             ? TRUE
             : FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
  if (!lpMsg) return FALSE;
  switch (lpMsg->message) {
    case WM_KEYDOWN: {
      // No shift state on the console: letters come out in lower case.
      WPARAM vk = lpMsg->wParam;
      WPARAM ch = 0;
      if (vk >= 'A' && vk <= 'Z') ch = vk - 'A' + 'a';
      if ((vk >= '0' && vk <= '9') || vk == VK_SPACE || vk == VK_BACK || vk == VK_TAB ||
          vk == VK_RETURN || vk == VK_ESCAPE) {
        ch = vk;
      }
      if (ch) PostMessageA(lpMsg->hwnd, WM_CHAR, ch, lpMsg->lParam);
      return TRUE;
    }
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: return TRUE;
    default: return FALSE;
  }
}

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) {
  if (!lpMsg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!lpMsg->hwnd) return 0;
  return Send(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}
