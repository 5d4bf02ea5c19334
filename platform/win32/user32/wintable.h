// The window table shared by the window functions: window classes, the process-wide table of
// windows (tree, owners, Z-order, geometry, state), the per-thread activation and focus, and the
// per-thread message queues, with the helpers that work on them.
//
// The table is guarded by one mutex that is never held while a window procedure runs; every step
// after a call into a procedure looks the window up again, so a procedure may destroy any window,
// its own included, at any time. Handles are never reused, so a stale handle stays invalid.
// Child windows join their siblings at the bottom of the Z-order (creation order, as dialog
// controls expect); top-level windows come in at the top.
#pragma once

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
#include "procguard.h"
#include "uibackend.h"
#include "windows.h"

namespace wintable {


// Flags that Windows adds to WM_WINDOWPOSCHANGED when the client area did not change.
constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;

// Where a minimized top-level window goes, as on Windows.
constexpr LONG kMinimizedPos = -32000;
constexpr LONG kMinimizedWidth = 160;
constexpr LONG kMinimizedHeight = 28;

constexpr size_t kMaxClassName = 255;
constexpr int kMaxExtraBytes = 40 * 1024;

inline bool IsAtom(LPCSTR name) { return reinterpret_cast<ULONG_PTR>(name) < 0x10000; }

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
  HICON smallIcon = nullptr;  // WM_SETICON
  HICON bigIcon = nullptr;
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

inline Table& T() {
  static Table table;
  return table;
}

using Lock = std::unique_lock<std::mutex>;

inline thread_local HWND t_active = nullptr;
inline thread_local HWND t_focus = nullptr;

// --- Lookups; the caller holds the table lock ----------------------------------------------

inline Window* Get(HWND hwnd) {
  auto it = T().windows.find(hwnd);
  return it == T().windows.end() ? nullptr : it->second.get();
}

inline Window* GetOrFail(HWND hwnd) {
  Window* w = Get(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

inline bool IsTopLevel(const Window* w) { return w->parent == T().desktop || w->messageOnly; }
inline bool IsChildWindow(const Window* w) { return !w->desktop && !IsTopLevel(w); }

inline std::shared_ptr<WindowClass> FindClass(LPCSTR name, HINSTANCE instance) {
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
inline RECT Insets(DWORD style, DWORD exStyle, bool menu, bool scrollBars) {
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

inline RECT WindowInsets(const Window* w) {
  if (w->desktop) return RECT{0, 0, 0, 0};
  return Insets(w->style, w->exStyle, w->hasMenu, true);
}

inline RECT ScreenRect(const Window* w);

inline POINT ClientOrigin(const Window* w) {
  RECT screen = ScreenRect(w);
  RECT insets = WindowInsets(w);
  return POINT{screen.left + insets.left, screen.top + insets.top};
}

inline RECT ScreenRect(const Window* w) {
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

inline SIZE ClientSize(const Window* w) {
  RECT screen = ScreenRect(w);
  RECT insets = WindowInsets(w);
  LONG cx = (screen.right - screen.left) - insets.left - insets.right;
  LONG cy = (screen.bottom - screen.top) - insets.top - insets.bottom;
  return SIZE{std::max<LONG>(cx, 0), std::max<LONG>(cy, 0)};
}

inline std::vector<HWND>* Siblings(const Window* w) {
  Window* parent = w->parent ? Get(w->parent) : nullptr;
  return parent ? &parent->children : nullptr;
}

inline void Unlink(std::vector<HWND>& list, HWND hwnd) {
  list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
}

// Moves the window in its siblings' Z-order; an unknown insert-after window leaves it in place.
inline void Reorder(Window* w, HWND insertAfter) {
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

inline bool IsDescendant(HWND ancestor, HWND hwnd) {
  const Window* w = Get(hwnd);
  while (w && IsChildWindow(w)) {
    if (w->parent == ancestor) return true;
    w = Get(w->parent);
  }
  return false;
}

// Windows' answer to GetParent.
inline HWND ParentOrOwner(const Window* w) {
  if (IsChildWindow(w)) return w->parent;
  if (w->style & WS_POPUP) return w->owner;
  return nullptr;
}

// Who becomes active when the active window goes: its owner, when that can take the activation
// (visible and enabled: a modal dialog re-enables its owner before it goes for that reason).
inline HWND NextActive(HWND owner) {
  const Window* o = owner ? Get(owner) : nullptr;
  if (!o || !(o->style & WS_VISIBLE) || (o->style & WS_DISABLED)) return nullptr;
  return owner;
}

inline std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> list;
  for (auto& entry : T().windows) {
    if (!entry.second->desktop && IsTopLevel(entry.second.get())) list.push_back(entry.first);
  }
  return list;
}

inline DWORD MessageTime() {
  using namespace std::chrono;
  return static_cast<DWORD>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

inline void Post(std::thread::id thread, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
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

inline bool Alive(HWND hwnd) {
  Lock lock(T().mutex);
  return Get(hwnd) != nullptr;
}

inline LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc;
  {
    Lock lock(T().mutex);
    Window* w = GetOrFail(hwnd);
    if (!w) return 0;
    proc = w->proc;
  }
  if (!proc) return DefWindowProcA(hwnd, msg, wParam, lParam);
  LRESULT result = 0;
  if (win32p::CallProcedure(hwnd, msg, [&] { result = proc(hwnd, msg, wParam, lParam); })) return result;
  return Alive(hwnd) ? DefWindowProcA(hwnd, msg, wParam, lParam) : 0;
}

// Tells the parent of a child window, and its parent in turn up to the top-level window, that the
// child was made or is about to go (WM_PARENTNOTIFY); a window with WS_EX_NOPARENTNOTIFY tells
// nobody above it.
inline void NotifyParents(HWND child, UINT event) {
  LONG_PTR id = 0;
  for (HWND current = child;;) {
    HWND parent;
    {
      Lock lock(T().mutex);
      const Window* w = Get(current);
      if (!w || !IsChildWindow(w) || (w->exStyle & WS_EX_NOPARENTNOTIFY)) return;
      if (current == child) id = w->id;
      parent = w->parent;
    }
    Send(parent, WM_PARENTNOTIFY, MAKEWPARAM(event, static_cast<WORD>(id)), reinterpret_cast<LPARAM>(child));
    current = parent;
  }
}

// Sends WM_DESTROY to the window, then to its children, top down.
inline void SendDestroy(HWND hwnd) {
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
inline void FreeWindow(HWND hwnd) {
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

inline void MarkDestroying(Window* w) {
  w->destroying = true;
  for (HWND child : w->children) {
    if (Window* c = Get(child)) MarkDestroying(c);
  }
}

inline bool DestroyInternal(HWND hwnd, bool sendDestroy) {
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
  if (sendDestroy) NotifyParents(hwnd, WM_DESTROY);
  if (visible && sendDestroy && Alive(hwnd)) {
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

inline void SetText(HWND hwnd, LPCSTR text) {
  {
    Lock lock(T().mutex);
    Window* w = Get(hwnd);
    if (!w) return;
    w->text = text ? text : "";
  }
  win32p::CurrentUiBackend().WindowChanged(hwnd);
}


}  // namespace wintable
